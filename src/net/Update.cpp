/*
 * Fetches a signed control file, brings the files it lists into a staging folder, then swaps them
 * with the program's own by renaming. The steps share no state in memory: the staging folder, the
 * backup folder and the manifest inside it carry everything, so a later run of the program can
 * confirm the update or undo it. The expected order is check, download, install, then either a
 * confirmed start or a return to the former files. Size and SHA-256 are compared after the
 * download and again before the swap, and the outcomes of these steps are written to the log.
 */
#include "net/Update.h"

#include "storage/DossierDonnees.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>
#include <QUrl>

namespace olmu::net {

namespace {

constexpr const char *LogName = "WUPDATE.LOG";
constexpr const char *StagingName = "MajTemp";
constexpr const char *BackupName = "MajAncien";
// The manifest lives inside the backup folder, so deleting that folder also erases the record:
// pendingVersion() then returns an empty string and restorePrevious() has nothing to undo.
constexpr const char *ManifestName = "installation.txt";
// A signature file is one line of Base64.
constexpr qint64 SignatureReplyLimit = 4096;

// Keeps the address up to and including its last slash and adds the percent-encoded name:
// "maj/ctl.txt" with "a b.exe" gives "maj/a%20b.exe". Without a slash, lastIndexOf gives -1,
// left(0) is empty and the name stands alone.
QString siblingUrl(const QString &controlUrl, const QString &name)
{
    const qsizetype slash = controlUrl.lastIndexOf(QLatin1Char('/'));
    return controlUrl.left(slash + 1) + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

} // namespace

// Two requests share one time budget, and the signature is verified on the raw bytes received
// before parse() sees them, so no field of an unverified control file is ever used. Changing that
// order would break this rule.
UpdateCheck checkForUpdate(Transfer &transfer, const QString &controlUrl,
                           const QByteArray &publicKey, const QString &currentVersion,
                           int totalMs)
{
    UpdateCheck check;
    QElapsedTimer clock;
    clock.start();
    // Gives the next request what remains of totalMs: with 5000 allowed and 3200 spent on the
    // control file, the signature gets 1800. The floor is 1 because 0 would mean no limit to
    // setTotalTimeout. When totalMs is 0, the timeouts already set on the Transfer stay as they
    // are.
    auto limit = [&]() {
        if (totalMs > 0) {
            const int left = int(qMax<qint64>(1, totalMs - clock.elapsed()));
            transfer.setTotalTimeout(left);
            transfer.setConnectTimeout(left);
        }
    };
    limit();
    const Result control = transfer.get(controlUrl);
    if (!control.ok) {
        // Status 404 means the server answered but has no control file. Other failures, including
        // those with no HTTP status at all, count as unreachable.
        check.state = control.status == 404 ? UpdateCheck::NotFound : UpdateCheck::Unreachable;
        check.error = control.error;
        return check;
    }
    limit();
    transfer.setReplyLimit(SignatureReplyLimit);
    const Result signature = transfer.get(controlUrl + QStringLiteral(".sig"));
    // The Transfer belongs to the caller, so the small limit is lifted again before the result is
    // examined, whichever way the function then returns.
    transfer.setReplyLimit(0);
    // A missing signature (404) is deliberately let through to the next test, which refuses the
    // update. Other failures say nothing about the signature and are reported as a connection
    // problem.
    if (!signature.ok && signature.status != 404) {
        check.state = UpdateCheck::Unreachable;
        check.error = signature.error;
        return check;
    }
    if (!signature.ok || !verifySignature(control.body, signature.body, publicKey)) {
        check.state = UpdateCheck::Refused;
        check.error = QStringLiteral("La signature du fichier de mise à jour n'est pas valable : "
                                     "la mise à jour est refusée.");
        return check;
    }
    if (!ControlFile::parse(control.body, &check.control, &check.error)) {
        check.state = UpdateCheck::Refused;
        return check;
    }
    check.state = compareVersions(check.control.version, currentVersion) > 0
        ? UpdateCheck::Newer
        : UpdateCheck::UpToDate;
    return check;
}

// Logging is best effort: when the file cannot be opened the line is dropped, and the update goes
// on without an error.
void writeUpdateLog(const QString &programDir, const QString &text)
{
    // Once the data folder is chosen, the log is one of its files: an
    // installed program's folder is not the user's to write.
    const QString dir
        = storage::dossierDonneesEtabli() ? storage::dossierDonneesCourant() : programDir;
    QFile log(QDir(dir).filePath(QString::fromLatin1(LogName)));
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&log);
    out.setEncoding(QStringConverter::Utf8);
    out << QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) << "  "
        << text << '\n';
}

// The size is compared first, which spares hashing a file that is already known to be wrong. A
// missing or unreadable file counts as a mismatch.
bool fileMatches(const QString &path, const UpdateFile &file)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() != file.size)
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return false;
    return hash.result() == file.sha256;
}

UpdateInstaller::UpdateInstaller(const QString &programDir)
    : m_programDir(programDir)
{
}

QString UpdateInstaller::stagingDir() const
{
    return QDir(m_programDir).filePath(QString::fromLatin1(StagingName));
}

QString UpdateInstaller::backupDir() const
{
    return QDir(m_programDir).filePath(QString::fromLatin1(BackupName));
}

bool UpdateInstaller::download(Transfer &transfer, const QString &controlUrl,
                               const ControlFile &control, const Progress &progress,
                               QString *error)
{
    // Common way out for failures: the same message goes to the log and to the caller, whose error
    // pointer may be null.
    auto fail = [&](const QString &message) {
        writeUpdateLog(m_programDir, message);
        if (error)
            *error = message;
        return false;
    };
    // Starts from an empty folder, so leftovers of an interrupted download cannot mix with the new
    // files.
    QDir(stagingDir()).removeRecursively();
    if (!QDir().mkpath(stagingDir()))
        return fail(QStringLiteral("Impossible de créer le dossier %1.")
                        .arg(QDir::toNativeSeparators(stagingDir())));
    qint64 allTotal = 0;
    for (const UpdateFile &f : control.files)
        allTotal += f.size;
    qint64 before = 0;
    for (int i = 0; i < control.files.size(); ++i) {
        const UpdateFile &f = control.files.at(i);
        // Checked before the name becomes part of a local path or of an address.
        if (!isInstallableName(f.name))
            return fail(QStringLiteral("Nom de fichier refusé : %1").arg(f.name));
        const QString target = QDir(stagingDir()).filePath(f.name);
        // i and before are captured by value, the rest by reference, so the callback must be
        // cleared before f goes out of scope. With files of 300 and 500 bytes, 200 bytes into the
        // second reports 200 of 500 and 500 of 800. qMin keeps a count above the announced size
        // from pushing the totals too far.
        transfer.setProgress([&, i, before](qint64 done, qint64) {
            if (progress)
                progress(i, qMin(done, f.size), f.size, before + qMin(done, f.size), allTotal);
        });
        const QString url = siblingUrl(controlUrl, f.name);
        writeUpdateLog(m_programDir, QStringLiteral("Téléchargement de %1").arg(url));
        // Never more than the announced size: an endless body would fill
        // the disk.
        transfer.setReplyLimit(qMax<qint64>(f.size, 1));
        // An announced size of 0 was raised to 1 above because a limit of 0 means no limit for a
        // file. The limit and the callback are both reset before the result is tested, so a
        // failure leaves neither behind.
        const Result r = transfer.download(url, target);
        transfer.setReplyLimit(0);
        transfer.setProgress({});
        if (!r.ok)
            return fail(QStringLiteral("Téléchargement de %1 : %2").arg(f.name, r.error));
        if (!fileMatches(target, f)) {
            QFile::remove(target);
            return fail(QStringLiteral("Le fichier %1 téléchargé ne correspond pas à la version "
                                       "annoncée (taille ou empreinte) : la mise à jour est "
                                       "refusée.")
                            .arg(f.name));
        }
        before += f.size;
    }
    writeUpdateLog(m_programDir, QStringLiteral("Version %1 téléchargée et vérifiée").arg(control.version));
    return true;
}

namespace {

// Record of one installation, enough to undo it: replaced files are moved back from the backup
// folder, added ones are deleted. It is stored as key=value lines.
struct Manifest
{
    QString version;
    QStringList replaced; // former file kept in the backup folder
    QStringList added; // no former file
};

// QSaveFile replaces the old manifest only at commit(), so a failed write leaves the previous one
// intact. The stream must be flushed first, or text still in its buffer would be missing from the
// file.
bool writeManifest(const QString &path, const Manifest &m)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Utf8);
    out << "Version=" << m.version << '\n';
    for (const QString &n : m.replaced)
        out << "Remplace=" << n << '\n';
    for (const QString &n : m.added)
        out << "Ajoute=" << n << '\n';
    out.flush();
    return f.commit();
}

// Lines without "=" and unknown keys are skipped. Names are checked again because they come from a
// file on disk and will be used to delete and rename. A manifest without a version counts as
// unreadable.
bool readManifest(const QString &path, Manifest *m)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("Version"))
            m->version = value;
        else if (key == QLatin1String("Remplace") && isInstallableName(value))
            m->replaced << value;
        else if (key == QLatin1String("Ajoute") && isInstallableName(value))
            m->added << value;
    }
    return !m->version.isEmpty();
}

// Puts the former files back over the new ones.
bool putBack(const QString &programDir, const QString &backupDir, const Manifest &m,
             QString *error)
{
    bool ok = true;
    const QDir program(programDir);
    const QDir backup(backupDir);
    // Added files had no predecessor, so undoing them means deleting them.
    for (const QString &name : m.added)
        QFile::remove(program.filePath(name));
    for (const QString &name : m.replaced) {
        const QString target = program.filePath(name);
        // No copy in the backup folder leaves the program's file alone. This lets the function run
        // again after a partial failure: files already moved back are passed over.
        if (!QFile::exists(backup.filePath(name)))
            continue;
        // QFile::rename does not overwrite an existing file, so the new one has to go first. A
        // failure is noted and the loop continues, to bring back as many files as possible.
        QFile::remove(target);
        if (!QFile::rename(backup.filePath(name), target)) {
            ok = false;
            if (error)
                *error = QStringLiteral("Impossible de remettre en place %1.").arg(name);
        }
    }
    return ok;
}

} // namespace

// Checks the whole list first, then for each file moves the former one to the backup folder and
// the staged one into its place. The manifest in memory follows these moves, so putBack() can undo
// a run stopped halfway. Staged files are moved, not copied: after a failure a new download() may
// be needed before trying again.
bool UpdateInstaller::install(const ControlFile &control, QString *error)
{
    auto fail = [&](const QString &message) {
        writeUpdateLog(m_programDir, message);
        if (error)
            *error = message;
        return false;
    };
    const QDir staging(stagingDir());
    const QDir program(m_programDir);
    if (control.files.isEmpty())
        return fail(QStringLiteral("Pas de fichiers trouvés pour version nouvelle"));
    // Everything is checked before anything is touched.
    QSet<QString> names;
    for (const UpdateFile &f : control.files) {
        if (!isInstallableName(f.name) || !fileMatches(staging.filePath(f.name), f))
            return fail(QStringLiteral("Le fichier %1 ne correspond pas à la version annoncée : "
                                       "la mise à jour est refusée.")
                            .arg(f.name));
        // A name given twice (in any case) would put the new file aside as
        // if it were the former one; a folder or a link is never replaced.
        const QFileInfo target(program.filePath(f.name));
        // isSymLink() is tested apart from exists(), which follows the link and is false when its
        // target is missing.
        if (names.contains(f.name.toLower()) || target.isSymLink()
            || (target.exists() && !target.isFile()))
            return fail(QStringLiteral("Le fichier %1 ne peut pas être remplacé : la mise à jour "
                                       "est refusée.")
                            .arg(f.name));
        names.insert(f.name.toLower());
    }
    // Former files of an earlier update, confirmed or not, are superseded.
    QDir(backupDir()).removeRecursively();
    if (!QDir().mkpath(backupDir()))
        return fail(QStringLiteral("Impossible de créer le dossier %1.")
                        .arg(QDir::toNativeSeparators(backupDir())));
    const QDir backup(backupDir());
    Manifest manifest;
    manifest.version = control.version;
    const QString manifestPath = backup.filePath(QString::fromLatin1(ManifestName));

    QString message;
    for (const UpdateFile &f : control.files) {
        const QString target = program.filePath(f.name);
        // Stays empty for an added file. For a replaced one it carries the former permissions over
        // to the new file, which would otherwise keep those of the download, without an execute
        // bit for instance.
        QFileDevice::Permissions permissions;
        if (QFile::exists(target)) {
            permissions = QFile::permissions(target);
            // A running program can be renamed but not overwritten.
            if (!QFile::rename(target, backup.filePath(f.name))) {
                message = QStringLiteral("Impossible de mettre de côté %1.").arg(f.name);
                break;
            }
            manifest.replaced << f.name;
        } else {
            manifest.added << f.name;
        }
        // Written before the new file moves in, so the manifest on disk already names this file if
        // the program stops during the next step. The result that counts is that of the write
        // after the loop.
        writeManifest(manifestPath, manifest);
        if (!QFile::rename(staging.filePath(f.name), target)) {
            message = QStringLiteral("Impossible d'installer %1.").arg(f.name);
            break;
        }
        if (permissions)
            QFile::setPermissions(target, permissions);
    }
    // Without a complete manifest restorePrevious() could not undo the update, so failing to write
    // it cancels the installation. putBack() works from the copy in memory and does not need the
    // file.
    if (message.isEmpty() && !writeManifest(manifestPath, manifest))
        message = QStringLiteral("Impossible d'écrire %1.").arg(manifestPath);
    if (!message.isEmpty()) {
        putBack(m_programDir, backupDir(), manifest, nullptr);
        QDir(backupDir()).removeRecursively();
        return fail(message + QStringLiteral(" Les fichiers précédents ont été remis en place."));
    }
    QDir(stagingDir()).removeRecursively();
    writeUpdateLog(m_programDir, QStringLiteral("Version %1 installée").arg(control.version));
    return true;
}

bool UpdateInstaller::restorePrevious(QString *error)
{
    Manifest m;
    if (!readManifest(QDir(backupDir()).filePath(QString::fromLatin1(ManifestName)), &m)) {
        if (error)
            *error = QStringLiteral("Aucune version précédente à remettre en place.");
        return false;
    }
    // On failure the backup folder and its manifest are kept, so the restoration can be tried
    // again.
    if (!putBack(m_programDir, backupDir(), m, error)) {
        writeUpdateLog(m_programDir, QStringLiteral("Échec de la remise en place de la version "
                                                    "précédente"));
        return false;
    }
    QDir(backupDir()).removeRecursively();
    writeUpdateLog(m_programDir,
                   QStringLiteral("Version %1 retirée, version précédente remise en place")
                       .arg(m.version));
    return true;
}

QString UpdateInstaller::pendingVersion() const
{
    Manifest m;
    if (!readManifest(QDir(backupDir()).filePath(QString::fromLatin1(ManifestName)), &m))
        return {};
    return m.version;
}

void UpdateInstaller::confirmStarted(const QString &runningVersion)
{
    const QString pending = pendingVersion();
    // If another version is running, the new one has not proved that it starts: the former files
    // stay available to restorePrevious().
    if (pending.isEmpty() || compareVersions(pending, runningVersion) != 0)
        return;
    QDir(backupDir()).removeRecursively();
    writeUpdateLog(m_programDir, QStringLiteral("Version %1 démarrée").arg(runningVersion));
}

} // namespace olmu::net
