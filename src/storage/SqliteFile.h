// What the program asks of a database file beyond plain SQL: its engine
// handle, a consistent copy taken through an open connection, the quick check
// of its pages, the kind of file it is, and the French messages that report
// a file that cannot be used.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct sqlite3;

namespace olmu::storage {

enum class TypeFichier { Principal, Qualite };

// File name of each kind: "Datas.ABS", "Qualite.ABS".
QString nomFichier(TypeFichier type);
// Tables that every file of the kind holds, old layouts included.
QStringList tablesRequises(TypeFichier type);

// True when the file behind `db` holds every table of its kind. When the
// catalogue cannot be read, false with the engine's reason in `reason`;
// otherwise `reason` names the first missing table.
bool contientTables(const QSqlDatabase &db, TypeFichier type, QString *reason);
// True when the first bytes of the file are those of a database of the
// engine (an empty file is not one).
bool enTeteSqlite(const QString &path);

// The engine's handle of an open connection; null when there is none.
sqlite3 *handleOf(const QSqlDatabase &db);

// Runs `sql` (one integer column; `binds` bound in order) and appends each
// row's value to `keys`. Steps the engine directly when the connection's
// handle is at hand, which spares a variant per row on large tables.
bool litEntiers(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                QVector<qint64> &keys, QString *error);

// Copies the database behind `source` into `target` with the engine's online
// backup, so that the copy is consistent even while others use the file.
// The copy is written under a temporary name and renamed when complete; it
// is readable by its owner only where the platform allows. Replaces `target`.
bool copieEnLigne(sqlite3 *source, const QString &target, QString *error);
bool copieEnLigne(const QSqlDatabase &source, const QString &target, QString *error);
// The same through a read-only connection of its own on the file `source`.
// The engine refuses to copy from a connection inside a write transaction:
// while that transaction holds the write lock and has written nothing, this
// copy shows exactly the state the transaction sees.
bool copieEnLigneDuFichier(const QString &source, const QString &target, QString *error);

// Makes a file readable and writable by its owner only (where the platform
// has such permissions).
void reserveAuProprietaire(const QString &path);

// True when the file behind `db` can be written: the connection is not
// read-only and a write (of the file's own version number, unchanged, rolled
// back at once) goes through, which needs the file and its folder (where the
// engine keeps its journal) to be writable. Otherwise false with the reason.
// A file held by another program counts as writable.
bool ecriturePossible(const QSqlDatabase &db, QString *reason);

// The engine's quick check; empty when the file is sound, otherwise the
// first problems found (or the error that stopped the check).
QString verifieRapidement(const QSqlDatabase &db);

// Why the file at `path` cannot be opened at all, naming it: it is a
// folder, a device or a pipe rather than an ordinary file, or the user has
// no right to read it. Empty when it can be tried (a pipe is never opened:
// reading it would wait for ever).
QString obstacleOuverture(const QString &path);

// Messages
QString messageFichierInvalide(const QString &path); // "Le fichier « … » n'est pas une base Olmu valide"
// The same, followed by the latest backup and the command that puts it back
// (as for a damaged file).
QString messageFichierInvalide(const QString &path, const QString &latestBackup);
QString messageFichierOccupe(const QString &path);
QString messageFichierEndommage(const QString &path, const QString &latestBackup);
QString messageLectureSeule(const QString &path);
// "… ne peut pas être modifié : Olmu l'ouvre en lecture seule …"
QString messageOuvertEnLectureSeule(const QString &path, const QString &reason);

} // namespace olmu::storage
