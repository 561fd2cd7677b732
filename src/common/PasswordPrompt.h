// The question that asks for a server password at the moment of a transfer,
// through the prompts interface (masked entry, never stored by the window).
#pragma once

#include "common/Prompts.h"

#include <functional>

namespace olmu {

inline std::function<QString(bool *)> passwordAsker(QWidget *parent, const QString &user)
{
    return [parent, user](bool *ok) {
        return prompts().input(parent, QStringLiteral("Mot de passe FTP"),
                               QStringLiteral("Mot de passe du compte FTP %1 :").arg(user),
                               QString(), true, ok);
    };
}

} // namespace olmu
