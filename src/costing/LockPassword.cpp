/*
 * Asks for passwords through masked prompts and reports to the caller with a bool alone; nothing
 * is stored here. A cancelled prompt returns false silently, while a wrong or differing entry
 * shows a message first.
 */
#include "costing/LockPassword.h"

#include "common/Prompts.h"
#include "costing/CalculStore.h"

namespace olmu {

namespace {
const QString Titre = QStringLiteral("Mot de passe");
}

bool DemandeMotDePasseCalcul(QWidget *parent, const QString &stored, const QString &why)
{
    bool ok = false;
    const QString typed = prompts().input(parent, Titre, why, QString(), true, &ok);
    // Cancelling is recognised by `ok`, not by an empty text.
    if (!ok)
        return false;
    if (!VerifieMotDePasse(typed, stored)) {
        prompts().information(parent, QString::fromUtf8(MessageMotDePasseErrone));
        return false;
    }
    return true;
}

bool DemandeNouveauMotDePasse(QWidget *parent, QString *password)
{
    bool ok = false;
    const QString first = prompts().input(
        parent, Titre, QStringLiteral("Saisissez le nouveau mot de passe :"), QString(), true, &ok);
    // Cancelling the first prompt skips the second.
    if (!ok)
        return false;
    const QString second = prompts().input(
        parent, Titre, QStringLiteral("Confirmez le nouveau mot de passe :"), QString(), true, &ok);
    if (!ok)
        return false;
    if (first != second) {
        prompts().information(parent, QString::fromUtf8(MessageMotsDePasseDifferents));
        return false;
    }
    // Written only after both entries match, so the caller's string is untouched on failure; a
    // null pointer is accepted.
    if (password)
        *password = first;
    return true;
}

bool ConfirmeNouveauMotDePasse(QWidget *parent, const QString &typed)
{
    bool ok = false;
    const QString second = prompts().input(
        parent, Titre, QStringLiteral("Confirmez le nouveau mot de passe :"), QString(), true, &ok);
    if (!ok)
        return false;
    // The comparison is exact, including upper and lower case.
    if (second != typed) {
        prompts().information(parent, QString::fromUtf8(MessageMotsDePasseDifferents));
        return false;
    }
    return true;
}

} // namespace olmu
