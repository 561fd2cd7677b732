/*
 * Copies a database file through two connections of its own, one read-only on the source and one
 * on a newly created target. Each failed step returns through one lambda that adds the engine's
 * message. Both connections close by themselves on every return.
 */
#include "storage/Snapshot.h"

#include <QFile>

#include <sqlite3.h>

namespace olmu::storage {

namespace {
struct Db
{
    sqlite3 *handle = nullptr;
    ~Db() { sqlite3_close(handle); }
};
} // namespace

bool snapshotDatabase(const QString &source, const QString &target, QString *error)
{
    auto fail = [error](sqlite3 *db, const QString &what) {
        if (error)
            *error = QStringLiteral("%1 : %2").arg(
                what, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString());
        return false;
    };
    // Tested before the target is removed, so a missing source leaves an older copy in place.
    if (!QFile::exists(source))
        return fail(nullptr, QStringLiteral("Fichier introuvable %1").arg(source));
    QFile::remove(target);
    Db from;
    Db to;
    if (sqlite3_open_v2(source.toUtf8().constData(), &from.handle, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK)
        return fail(from.handle, QStringLiteral("Lecture de %1").arg(source));
    sqlite3_busy_timeout(from.handle, 10000);
    if (sqlite3_open_v2(target.toUtf8().constData(), &to.handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        return fail(to.handle, QStringLiteral("Création de %1").arg(target));
    sqlite3_backup *backup = sqlite3_backup_init(to.handle, "main", from.handle, "main");
    if (!backup)
        return fail(to.handle, QStringLiteral("Copie de %1").arg(source));
    int rc;
    // The 600th busy answer ends the loop, after 599 pauses of 50 ms, and rc then fails the test
    // below.
    int waits = 0;
    // All pages in one step: the copy is of one committed state of the file.
    // A writer holding the file is waited for, up to half a minute.
    while (((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED)
           && ++waits < 600)
        sqlite3_sleep(50);
    // Finished before the connections close: the engine refuses to close one that still has a
    // backup.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return fail(to.handle, QStringLiteral("Copie de %1").arg(source));
    return true;
}

} // namespace olmu::storage
