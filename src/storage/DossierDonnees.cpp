/*
 * Chooses the folder the program works in, fills it when it is the user's own, and remembers it
 * for the rest of the run. etablitDossierDonnees is the entry point at start: it makes the choice,
 * records the folder, then prepares it from the delivered files. The recorded path is a single
 * static string guarded by one mutex, and until it is set dossierDonneesCourant falls back to the
 * program's folder. The remaining functions derive other locations from the program's folder: the
 * delivered files, the guide and the mark of a system installation.
 */
#include "storage/DossierDonnees.h"

#include "storage/SqliteFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace olmu::storage {

namespace {

// Guards the string returned by courant(). It is not recursive, so a function holding it must not
// call another one here that takes it.
QMutex &verrou()
{
    static QMutex m;
    return m;
}

// Returns a reference to the shared string itself: hold verrou() for as long as the reference is
// read or written. Empty means that no folder was set.
QString &courant()
{
    static QString dir;
    return dir;
}

QString natif(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Copies `source` to `target` through a temporary name, readable and
// writable by the owner.
bool copieLivre(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    QSaveFile out(target);
    bool ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly);
    // Reads at most 1 MiB (1 << 20 bytes) at a time, so a 2.5 MiB file takes three rounds. A read
    // error or a short write ends the loop with ok false; an empty source skips the loop and gives
    // an empty target.
    while (ok && !in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        ok = in.error() == QFileDevice::NoError && out.write(block) == block.size();
    }
    // QSaveFile puts the content under the target's name only at commit, so a copy that fails
    // midway never appears as a data file that later starts would keep.
    if (ok)
        ok = out.commit();
    else
        out.cancelWriting();
    if (!ok) {
        if (error)
            *error = QStringLiteral("Le fichier livré « %1 » n'a pas pu être copié dans « %2 ».")
                         .arg(natif(source), natif(QFileInfo(target).absolutePath()));
        return false;
    }
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace

QStringList fichiersDonnees()
{
    return {nomFichier(TypeFichier::Principal), nomFichier(TypeFichier::Qualite)};
}

bool contientDonnees(const QString &dir)
{
    // An empty path must stop here, because QDir would take it for the current directory.
    if (dir.isEmpty())
        return false;
    const QDir d(dir);
    for (const QString &name : fichiersDonnees())
        if (QFileInfo(d.filePath(name)).isFile())
            return true;
    return false;
}

// Creates a probe file with a unique name; QTemporaryFile removes it when the function returns.
bool dossierInscriptible(const QString &dir)
{
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return false;
    // The permissions are not enough (access lists on Windows, a read-only
    // mount): a file is tried.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".olmu-essai-XXXXXX")));
    return probe.open();
}

// The first source that applies wins. An option or variable made only of spaces counts as absent,
// and a relative path is resolved against the current directory: "essai" started from /home/x
// gives /home/x/essai. A program folder that holds data but cannot be written falls through to the
// user's folder, and dossierLivre can then offer it as the source of the copies.
ChoixDonnees choisitDossierDonnees(const QString &option, const QString &variable,
                                   const QString &programDir, const QString &userDir)
{
    ChoixDonnees c;
    if (!option.trimmed().isEmpty()) {
        c.dossier = QDir(option).absolutePath();
        c.origine = OrigineDonnees::Option;
    } else if (!variable.trimmed().isEmpty()) {
        c.dossier = QDir(variable).absolutePath();
        c.origine = OrigineDonnees::Environnement;
    } else if (contientDonnees(programDir) && dossierInscriptible(programDir)) {
        c.dossier = QDir(programDir).absolutePath();
        c.origine = OrigineDonnees::Portable;
    } else {
        c.dossier = QDir(userDir).absolutePath();
        c.origine = OrigineDonnees::Utilisateur;
    }
    return c;
}

// Falls back to the home folder when the system names no data location.
QString dossierUtilisateur()
{
    // The local (not roaming) data folder: ~/.local/share, %LOCALAPPDATA%.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base.isEmpty() ? QDir::homePath() : base).filePath(QStringLiteral("Olmu"));
}

QString dossierLivre(const QString &programDir)
{
    // With the program in /usr/bin, the joined path /usr/bin/../share/olmu is cleaned to
    // /usr/share/olmu.
    const QString installed
        = QDir::cleanPath(QDir(programDir).filePath(QString::fromLatin1(DossierLivreRelatif)));
    if (contientDonnees(installed))
        return installed;
    if (contientDonnees(programDir))
        return QDir(programDir).absolutePath();
    return QString();
}

bool prepareDossierDonnees(const ChoixDonnees &choix, const QString &livres, QString *error)
{
    const QString dir = choix.dossier;
    // Only the user's folder is created on demand. A folder named explicitly has to exist, so a
    // mistyped path gives an error instead of a new empty folder.
    if (choix.origine != OrigineDonnees::Utilisateur) {
        if (QFileInfo(dir).isDir())
            return true;
        if (error)
            *error = QStringLiteral("Le dossier « %1 » n'existe pas.").arg(natif(dir));
        return false;
    }
    if (!QFileInfo(dir).isDir()) {
        if (!QDir().mkpath(dir)) {
            if (error)
                *error = QStringLiteral("Le dossier de données « %1 » n'a pas pu être créé.")
                             .arg(natif(dir));
            return false;
        }
        // Applied only when the folder was created just above; the permissions of one that existed
        // are left alone.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                       | QFileDevice::ExeOwner);
    }
    // Each file the folder lacks comes from the delivered files; one that is
    // there (the user's own data) is never replaced.
    if (livres.isEmpty() || QDir(livres).absolutePath() == QDir(dir).absolutePath())
        return true;
    // A failure on the second file leaves the first in place. The next start skips the one present
    // and tries the missing one again.
    for (const QString &name : fichiersDonnees()) {
        const QString target = QDir(dir).filePath(name);
        const QString source = QDir(livres).filePath(name);
        if (QFileInfo::exists(target) || !QFileInfo(source).isFile())
            continue;
        if (!copieLivre(source, target, error))
            return false;
    }
    return true;
}

bool etablitDossierDonnees(const QString &option, const QString &programDir, ChoixDonnees *choix,
                           QString *error)
{
    const ChoixDonnees c
        = choisitDossierDonnees(option, qEnvironmentVariable(VariableDonnees), programDir,
                                dossierUtilisateur());
    if (choix)
        *choix = c;
    // Recorded before the preparation, whose failure therefore does not undo the choice.
    setDossierDonneesCourant(c.dossier);
    return prepareDossierDonnees(c, dossierLivre(programDir), error);
}

// The inner block releases the mutex before the fallback is computed. Without an application
// object the program's folder is unknown, so the current directory is used.
QString dossierDonneesCourant()
{
    {
        QMutexLocker lock(&verrou());
        if (!courant().isEmpty())
            return courant();
    }
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                        : QDir::currentPath();
}

// An empty path clears the setting and brings back the fallback of dossierDonneesCourant. Other
// paths are made absolute now, so a later change of the current directory does not move the data.
void setDossierDonneesCourant(const QString &dir)
{
    QMutexLocker lock(&verrou());
    courant() = dir.isEmpty() ? QString() : QDir(dir).absolutePath();
}

// Tells a folder that was set from the fallback, which dossierDonneesCourant returns without
// distinction.
bool dossierDonneesEtabli()
{
    QMutexLocker lock(&verrou());
    return !courant().isEmpty();
}

bool installationSysteme(const QString &programDir)
{
    const QString installed
        = QDir::cleanPath(QDir(programDir).filePath(QString::fromLatin1(DossierLivreRelatif)));
    return QFileInfo(QDir(installed).filePath(QString::fromLatin1(MarqueInstallationSysteme)))
        .isFile();
}

// A folder counts only if it contains index.html, so an empty "guide" beside the program does not
// hide the installed one.
QString dossierGuide(const QString &programDir)
{
    const QDir program(programDir);
    for (const QString &dir :
         {program.filePath(QStringLiteral("guide")),
          QDir::cleanPath(program.filePath(QString::fromLatin1(DossierLivreRelatif)
                                           + QStringLiteral("/guide")))}) {
        if (QFileInfo(QDir(dir).filePath(QStringLiteral("index.html"))).isFile())
            return QDir(dir).absolutePath();
    }
    return QString();
}

QString messageMiseAJourSysteme(const QString &version)
{
    return QStringLiteral("La version %1 d'Olmu est disponible. Le programme a été installé par "
                          "le système : mettez-le à jour par le gestionnaire de logiciels (ou "
                          "demandez-le au service informatique).")
        .arg(version);
}

} // namespace olmu::storage
