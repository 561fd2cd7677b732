// Small pieces shared by the register's windows: coloured labels, columns
// fitted to a grid's width, the period grid and its cell delegates, the
// "Gravité" heading.
#pragma once

#include "common/DataWidgets.h"

#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

class QStatusBar;

namespace olmu {

// Label colours of the entry windows.
enum class Teinte { Bleu, Vert, Bordeaux };
QLabel *etiquette(const QString &text, Teinte teinte, QWidget *parent);

// Keeps the columns of a grid at their design widths scaled to fill the
// grid's width (columns not listed keep theirs). A column can have a floor.
// Given an order, it also keeps the listed columns in that order, first.
class ColonnesAjustees : public QObject
{
    Q_OBJECT
public:
    // `widths`: model column -> design width.
    ColonnesAjustees(QTableView *view, const QHash<int, int> &widths,
                     const QHash<int, int> &minimums = {}, const QList<int> &order = {});
    void ajuste();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *m_view;
    QHash<int, int> m_widths;
    QHash<int, int> m_minimums;
    QList<int> m_order;
    bool m_busy = false;
};

// A dialog that shows the hints of its controls in its own status bar.
class FenetreAvecAide : public QDialog
{
    Q_OBJECT
public:
    explicit FenetreAvecAide(QWidget *parent = nullptr);
    QStatusBar *statusBar() const { return m_statusBar; }

protected:
    bool event(QEvent *event) override;
    QStatusBar *m_statusBar;
};

// Grid of the periods: Enter moves to the next cell (and validates the cell
// being edited); leaving a cell reports its position before the cursor moves.
class GrillePeriodes : public DataGrid
{
    Q_OBJECT
public:
    explicit GrillePeriodes(QWidget *parent = nullptr);
    // A cell editor is open.
    bool enEdition() const { return state() == QAbstractItemView::EditingState; }

signals:
    // The cell `previous` was left for another cell; the table's cursor is
    // still on its row.
    void celluleQuittee(const QModelIndex &previous);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void celluleSuivante();
};

// Cell delegate of the period grid: French number and date formats, a date
// box and a whole-number box for editing, no editor for computed columns,
// a centred check box.
class DelegueCellule : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Genre { Date, Entier, Taux, Calcule, Case };
    DelegueCellule(Genre genre, QObject *parent);

    QString displayText(const QVariant &value, const QLocale &locale) const override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // Asked before a check box cell changes (`on`: its new state); the
    // change is made only when it answers true.
    void setConfirmation(std::function<bool(const QModelIndex &index, bool on)> confirm)
    {
        m_confirm = std::move(confirm);
    }
    // Why the value typed in a cell is refused (empty when accepted); a
    // refused value is not written and the cell stays in edition, marked.
    void setControle(std::function<QString(const QModelIndex &index, const QVariant &value)> rule)
    {
        m_controle = std::move(rule);
    }

private:
    Genre m_genre;
    std::function<bool(const QModelIndex &, bool)> m_confirm;
    std::function<QString(const QModelIndex &, const QVariant &)> m_controle;
};

// The description column of a grid of steps: the description "Autre" shows
// "Autre : " and the text typed with it (EN_DESCRIPTION_AUTRE of the row).
class DelegueDescription : public QStyledItemDelegate
{
    Q_OBJECT
public:
    DelegueDescription(DataTable *etapes, QObject *parent);
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QPointer<DataTable> m_etapes;
};

// Bold green heading with a fading line under it across the window.
class EnteteGradient : public QWidget
{
    Q_OBJECT
public:
    EnteteGradient(const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

} // namespace olmu
