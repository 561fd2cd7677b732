// "Présentation" > "Club utilisateur": the club text (TE_CLUB of Texte), shown
// as rich text filling the tab, read-only until "Modifier" passes the
// administrator prompt and read-only again after a failed attempt.
#pragma once

#include <QWidget>

class QPushButton;
class QTextEdit;
class QToolButton;

namespace olmu {

class TdmdDatas;

class ClubPage : public QWidget
{
    Q_OBJECT
public:
    explicit ClubPage(TdmdDatas *dm, QWidget *parent = nullptr);

    void btnModifierClick();
    bool isEditable() const;

private:
    QTextEdit *edtClub = nullptr;
    QPushButton *btnModifier = nullptr;
    QWidget *pnlMiseEnForme = nullptr; // bold, italic, underline: while editable

    void setEditable(bool on);
    QToolButton *formatButton(const QString &text, const QString &hint, const QString &name);

    TdmdDatas *m_dm;
};

} // namespace olmu
