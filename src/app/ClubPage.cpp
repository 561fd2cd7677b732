/*
 * Shows one rich text bound to the TE_CLUB field and switches it between reading and editing. The
 * constructor builds the editor, the format buttons and "Modifier", then locks the page through
 * setEditable. btnModifierClick passes the administrator prompt's answer to setEditable, which
 * changes the editor's mode and the format bar together. Text is posted by ValideSaisie on the
 * bound table, when focus leaves the editor and again when the page is locked.
 */
#include "app/ClubPage.h"

#include "common/AdminGateUi.h"
#include "common/DataWidgets.h"
#include "common/FocusLeave.h"
#include "storage/Datas_dmd.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace olmu {

ClubPage::ClubPage(TdmdDatas *dm, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("pnlClub"));
    auto *layout = new QVBoxLayout(this);

    edtClub = new QTextEdit(this);
    edtClub->setObjectName(QStringLiteral("edtClub"));
    edtClub->setAcceptRichText(true);
    edtClub->setAccessibleName(QStringLiteral("Texte du club utilisateur"));
    bindRichTextEdit(edtClub, m_dm->tblTexte, QStringLiteral("TE_CLUB"));
    // Leaving the text stores it.
    onFocusLeaving(edtClub, [this] { ValideSaisie(m_dm->tblTexte); });
    layout->addWidget(edtClub, 1);

    auto *buttons = new QHBoxLayout;
    pnlMiseEnForme = new QWidget(this);
    pnlMiseEnForme->setObjectName(QStringLiteral("pnlMiseEnForme"));
    auto *format = new QHBoxLayout(pnlMiseEnForme);
    format->setContentsMargins(0, 0, 0, 0);
    format->setSpacing(2);
    QToolButton *bold
        = formatButton(QStringLiteral("G"), QStringLiteral("Met le texte sélectionné en gras"),
                       QStringLiteral("btnGras"));
    QFont f = bold->font();
    f.setBold(true);
    bold->setFont(f);
    QToolButton *italic
        = formatButton(QStringLiteral("I"), QStringLiteral("Met le texte sélectionné en italique"),
                       QStringLiteral("btnItalique"));
    f = italic->font();
    f.setItalic(true);
    italic->setFont(f);
    QToolButton *underline
        = formatButton(QStringLiteral("S"), QStringLiteral("Souligne le texte sélectionné"),
                       QStringLiteral("btnSouligne"));
    f = underline->font();
    f.setUnderline(true);
    underline->setFont(f);
    format->addWidget(bold);
    format->addWidget(italic);
    format->addWidget(underline);
    connect(bold, &QToolButton::clicked, this, [this] {
        // The weight at the cursor decides: Bold (700) is above Normal (400) and goes back to 400;
        // a weight of 400 or less becomes 700.
        edtClub->setFontWeight(edtClub->fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
        edtClub->setFocus();
    });
    connect(italic, &QToolButton::clicked, this, [this] {
        edtClub->setFontItalic(!edtClub->fontItalic());
        edtClub->setFocus();
    });
    connect(underline, &QToolButton::clicked, this, [this] {
        edtClub->setFontUnderline(!edtClub->fontUnderline());
        edtClub->setFocus();
    });
    buttons->addWidget(pnlMiseEnForme);
    buttons->addStretch(1);

    btnModifier = new QPushButton(QStringLiteral("Modifier"), this);
    btnModifier->setObjectName(QStringLiteral("btnModifier"));
    btnModifier->setStatusTip(
        QStringLiteral("Permet à l'administrateur de modifier le texte du club utilisateur"));
    btnModifier->setMinimumWidth(100);
    buttons->addWidget(btnModifier);
    layout->addLayout(buttons);
    connect(btnModifier, &QPushButton::clicked, this, &ClubPage::btnModifierClick);

    // Last, because it uses edtClub and pnlMiseEnForme, both created above.
    setEditable(false);
}

QToolButton *ClubPage::formatButton(const QString &text, const QString &hint, const QString &name)
{
    // pnlMiseEnForme is the parent, so it must exist before the first call.
    auto *button = new QToolButton(pnlMiseEnForme);
    button->setText(text);
    button->setObjectName(name);
    button->setStatusTip(hint);
    button->setFixedSize(28, 26);
    // A click leaves the focus in the editor; otherwise formatting a selection would count as
    // leaving the text and post it.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void ClubPage::btnModifierClick()
{
    const bool passed = DemandeCodeAdministrateur(this);
    // Called on a refusal too: a page unlocked by an earlier success is then posted and locked.
    setEditable(passed);
    if (!passed)
        return;
    // A file without its text row gets one, so that the text can be kept.
    if (m_dm->tblTexte->isOpen() && m_dm->tblTexte->isEmpty())
        m_dm->tblTexte->append();
    edtClub->setFocus(Qt::OtherFocusReason);
}

bool ClubPage::isEditable() const
{
    return !edtClub->isReadOnly();
}

void ClubPage::setEditable(bool on)
{
    if (!on)
        ValideSaisie(m_dm->tblTexte);
    edtClub->setReadOnly(!on);
    // After setReadOnly, which sets interaction flags of its own. Locked text can still be
    // selected with the mouse, and isEditable answers false because the browser flags leave out
    // TextEditable.
    edtClub->setTextInteractionFlags(on ? Qt::TextEditorInteraction : Qt::TextBrowserInteraction);
    pnlMiseEnForme->setVisible(on);
}

} // namespace olmu
