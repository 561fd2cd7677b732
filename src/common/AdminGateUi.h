// Screens of the administrator gate: the prompt shared by the gates and the
// box of "Paramètres" > "Application" where the administrator changes the code.
#pragma once

#include <QGroupBox>

class QLineEdit;
class QPushButton;

namespace olmu {

// The administrator prompt: asks "Mot de passe :" in a box titled "Saisiez
// votre mot de passe" (cancelling counts as an empty answer) and tells
// whether the answer passes. Nothing is said either way. When the
// development aid is on, the default code is first put on the clipboard.
bool DemandeCodeAdministrateur(QWidget *parent);

// "Mot de passe administrateur": old code, new code twice, "Modifier le mot
// de passe". The outcome is told in a message box.
class AdminCodeBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit AdminCodeBox(QWidget *parent = nullptr);

    void btnModifierClick();

private:
    QLineEdit *edtAncien = nullptr;
    QLineEdit *edtNouveau = nullptr;
    QLineEdit *edtConfirmation = nullptr;
    QPushButton *btnModifier = nullptr;
};

} // namespace olmu
