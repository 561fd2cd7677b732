/*
 * Asks for the administrator code and lets it be changed, while the functions in `admin` decide
 * whether an answer or a change is accepted. The prompt stops early when the stored code cannot be
 * read; otherwise it passes the typed answer on and returns the verdict. The box builds its three
 * masked fields with one shared helper, and its button hands their texts over in a single call,
 * then reports the result.
 */
#include "common/AdminGateUi.h"

#include "common/Prompts.h"
#include "storage/AdminGate.h"

#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace olmu {

bool DemandeCodeAdministrateur(QWidget *parent)
{
    // A code that cannot be read is never replaced by the default one.
    if (!admin::codeLisible()) {
        prompts().information(parent, admin::messageCodeIllisible());
        return false;
    }
    const QString aid = admin::codePourPressePapier();
    // An empty string means there is nothing to offer, so what the user had copied stays on the
    // clipboard.
    if (!aid.isEmpty())
        QGuiApplication::clipboard()->setText(aid);
    bool ok = false;
    const QString answer = prompts().input(parent, QStringLiteral("Saisiez votre mot de passe"),
                                           QStringLiteral("Mot de passe :"), QString(), true, &ok);
    return admin::ReponseAcceptee(ok ? answer : QString());
}

namespace {

QLineEdit *codeEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(admin::LongueurCode);
    edit->setFixedWidth(120);
    // Letters are typed in capitals, as the code is written.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = admin::NormaliseReponse(text);
        // Text already in its normal form is left alone, since setText would also drop the field's
        // undo history.
        if (upper != text) {
            const int pos = edit->cursorPosition();
            // setText moves the cursor to the end, so its position is read before and put back
            // after: with "b" typed between A and C, the cursor stays at 2 instead of jumping to
            // 3. It does not emit textEdited, so this handler is not entered again.
            edit->setText(upper);
            edit->setCursorPosition(pos);
        }
    });
    return edit;
}

} // namespace

AdminCodeBox::AdminCodeBox(QWidget *parent)
    : QGroupBox(QStringLiteral("Mot de passe administrateur"), parent)
{
    setObjectName(QStringLiteral("grpMotDePasse"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(
        QStringLiteral("Le mot de passe donne accès aux paramètres et à la modification du "
                       "texte du club utilisateur. Il comporte 7 lettres majuscules ou chiffres."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *form = new QFormLayout;
    edtAncien = codeEdit(this, QStringLiteral("edtAncien"));
    edtNouveau = codeEdit(this, QStringLiteral("edtNouveau"));
    edtConfirmation = codeEdit(this, QStringLiteral("edtConfirmation"));
    edtAncien->setStatusTip(QStringLiteral("Saisissez le mot de passe actuel"));
    edtNouveau->setStatusTip(QStringLiteral("7 lettres majuscules ou chiffres"));
    edtConfirmation->setStatusTip(
        QStringLiteral("Saisissez une seconde fois le nouveau mot de passe"));
    // addRow makes each caption the buddy of its field, which lets nameControls derive the
    // accessible name: "Confirmation :" gives "Confirmation".
    form->addRow(QStringLiteral("Mot de passe actuel :"), edtAncien);
    form->addRow(QStringLiteral("Nouveau mot de passe :"), edtNouveau);
    form->addRow(QStringLiteral("Confirmation :"), edtConfirmation);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    btnModifier = new QPushButton(QStringLiteral("Modifier le mot de passe"), this);
    btnModifier->setObjectName(QStringLiteral("btnModifierMotDePasse"));
    btnModifier->setStatusTip(QStringLiteral("Remplace le mot de passe administrateur"));
    btnModifier->setMinimumWidth(btnModifier->sizeHint().width() + 24);
    buttons->addWidget(btnModifier);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(btnModifier, &QPushButton::clicked, this, &AdminCodeBox::btnModifierClick);
}

void AdminCodeBox::btnModifierClick()
{
    const admin::Changement result
        = admin::ChangeCode(edtAncien->text(), edtNouveau->text(), edtConfirmation->text());
    // The codes typed are not kept on screen, whatever the outcome.
    edtAncien->clear();
    edtNouveau->clear();
    edtConfirmation->clear();
    // Comes last so that the fields are already empty when the message appears.
    prompts().information(this, admin::MessageChangement(result));
}

} // namespace olmu
