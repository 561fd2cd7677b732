/*
 * Runs SQLite's own check over a separate read-only connection and sorts the outcome into sound,
 * damaged or not checked. The start-up path checks both files quickly, then, if asked, copies
 * those found sound that have no snapshot for the day. One atomic flag stops the work: SQLite
 * polls it during a check, and the copy loop reads it before starting a copy.
 */
#include "storage/Integrite.h"

#include "storage/Sauvegardes.h"
#include "storage/SqliteFile.h"
#include "storage/Upgrade.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace olmu::storage {

namespace {

// A non-zero answer makes SQLite abandon the running statement with SQLITE_INTERRUPT.
int arretDemande(void *flag)
{
    return static_cast<const std::atomic_bool *>(flag)->load() ? 1 : 0;
}

} // namespace

EtatFichier verifieFichier(const QString &path, Controle controle, const std::atomic_bool *arret)
{
    EtatFichier etat;
    etat.chemin = QFileInfo(path).absoluteFilePath();
    // The state starts as NonVerifie, so a missing file is reported as unchecked, not as damaged.
    if (!QFileInfo(path).isFile()) {
        etat.detail = QStringLiteral("fichier absent");
        return etat;
    }
    // Nothing is asked of the engine on a file that is not one of its own.
    if (!enTeteSqlite(path)) {
        etat.etat = EtatFichier::Endommage;
        etat.detail = QStringLiteral("file is not a database");
        return etat;
    }
    sqlite3 *db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        etat.detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        // A failed open still hands back a handle that must be closed. It is null when memory ran
        // out, and closing null does nothing.
        sqlite3_close(db);
        return etat;
    }
    sqlite3_busy_timeout(db, AttenteVerrouMs);
    // SQLite calls the handler about every 10000 virtual machine steps. The const is cast away
    // because the callback takes a plain void pointer; arretDemande() puts it back and just reads
    // the flag.
    if (arret)
        sqlite3_progress_handler(db, 10000, arretDemande,
                                 const_cast<void *>(static_cast<const void *>(arret)));
    const char *sql = controle == Controle::Rapide ? "PRAGMA quick_check(10)"
                                                   : "PRAGMA integrity_check(10)";
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    QStringList rows;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    }
    // The low byte of an extended result code is its primary code: SQLITE_CORRUPT_INDEX, 779,
    // becomes 11, SQLITE_CORRUPT.
    const int code = rc & 0xff;
    // The message belongs to the connection, so it is copied before the finalize and close below.
    const QString why = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (code == SQLITE_DONE || code == SQLITE_OK) {
        if (rows == QStringList {QStringLiteral("ok")}) {
            etat.etat = EtatFichier::Sain;
        } else {
            etat.etat = EtatFichier::Endommage;
            etat.detail = rows.isEmpty() ? QStringLiteral("vérification impossible")
                                         : rows.join(QLatin1Char('\n'));
        }
    } else if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) {
        etat.etat = EtatFichier::Endommage;
        etat.detail = why;
    } else {
        // A lock held past the timeout, a read error or an interruption proves nothing about the
        // content, so the state stays NonVerifie.
        etat.detail = code == SQLITE_INTERRUPT ? QStringLiteral("vérification interrompue") : why;
    }
    return etat;
}

QList<EtatFichier> verifieFichiers(const QString &dataDir, Controle controle,
                                   const std::atomic_bool *arret)
{
    QList<EtatFichier> etats;
    for (TypeFichier type : {TypeFichier::Principal, TypeFichier::Qualite}) {
        const QString path = QDir(dataDir).filePath(nomFichier(type));
        // An absent file adds no entry, so the list can be empty and positions in it do not
        // identify a file.
        if (QFileInfo::exists(path))
            etats << verifieFichier(path, controle, arret);
    }
    return etats;
}

QString messageEndommage(const EtatFichier &etat)
{
    const QFileInfo info(etat.chemin);
    QString text = messageFichierEndommage(
        etat.chemin, derniereSauvegarde(info.absolutePath(), info.fileName()));
    if (!etat.detail.isEmpty())
        text += QStringLiteral("\nDétail : ") + etat.detail;
    return text;
}

QList<EtatFichier> VerificationDemarrage::endommages() const
{
    QList<EtatFichier> list;
    for (const EtatFichier &e : etats) {
        if (e.endommage())
            list << e;
    }
    return list;
}

VerificationDemarrage verifieEtSauvegarde(const QString &dataDir, bool instantane,
                                          const std::atomic_bool *arret)
{
    VerificationDemarrage result;
    result.etats = verifieFichiers(dataDir, Controle::Rapide, arret);
    if (!instantane)
        return result;
    // One timestamp serves the whole loop, so both files fall on the same day even if midnight
    // passes during a copy.
    const QDateTime now = QDateTime::currentDateTime();
    bool copied = false;
    for (const EtatFichier &e : std::as_const(result.etats)) {
        const QString fileName = QFileInfo(e.chemin).fileName();
        // Only a file found sound is copied: a damaged one would push a
        // sound copy out of the backups.
        if (!e.sain() || instantaneDuJour(dataDir, fileName, now.date()))
            continue;
        // Leaving the loop rather than the function keeps the snapshots already written in the
        // result and still lets them be tidied below.
        if (arret && arret->load())
            break;
        const QString target = nomSauvegarde(dataDir, fileName, GenreSauvegarde::Instantane, now);
        QString why;
        if (!copieEnLigneDuFichier(e.chemin, target, &why)) {
            // The first failure is the one reported; the next file is still tried.
            if (result.erreurSauvegarde.isEmpty())
                result.erreurSauvegarde = why;
            continue;
        }
        copied = true;
        result.ecrits << target;
    }
    if (copied)
        rangeSauvegardes(dataDir);
    return result;
}

} // namespace olmu::storage
