/*
 * Names, takes, lists, prunes and restores the dated backup copies of the two database files. The
 * file name is the only record of a copy: nomSauvegarde writes its kind and date there, and
 * pattern and entries read them back for listing, the one-a-day test and pruning. Snapshots go
 * through open connections after a check, while a restore works on raw files: it validates the
 * source, sets the current file aside, copies beside it, then switches by rename. Lock files, one
 * per process, tell the cleaning step that a command may still be writing.
 */
#include "storage/Sauvegardes.h"

#include "storage/Integrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace olmu::storage {

namespace {

// Fixed width with the largest unit first, so comparing two stamps as text compares their dates.
// It must stay in step with the digits that pattern expects, or copies already on disk would no
// longer be listed or pruned.
QString stampFormat()
{
    return QStringLiteral("yyyyMMdd-HHmmss");
}

// The part of the name that tells the kinds apart. It is written by nomSauvegarde and matched by
// pattern, so changing one of these strings orphans the existing copies of that kind.
QString infix(GenreSauvegarde genre)
{
    switch (genre) {
    case GenreSauvegarde::Instantane:
        return {};
    case GenreSauvegarde::Maj:
        return QStringLiteral("maj-");
    case GenreSauvegarde::AvantRestauration:
        return QStringLiteral("avant-restauration-");
    }
    return {};
}

// "Datas-maj-20261214-081502.ABS" for ("Datas.ABS", Maj); the stamp is
// captured, with a "-N" suffix when two copies share a second.
QRegularExpression pattern(const QString &fileName, const QString &kindInfix)
{
    // Both anchors and the digits keep the kinds separate: with the empty infix of a snapshot,
    // "Datas-" must be followed at once by eight digits, so "Datas-maj-20261214-081502.ABS" does
    // not match. The closing anchor also leaves out companions such as "….ABS-journal".
    const QFileInfo info(fileName);
    return QRegularExpression(
        QStringLiteral("^") + QRegularExpression::escape(info.completeBaseName())
        + QStringLiteral("-") + QRegularExpression::escape(kindInfix)
        + QStringLiteral("(\\d{8}-\\d{6})(?:-\\d+)?\\.")
        + QRegularExpression::escape(info.suffix()) + QStringLiteral("$"));
}

// One backup found on disk. The stamp excludes any "-N" suffix, so two copies made in the same
// second carry equal stamps.
struct Entry
{
    QString path;
    QString stamp;
};

// Reads the folder afresh at each call and returns one kind, newest first. Callers depend on that
// order: pruning keeps the head of the list and removes the tail. A missing folder gives an empty
// list.
QList<Entry> entries(const QString &dataDir, const QString &fileName, GenreSauvegarde genre)
{
    const QRegularExpression re = pattern(fileName, infix(genre));
    QList<Entry> list;
    const QDir dir(dossierSauvegardes(dataDir));
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch m = re.match(name);
        if (m.hasMatch())
            list.append({dir.filePath(name), m.captured(1)});
    }
    // The date comes from the name, not from the file's modification time, which a copy or a move
    // could change. The path settles equal stamps so that the order is fixed.
    std::sort(list.begin(), list.end(), [](const Entry &a, const Entry &b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.path > b.path;
    });
    return list;
}

QStringList paths(const QList<Entry> &list)
{
    QStringList out;
    for (const Entry &e : list)
        out << e.path;
    return out;
}

// Copies a file, with its rollback journal when there is one, byte for byte
// (the file may be damaged: the engine is not asked to read it).
bool copieBrute(const QString &from, const QString &to, QString *error)
{
    // QFile::copy refuses to overwrite, so an earlier file of that name has to go first.
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        if (error)
            *error = QStringLiteral("Impossible de copier « %1 » vers « %2 ».")
                         .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
        return false;
    }
    reserveAuProprietaire(to);
    // SQLite finds a rollback journal by the database's name plus "-journal", so the copy's
    // journal must be named after the copy. A failure here does not change the result, which
    // speaks for the main file only.
    const QString journal = from + QStringLiteral("-journal");
    if (QFileInfo::exists(journal)) {
        QFile::remove(to + QStringLiteral("-journal"));
        QFile::copy(journal, to + QStringLiteral("-journal"));
        reserveAuProprietaire(to + QStringLiteral("-journal"));
    }
    return true;
}

// Gives `copy` the group and the permissions of `original` (where the
// platform has them; elsewhere the folder's rights apply to both).
bool memesDroits(const QString &original, const QString &copy)
{
#ifdef Q_OS_UNIX
    // The path bytes are held in local arrays because the pointers given to the system calls are
    // valid only while those arrays live. The user id -1 leaves the owner unchanged.
    struct stat st;
    const QByteArray from = QFile::encodeName(original);
    const QByteArray to = QFile::encodeName(copy);
    if (::stat(from.constData(), &st) != 0)
        return false;
    // The group first: changing it may clear the set-group bit.
    if (::chown(to.constData(), uid_t(-1), st.st_gid) != 0)
        return false;
    // The mask drops the file type and keeps the permission and special bits: a mode of 0100640
    // gives 0640.
    return ::chmod(to.constData(), st.st_mode & 07777) == 0;
#else
    return QFile::setPermissions(copy, QFile::permissions(original));
#endif
}

// Name of the copy that a restore puts beside the file before the switch.
constexpr const char *SuffixeRestauration = ".restauration";

} // namespace

QString dossierSauvegardes(const QString &dataDir)
{
    return QDir(dataDir).filePath(QString::fromLatin1(NomDossierSauvegardes));
}

QString nomSauvegarde(const QString &dataDir, const QString &fileName, GenreSauvegarde genre,
                      const QDateTime &when)
{
    // Only computes a name; nothing is created or reserved. When "Datas-20261214-081502.ABS"
    // exists the next tries are "-2", then "-3", placed before the extension so that pattern still
    // recognises the result.
    const QFileInfo info(fileName);
    const QString base = QDir(dossierSauvegardes(dataDir))
                             .filePath(info.completeBaseName() + QLatin1Char('-') + infix(genre)
                                       + when.toString(stampFormat()));
    const QString ext = QLatin1Char('.') + info.suffix();
    QString name = base + ext;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n) + ext;
    return name;
}

QStringList sauvegardes(const QString &dataDir, const QString &fileName, GenreSauvegarde genre)
{
    return paths(entries(dataDir, fileName, genre));
}

QStringList sauvegardes(const QString &dataDir, const QString &fileName)
{
    QList<Entry> all;
    for (GenreSauvegarde g :
         {GenreSauvegarde::Instantane, GenreSauvegarde::Maj, GenreSauvegarde::AvantRestauration})
        all += entries(dataDir, fileName, g);
    // Sorting on the path would group the copies by kind, since the infix comes before the date;
    // only the stamp gives one timeline. The stable sort keeps the order of the loop above for
    // equal stamps.
    std::stable_sort(all.begin(), all.end(),
                     [](const Entry &a, const Entry &b) { return a.stamp > b.stamp; });
    return paths(all);
}

QString derniereSauvegarde(const QString &dataDir, const QString &fileName)
{
    // The copy kept aside by a restore is the file that was replaced, often
    // a damaged one: it is never offered as the latest backup.
    QList<Entry> all = entries(dataDir, fileName, GenreSauvegarde::Instantane)
        + entries(dataDir, fileName, GenreSauvegarde::Maj);
    // Two lists, each already in order, are merged by date; on equal stamps the snapshot stays
    // ahead of the other kind.
    std::stable_sort(all.begin(), all.end(),
                     [](const Entry &a, const Entry &b) { return a.stamp > b.stamp; });
    return all.isEmpty() ? QString() : all.first().path;
}

bool instantaneDuJour(const QString &dataDir, const QString &fileName, const QDate &day)
{
    // The first eight characters of a stamp are its day, so "20261214" matches "20261214-081502".
    const QString prefix = day.toString(QStringLiteral("yyyyMMdd"));
    for (const Entry &e : entries(dataDir, fileName, GenreSauvegarde::Instantane)) {
        if (e.stamp.startsWith(prefix))
            return true;
    }
    return false;
}

bool prendInstantane(const QString &dataDir, const QSqlDatabase &main, const QSqlDatabase &qualite,
                     bool seulementPremierDuJour, QStringList *written, QString *error)
{
    // Read once, so that both files are tested against the same day and stamped alike even if the
    // clock passes a second or midnight between them.
    const QDateTime now = QDateTime::currentDateTime();
    const QList<std::pair<QString, QSqlDatabase>> files = {
        {nomFichier(TypeFichier::Principal), main},
        {nomFichier(TypeFichier::Qualite), qualite},
    };
    // Each file is handled on its own: a failure clears this flag but the other file is still
    // tried. The flag also guards `error`, which therefore keeps the first message. A file skipped
    // because it has today's snapshot is not a failure and is not added to `written`.
    bool ok = true;
    for (const auto &[fileName, db] : files) {
        if (seulementPremierDuJour && instantaneDuJour(dataDir, fileName, now.date()))
            continue;
        // A damaged file is never copied: it would push a sound copy out of
        // the backups.
        const EtatFichier etat = verifieFichier(db.databaseName());
        // Not sound covers two cases: damage was found, or the check itself could not be
        // completed. Neither is copied, but the message differs.
        if (!etat.sain()) {
            if (error && ok)
                *error = etat.endommage()
                    ? messageEndommage(etat)
                    : QStringLiteral("Le fichier « %1 » n'a pas pu être vérifié : il n'a pas été "
                                     "copié.\nDétail : %2")
                          .arg(QDir::toNativeSeparators(etat.chemin), etat.detail);
            ok = false;
            continue;
        }
        const QString target = nomSauvegarde(dataDir, fileName, GenreSauvegarde::Instantane, now);
        QString why;
        if (!copieEnLigne(db, target, &why)) {
            if (error && ok)
                *error = why;
            ok = false;
            continue;
        }
        if (written)
            *written << target;
    }
    // Runs after failures too, since one of the two copies may have succeeded.
    rangeSauvegardes(dataDir);
    return ok;
}

void rangeSauvegardes(const QString &dataDir)
{
    const QDir dir(dataDir);
    for (TypeFichier type : {TypeFichier::Principal, TypeFichier::Qualite}) {
        const QString fileName = nomFichier(type);

        // Copies left beside the file by older versions.
        static const QRegularExpression legacy(QStringLiteral("\\.bak-(\\d{8}-\\d{6})(?:-\\d+)?$"));
        // Done before the pruning below, so that the copies moved here count among the upgrade
        // copies and the oldest can be removed in the same call.
        for (const QString &name :
             dir.entryList({fileName + QStringLiteral(".bak-*")}, QDir::Files, QDir::Name)) {
            const QRegularExpressionMatch m = legacy.match(name);
            if (!m.hasMatch())
                continue;
            const QDateTime when
                = QDateTime::fromString(m.captured(1), stampFormat());
            // Digits can fit the expression without being a date, such as a month 13; such a file
            // stays where it is. The same holds when the folder cannot be made.
            if (!when.isValid() || !QDir().mkpath(dossierSauvegardes(dataDir)))
                continue;
            const QString to = nomSauvegarde(dataDir, fileName, GenreSauvegarde::Maj, when);
            if (QFile::rename(dir.filePath(name), to))
                reserveAuProprietaire(to);
        }

        // Snapshots: those of the last seven days that have one.
        QStringList days;
        // The list runs from newest to oldest, so once an eighth distinct day is met, that entry
        // and the rest are older than the kept days. Several snapshots of one kept day all stay,
        // and days without a snapshot do not count: with weekly snapshots, seven weeks are kept.
        for (const Entry &e : entries(dataDir, fileName, GenreSauvegarde::Instantane)) {
            const QString day = e.stamp.left(8);
            if (!days.contains(day))
                days << day;
            if (days.size() > JoursConserves)
                QFile::remove(e.path);
        }
        for (GenreSauvegarde g : {GenreSauvegarde::Maj, GenreSauvegarde::AvantRestauration}) {
            const QList<Entry> list = entries(dataDir, fileName, g);
            // Indexes 0 to 2 are the newest three. With five copies, those at 3 and 4 are removed;
            // with three or fewer the loop does not run.
            for (qsizetype i = CopiesMajConservees; i < list.size(); ++i) {
                QFile::remove(list.at(i).path);
                // entries does not list journals, so one made by copieBrute has to be removed with
                // its database.
                QFile::remove(list.at(i).path + QStringLiteral("-journal"));
            }
        }
    }
}

bool restaureSauvegarde(const QString &dataDir, const QString &snapshot, QString *replaced,
                        QString *aside, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Made absolute so that a relative argument can be compared below with the path of the file in
    // use.
    const QString source = QFileInfo(snapshot).absoluteFilePath();
    if (!QFileInfo(source).isFile())
        return fail(QStringLiteral("Le fichier « %1 » n'existe pas.")
                        .arg(QDir::toNativeSeparators(source)));
    if (!enTeteSqlite(source))
        return fail(messageFichierInvalide(source));

    // Check it through a read-only connection of its own.
    std::optional<TypeFichier> type;
    QString problem;
    // Connection names are global to the program; a random part avoids replacing a connection that
    // is already open.
    const QString connection = QStringLiteral("olmu-restauration-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // This block exists for its closing brace: the database handle and the query must be
        // destroyed before removeDatabase, otherwise Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(source);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // The check answers with a single row "ok" for a sound database, otherwise with a list
            // of problems, limited here to ten, which becomes the detail of the message.
            if (!q.exec(QStringLiteral("PRAGMA integrity_check(10)"))) {
                problem = q.lastError().databaseText();
            } else {
                QStringList rows;
                while (q.next())
                    rows << q.value(0).toString();
                if (rows != QStringList {QStringLiteral("ok")})
                    problem = rows.join(QLatin1Char('\n'));
            }
            // Ends the statement so that it no longer holds the file while the tables are looked
            // up and the connection is closed.
            q.finish();
            if (problem.isEmpty()) {
                // The kind is decided by the tables inside, not by the snapshot's name, so a
                // renamed copy still goes back to the right file.
                for (TypeFichier t : {TypeFichier::Principal, TypeFichier::Qualite}) {
                    if (contientTables(db, t, nullptr))
                        type = t;
                }
                if (!type)
                    problem = QStringLiteral("ni les tables de Datas.ABS ni celles de Qualite.ABS");
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (!problem.isEmpty())
        return fail(messageFichierInvalide(source) + QStringLiteral("\nDétail : ") + problem);

    const QString fileName = nomFichier(*type);
    const QString target = QDir(dataDir).absoluteFilePath(fileName);
    if (QFileInfo(target).absoluteFilePath() == source)
        return fail(QStringLiteral("Le fichier « %1 » est le fichier en service.")
                        .arg(QDir::toNativeSeparators(source)));
    if (!QDir().mkpath(dossierSauvegardes(dataDir)))
        return fail(QStringLiteral("Le dossier « %1 » ne peut pas être créé.")
                        .arg(QDir::toNativeSeparators(dossierSauvegardes(dataDir))));

    // The current file is kept aside first, as it is (it may be damaged).
    QString keptAside;
    if (QFileInfo::exists(target)) {
        keptAside = nomSauvegarde(dataDir, fileName, GenreSauvegarde::AvantRestauration);
        if (!copieBrute(target, keptAside, error))
            return false;
    }
    // The snapshot is copied beside the file, given the replaced file's
    // permissions and group, then takes its place in one step.
    const QString temp = target + QString::fromLatin1(SuffixeRestauration);
    // The copy lies in the same folder as the target, hence normally on the same file system,
    // which a rename needs to replace a file in one step.
    if (!copieBrute(source, temp, error))
        return false;
    // The rename moves only the database file, so a journal copied along with the snapshot would
    // be left behind under the temporary name.
    QFile::remove(temp + QStringLiteral("-journal"));
    // copieBrute restricts its copy to the owner; without this step, colleagues who open the file
    // through its group could lose access after a restore. With no file to replace there are no
    // rights to take over.
    if (QFileInfo::exists(target) && !memesDroits(target, temp)) {
        QFile::remove(temp);
        return fail(QStringLiteral("Les droits du fichier « %1 » ne peuvent pas être repris : "
                                   "il n'a pas été remplacé.")
                        .arg(QDir::toNativeSeparators(target)));
    }
    // A journal left by the replaced file must not be played on the copy.
    for (const QString &suffix :
         {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(target + suffix);
    std::error_code ec;
    // The standard rename replaces an existing target, which QFile::rename refuses to do. The
    // error code form reports a failure without throwing.
    std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), ec);
    if (ec) {
        QFile::remove(temp);
        return fail(QStringLiteral("Le fichier « %1 » ne peut pas être remplacé.")
                        .arg(QDir::toNativeSeparators(target)));
    }
    // Both results are set on success only. `aside` is empty when there was no current file to
    // keep.
    if (replaced)
        *replaced = target;
    if (aside)
        *aside = keptAside;
    return true;
}

std::unique_ptr<QLockFile> verrouilleCommande(const QString &dataDir)
{
    // The process id in the name gives each run its own lock, so several commands can work at the
    // same time without blocking one another.
    auto lock = std::make_unique<QLockFile>(
        QDir(dataDir).filePath(QString::fromLatin1(PrefixeVerrouCommande)
                               + QString::number(QCoreApplication::applicationPid())
                               + QStringLiteral(".lock")));
    // Zero turns off expiry by age, which would otherwise let a long command lose its lock after
    // Qt's default delay. A lock left by a dead process is still recognised by its process id.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

bool commandeEnCours(const QString &dataDir)
{
    const QDir dir(dataDir);
    const QStringList names = dir.entryList(
        {QString::fromLatin1(PrefixeVerrouCommande) + QStringLiteral("*.lock")}, QDir::Files);
    for (const QString &name : names) {
        // A lock whose process has ended is taken over, then removed.
        QLockFile lock(dir.filePath(name));
        lock.setStaleLockTime(0);
        // Taking the lock without waiting is the test itself. Any failure counts as a running
        // command, the cautious answer for a caller about to delete files.
        if (!lock.tryLock(0))
            return true;
        lock.unlock();
    }
    return false;
}

void nettoieCopiesInachevees(const QString &dataDir)
{
    // A command-line run may be writing a copy right now.
    if (commandeEnCours(dataDir))
        return;
    const QDir backups(dossierSauvegardes(dataDir));
    // Finished copies end in the database's own extension, so these patterns do not touch them.
    for (const QString &name :
         backups.entryList({QStringLiteral("*.tmp"), QStringLiteral("*.tmp-journal")}, QDir::Files))
        QFile::remove(backups.filePath(name));
    const QDir dir(dataDir);
    for (TypeFichier type : {TypeFichier::Principal, TypeFichier::Qualite}) {
        // A completed restore has renamed this file away, so one found here comes from a restore
        // that did not finish. Removing a name that does not exist has no effect.
        const QString temp = dir.filePath(nomFichier(type) + QString::fromLatin1(SuffixeRestauration));
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
    }
}

} // namespace olmu::storage
