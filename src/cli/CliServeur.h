// The PostgreSQL server of a command: named by --pg SERVICE, else by the
// [Base] section of the settings file of the data folder (storage/Postgres.h).
#pragma once

#include "cli/Cli.h"
#include "storage/Postgres.h"

#include <QSqlDatabase>

#include <QStringList>

namespace olmu::cli {

// The service given to --pg among a command's arguments ("--pg=NAME"), taken
// out of them; empty when none.
QString prendService(QStringList &args);

// The server's settings; false with the French message when they cannot be
// read. `p->postgres` is false when the data stays in the files.
bool serveurDemande(const QString &service, QString *error, pg::Parametres *p);

// A connection of the command's own on the server (password from the
// keychain or OLMU_PG_PASSWORD, never asked), with no schema of the program
// in its search path: for pg-init, pg-import and pg-upgrade.
bool connexionAdministration(const pg::Parametres &p, QString *error);
inline constexpr const char *ConnexionAdministration = "olmu-administration";

// What pg-init, pg-upgrade and pg-import do first: the server of the command
// (its --pg or the settings file) and the connection above, in `db`. False,
// the reason printed, when either cannot be had.
bool ouvreAdministration(Context &ctx, pg::Parametres *p, QSqlDatabase *db);

} // namespace olmu::cli
