// The questions around the password lock of a calculation: the password of
// a locked calculation before it is unlocked or deleted, and a new password,
// typed twice, before a calculation is locked.
#pragma once

#include <QString>

class QWidget;

namespace olmu {

inline constexpr const char *MessageMotDePasseErrone = "Mot de passe erroné !";
inline constexpr const char *MessageMotsDePasseDifferents
    = "Les deux mots de passe saisis sont différents, le mot de passe n'a pas été changé !";

// Asks for the password of a locked calculation (masked entry) and checks it
// against `stored`. False when the user cancels or the password is wrong
// (which is said).
bool DemandeMotDePasseCalcul(QWidget *parent, const QString &stored, const QString &why);

// Asks for a new password twice (masked entries). True and `password` set
// when both entries match; false when the user cancels or they differ (which
// is said).
bool DemandeNouveauMotDePasse(QWidget *parent, QString *password);

// A new password typed once in its field: asks for it a second time. True
// when both entries match; false when the user cancels or they differ
// (which is said).
bool ConfirmeNouveauMotDePasse(QWidget *parent, const QString &typed);

} // namespace olmu
