// Building database files from the versioned SQL scripts of resources/seed:
// the two files delivered with the program and, for upgrade checks, the
// older layout that earlier versions wrote.
#pragma once

#include <QString>
#include <QStringList>

namespace olmu::storage {

// Runs whole multi-statement SQL scripts, in order, into the SQLite file
// `dbPath` (created when missing), all in one transaction. On failure nothing
// is kept and `error` names the script and the engine's message.
bool runSqlScripts(const QString &dbPath, const QStringList &scriptFiles, QString *error);

// Scripts (file names inside the seed folder) of each file and layout.
QStringList deliveredMainScripts();
QStringList deliveredQualityScripts();
QStringList olderMainScripts();
QStringList olderQualityScripts();

// (Re)creates "Datas.ABS" and "Qualite.ABS" in `dir` from the scripts of
// `seedDir`, deleting existing files first: the current layout with the
// reference rows, or the older layout with a few rows of a file in use.
bool writeDeliveredFiles(const QString &dir, const QString &seedDir, QString *error);
bool writeOlderLayout(const QString &dir, const QString &seedDir, QString *error);

} // namespace olmu::storage
