// Pictures of the costing screens, drawn from small vector images kept in
// the program.
#pragma once

#include <QIcon>
#include <QString>

namespace olmu {

// Names: "description", "materiel", "environnement", "preparation",
// "controle", "prevention", "resultats", "ajouter", "supprimer",
// "dupliquer", "verrou".
QIcon iconeCout(const QString &name);

} // namespace olmu
