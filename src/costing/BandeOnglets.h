// A strip of tabs that wraps onto several rows when its tabs do not fit on
// one, so that every tab stays visible (the staff pages have one tab per
// post of the salary grid).
#pragma once

#include <QList>
#include <QWidget>

class QButtonGroup;
class QToolButton;

namespace olmu {

class BandeOnglets : public QWidget
{
    Q_OBJECT
public:
    explicit BandeOnglets(QWidget *parent = nullptr);

    int addTab(const QString &text);
    void clear();
    int count() const { return int(m_onglets.size()); }
    int currentIndex() const { return m_courant; }
    // Selects a tab; emits currentChanged when it changes.
    void setCurrentIndex(int index);
    QString tabText(int index) const;
    void setTabText(int index, const QString &text);
    // The button of a tab (to click it).
    QToolButton *tab(int index) const { return m_onglets.value(index); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int place(int width, bool apply) const;

    QList<QToolButton *> m_onglets;
    QButtonGroup *m_groupe;
    int m_courant = -1;
};

} // namespace olmu
