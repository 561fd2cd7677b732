/*
 * Builds SQLite database files by running SQL scripts. The two public writers pass their script
 * lists to writeFiles, which clears each old file and hands the scripts to runSqlScripts. That
 * function reads the scripts first, then runs them in a single transaction on its own connection.
 * The script lists also serve the PostgreSQL side, which reads the same names from the program's
 * resources.
 */
#include "storage/SeedScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace olmu::storage {

namespace {

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

QStringList inFolder(const QString &seedDir, const QStringList &names)
{
    QStringList files;
    for (const QString &name : names)
        files << QDir(seedDir).filePath(name);
    return files;
}

// Removes a database file and what the engine may have left beside it.
bool removeDatabaseFile(const QString &path, QString *error)
{
    // The side files must go too: SQLite could take a leftover journal for one belonging to the
    // new file of the same name.
    for (const QString &suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString file = path + suffix;
        if (QFile::exists(file) && !QFile::remove(file)) {
            setError(error,
                     QStringLiteral("Impossible de supprimer le fichier \"%1\".")
                         .arg(QDir::toNativeSeparators(file)));
            return false;
        }
    }
    return true;
}

bool writeFiles(const QString &dir, const QString &seedDir, const QStringList &mainScripts,
                const QStringList &qualityScripts, QString *error)
{
    if (!QDir().mkpath(dir)) {
        setError(error,
                 QStringLiteral("Impossible de créer le dossier \"%1\".")
                     .arg(QDir::toNativeSeparators(dir)));
        return false;
    }
    const QList<std::pair<QString, QStringList>> files = {
        {QStringLiteral("Datas.ABS"), mainScripts},
        {QStringLiteral("Qualite.ABS"), qualityScripts},
    };
    for (const auto &[name, scripts] : files) {
        const QString path = QDir(dir).filePath(name);
        if (!removeDatabaseFile(path, error))
            return false;
        if (!runSqlScripts(path, inFolder(seedDir, scripts), error)) {
            // Drops the file that opening created. The null keeps the script's error from being
            // replaced by one about the removal. If the second file fails, the first stays in
            // place, already complete.
            removeDatabaseFile(path, nullptr);
            return false;
        }
    }
    return true;
}

} // namespace

bool runSqlScripts(const QString &dbPath, const QStringList &scriptFiles, QString *error)
{
    // Reading everything before the database is opened means an unreadable script leaves no new
    // file behind.
    QStringList texts;
    for (const QString &file : scriptFiles) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            setError(error,
                     QStringLiteral("Impossible de lire le script \"%1\".")
                         .arg(QDir::toNativeSeparators(file)));
            return false;
        }
        texts << QString::fromUtf8(f.readAll());
    }

    sqlite3 *db = nullptr;
    const QByteArray path = QFile::encodeName(dbPath);
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        setError(error,
                 QStringLiteral("Impossible d'ouvrir \"%1\" : %2")
                     .arg(QDir::toNativeSeparators(dbPath),
                          QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory")));
        // SQLite usually hands back a handle even when opening fails, and it must be closed;
        // closing null does nothing.
        sqlite3_close(db);
        return false;
    }

    auto exec = [&](const QString &sql, const QString &source) {
        char *message = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        // The message is allocated by SQLite, so it is copied into the error text before being
        // freed.
        setError(error, QStringLiteral("%1 : %2").arg(source, QString::fromUtf8(message)));
        sqlite3_free(message);
        return false;
    };

    // Scripts must not contain their own BEGIN, which SQLite refuses inside an open transaction.
    bool ok = exec(QStringLiteral("BEGIN"), QDir::toNativeSeparators(dbPath));
    // Stops at the first failing script, whose file name then heads the error.
    for (qsizetype i = 0; ok && i < texts.size(); ++i)
        ok = exec(texts.at(i), QFileInfo(scriptFiles.at(i)).fileName());
    if (ok)
        ok = exec(QStringLiteral("COMMIT"), QDir::toNativeSeparators(dbPath));
    else
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ok;
}

QStringList deliveredMainScripts()
{
    // The schema script must stay first, as the others insert into its tables, and keep its
    // "-schema.sql" ending, by which pg-import picks the scripts that carry no rows.
    return {QStringLiteral("datas-schema.sql"), QStringLiteral("datas-reference.sql"),
            QStringLiteral("datas-typeprevention.sql"), QStringLiteral("datas-prevention.sql")};
}

QStringList deliveredQualityScripts()
{
    return {QStringLiteral("qualite-schema.sql"), QStringLiteral("qualite-reference.sql"),
            QStringLiteral("qualite-molecule.sql")};
}

QStringList olderMainScripts()
{
    return {QStringLiteral("old-datas-schema.sql"), QStringLiteral("datas-reference.sql"),
            QStringLiteral("old-datas-sample.sql")};
}

QStringList olderQualityScripts()
{
    return {QStringLiteral("old-qualite-schema.sql"), QStringLiteral("qualite-reference.sql"),
            QStringLiteral("old-qualite-sample.sql")};
}

bool writeDeliveredFiles(const QString &dir, const QString &seedDir, QString *error)
{
    return writeFiles(dir, seedDir, deliveredMainScripts(), deliveredQualityScripts(), error);
}

bool writeOlderLayout(const QString &dir, const QString &seedDir, QString *error)
{
    return writeFiles(dir, seedDir, olderMainScripts(), olderQualityScripts(), error);
}

} // namespace olmu::storage
