// The layout of the data on a PostgreSQL server: created from the same seed
// scripts as the delivered files (their SQLite types translated in one
// place, traduitScript), versioned, upgraded by numbered migrations run once
// by an administrator, filled from a pair of files.
//
// Roles: olmu_lecture reads both schemas; olmu_saisie also enters (the
// register, the calculations, the periods), never the reference lists;
// olmu_admin changes everything. Accounts are made members of one of them.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace olmu::pg {

// A seed script's SQL as PostgreSQL reads it: the key columns become
// identities, BOOLEAN and DATE the domains that keep their values as the
// files keep them (0/1, ISO text).
QString traduitScript(const QString &sql);

// The tables only olmu_admin may change (the reference lists).
QStringList tablesDeReference();

// olmu-cli pg-init: on an open connection to a database without the
// program's schemas, creates them with their tables, the delivered reference
// rows, the schema version and the roles, in one transaction. Refuses a
// database that already has them.
bool initialise(QSqlDatabase db, QString *error);

// olmu-cli pg-import: the same layout without the delivered rows, then every
// row of the two open files `principal` and `qualite`, keys and numbers
// kept, the key counters set after them; one transaction. `copies` receives
// "table : n lignes" for each table.
bool importe(QSqlDatabase db, QSqlDatabase principal, QSqlDatabase qualite, QStringList *copies,
             QString *error);

// olmu-cli pg-upgrade: the migrations above the database's version, each once,
// in one transaction. `appliquees` receives their descriptions.
bool metAJour(QSqlDatabase db, QStringList *appliquees, QString *error);

// The version recorded on the server (0 when the schemas are missing).
int versionBase(QSqlDatabase db, QString *error);

// "La base … est à la version N du schéma, ce programme attend la version M…"
QString messageVersion(int base);

} // namespace olmu::pg
