/*
 * Writes an output beside its destination and moves it into place only when the whole of it has
 * been written. FichierSortie::ouvre resolves and checks the target, then creates a temporary
 * file; the caller writes through appareil(), or by name after fermeTemporaire(); valide closes
 * it, checks the target a second time and renames. Write failures are gathered by SortieVerifiee,
 * and every way out other than a successful valide goes through abandonne, which removes the
 * temporary file. The target check, shared with refusSortie, relies on a list of protected folders
 * that the rest of the program extends through protegeDossier, under a mutex.
 */
#include "storage/FichierSortie.h"

#include "storage/Sauvegardes.h"
#include "storage/Settings.h"
#include "storage/SqliteFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace olmu::storage {

namespace {

// Folder into which an update puts the files it replaces.
constexpr const char *NomDossierMajAncien = "MajAncien";

// Guards dossiersAjoutes(). It is not recursive: do not call protegeDossier or dossiersProteges
// while holding it.
QMutex &verrou()
{
    static QMutex m;
    return m;
}

// Shared list of absolute paths without duplicates; the program's own folder is not stored here
// but added by dossiersProteges.
QStringList &dossiersAjoutes()
{
    static QStringList dirs;
    return dirs;
}

// Goes through UTF-16, so accented names do not depend on the 8-bit encoding of the platform.
fs::path versChemin(const QString &s)
{
    return fs::path(s.toStdU16String());
}

QString depuisChemin(const fs::path &p)
{
    return QString::fromStdU16String(p.u16string());
}

QString natif(const QString &s)
{
    return QDir::toNativeSeparators(s);
}

// A name as the file system of any platform may take it: Windows ignores
// the case, trailing dots and spaces, and reads "name:stream" as the file
// "name".
QString nomCompare(QString name)
{
    // "Datas.ABS:x" and "Datas.ABS. " both become "datas.abs". A colon in first position is kept,
    // as cutting there would leave an empty name. The rule applies on every platform, so
    // "olmu.ini:x" matches the settings file on Linux too.
    const qsizetype deuxPoints = name.indexOf(QLatin1Char(':'));
    if (deuxPoints > 0)
        name.truncate(deuxPoints);
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name.toCaseFolded();
}

// Names of the program's files in each protected folder, compared forms.
QStringList nomsProteges()
{
    // Besides each database, this lists the side files SQLite may create next to it: the journal,
    // the write-ahead log and its shared memory. They must be refused even while absent, since
    // SQLite would take a foreign file of that name for its own.
    QStringList names;
    for (TypeFichier t : {TypeFichier::Principal, TypeFichier::Qualite}) {
        const QString base = nomFichier(t);
        names << base << base + QStringLiteral("-journal") << base + QStringLiteral("-wal")
              << base + QStringLiteral("-shm");
    }
    names << QStringLiteral("olmu.ini") << QString::fromLatin1(NomFichierVerrou);
    // The paths of the program and of its settings are asked for only once an application object
    // exists.
    if (QCoreApplication::instance()) {
        names << QFileInfo(settingsFilePath()).fileName()
              << QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    }
    QStringList compared;
    for (const QString &n : names)
        if (!n.isEmpty())
            compared << nomCompare(n);
    return compared;
}

// Compares the identity of the files on disk, not the spelling of the paths, so links and
// differences of case do not matter. A path that does not exist gives false, which is why names
// are compared as well.
bool equivalents(const fs::path &a, const fs::path &b)
{
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

bool nomReserveWindows(const QString &fileName)
{
#ifdef Q_OS_WIN
    // Windows reserves these names whatever the extension: "COM1.txt" is reduced to "com1", which
    // has four characters, a known prefix and a final digit, and is refused. "common.txt" gives
    // "common" and passes.
    const QString base = nomCompare(fileName).section(QLatin1Char('.'), 0, 0).trimmed();
    static const QStringList reserved = {QStringLiteral("con"), QStringLiteral("prn"),
                                         QStringLiteral("aux"), QStringLiteral("nul")};
    if (reserved.contains(base))
        return true;
    return base.size() == 4
        && (base.startsWith(QLatin1String("com")) || base.startsWith(QLatin1String("lpt")))
        && base.at(3).isDigit();
#else
    Q_UNUSED(fileName);
    return false;
#endif
}

QString messageFichierProgramme(const QString &target)
{
    return QStringLiteral("Le fichier « %1 » est un fichier d'Olmu (données, réglages ou "
                          "verrou) : il ne peut pas être remplacé. Choisissez un autre nom ou un "
                          "autre dossier.")
        .arg(natif(target));
}

// Writes into the temporary file and remembers any write that failed: the
// writers (PDF, images) do not all report one.
class SortieVerifiee : public QIODevice
{
public:
    explicit SortieVerifiee(const QString &path) : m_file(path) { }

    bool ouvre(QString *why)
    {
        // NewOnly makes the opening fail if the name is already taken, so existing content is
        // never overwritten; FichierSortie::ouvre then draws another name.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            *why = m_file.errorString();
            return false;
        }
        // Unbuffered, so that each write reaches writeData at once and its failure is noted,
        // instead of waiting in a second buffer above that of QFile.
        return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    // Ends the writing; false when any write failed.
    bool termine()
    {
        // Makes repeated calls harmless: fermeTemporaire, valide and abandonne may each end the
        // same file, and later calls return the result already recorded.
        if (!m_file.isOpen())
            return !m_failed;
        // QFile keeps data in memory, so a full disk may show only at the flush or the close; both
        // are checked before the output is accepted.
        if (!m_file.flush())
            echec();
        m_file.close();
        if (m_file.error() != QFileDevice::NoError)
            echec();
        if (isOpen())
            QIODevice::close();
        return !m_failed;
    }
    bool echoue() const { return m_failed; }
    QString raison() const { return m_reason; }

    // Declared random-access, with size and seek passed on to the file, for writers that go back
    // to complete something already written.
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_file.size(); }
    bool seek(qint64 pos) override
    {
        if (!m_file.seek(pos)) {
            echec();
            return false;
        }
        return QIODevice::seek(pos);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        const qint64 n = m_file.write(data, len);
        // A partial write counts as a failure, as does the -1 of an error.
        if (n != len)
            echec();
        return n;
    }

private:
    // Keeps the reason of the first failure, as later ones are often only its consequences. The
    // failed state is never cleared.
    void echec()
    {
        if (!m_failed)
            m_reason = m_file.errorString();
        m_failed = true;
    }

    QFile m_file;
    bool m_failed = false;
    QString m_reason;
};

} // namespace

void protegeDossier(const QString &dir)
{
    // QDir would read an empty path as the current directory and protect that instead.
    if (dir.isEmpty())
        return;
    const QString abs = QDir(dir).absolutePath();
    QMutexLocker lock(&verrou());
    if (!dossiersAjoutes().contains(abs))
        dossiersAjoutes().append(abs);
}

// Returns a copy, so callers go through it without holding the mutex.
QStringList dossiersProteges()
{
    QStringList dirs;
    if (QCoreApplication::instance())
        dirs << QCoreApplication::applicationDirPath();
    QMutexLocker lock(&verrou());
    for (const QString &d : dossiersAjoutes())
        if (!dirs.contains(d))
            dirs << d;
    return dirs;
}

namespace {

// The target with its links resolved (the folder's when the file does not
// exist yet); empty with the reason in `why` when it cannot take an output.
QString resoutCible(const QString &target, Destination destination, QString *why)
{
    auto refus = [why](const QString &message) {
        *why = message;
        return QString();
    };
    if (target.trimmed().isEmpty())
        return refus(QStringLiteral("Aucun nom de fichier n'est indiqué."));
    const QString abs = QFileInfo(target).absoluteFilePath();
    const fs::path p = versChemin(abs);
    std::error_code ec;
    // symlink_status looks at the link itself. A link whose destination is missing therefore
    // counts as present and is refused below, instead of being taken for a free name.
    const fs::file_status lien = fs::symlink_status(p, ec);
    fs::path resolu;
    bool existe = false;
    if (fs::exists(lien)) {
        const fs::file_status st = fs::status(p, ec);
        if (!fs::exists(st))
            return refus(QStringLiteral("« %1 » est un lien vers un fichier qui n'existe pas : "
                                        "il ne peut pas être remplacé.")
                             .arg(natif(abs)));
        if (fs::is_directory(st))
            return refus(QStringLiteral("« %1 » est un dossier : indiquez un nom de fichier.")
                             .arg(natif(abs)));
        if (!fs::is_regular_file(st))
            return refus(QStringLiteral("« %1 » n'est pas un fichier ordinaire (périphérique, "
                                        "tube…) : il ne peut pas être remplacé.")
                             .arg(natif(abs)));
        resolu = fs::canonical(p, ec);
        if (ec)
            return refus(QStringLiteral("Le fichier « %1 » est inaccessible.").arg(natif(abs)));
        existe = true;
    } else {
        // For a new file only the folder can be resolved: if /home/x/lien points to /data, then
        // /home/x/lien/a.pdf becomes /data/a.pdf.
        const fs::path parent = p.parent_path();
        if (!fs::is_directory(parent, ec))
            return refus(QStringLiteral("Impossible d'écrire le fichier « %1 » : le dossier « %2 » "
                                        "n'existe pas.")
                             .arg(natif(abs), natif(depuisChemin(parent))));
        resolu = fs::canonical(parent, ec);
        if (ec)
            return refus(QStringLiteral("Le dossier « %1 » est inaccessible.")
                             .arg(natif(depuisChemin(parent))));
        resolu /= p.filename();
    }
    const QString nom = depuisChemin(resolu.filename());
    if (nomReserveWindows(nom))
        return refus(QStringLiteral("« %1 » est le nom d'un périphérique : choisissez un autre "
                                    "nom.")
                         .arg(natif(abs)));

    const QStringList proteges = nomsProteges();
    const QString sauvegardes = nomCompare(QString::fromLatin1(NomDossierSauvegardes));
    const QString majAncien = nomCompare(QString::fromLatin1(NomDossierMajAncien));
    const fs::path dossier = resolu.parent_path();
    for (const QString &d : dossiersProteges()) {
        const fs::path protege = versChemin(QDir(d).absolutePath());
        // A protected folder that is absent cannot contain the target.
        if (!fs::is_directory(protege, ec))
            continue;
        // One of the program's files, by name (it may not exist yet: a journal).
        // The lock each running olmu-cli holds is one of them too.
        const QString compare = nomCompare(nom);
        // The folder is compared by identity and the name in its reduced form, so "DATAS.abs"
        // reached through a linked folder is still recognised.
        if (equivalents(dossier, protege)
            && (proteges.contains(compare)
                || (compare.startsWith(QLatin1String(PrefixeVerrouCommande))
                    && compare.endsWith(QLatin1String(".lock")))))
            return refus(messageFichierProgramme(abs));
        // Another name of one of them (a hard link).
        if (existe) {
            for (TypeFichier t : {TypeFichier::Principal, TypeFichier::Qualite}) {
                const fs::path f = protege / versChemin(nomFichier(t));
                if (equivalents(f, resolu))
                    return refus(messageFichierProgramme(abs));
            }
        }
        // Inside the backup or update folder, however deep.
        for (fs::path a = dossier; a.has_relative_path(); a = a.parent_path()) {
            // Climbs from the target's folder until it reaches a direct child of the protected
            // one. For /data/Sauvegardes/2020/a.db with /data protected, "2020" is passed over,
            // then "Sauvegardes" has /data as parent and its name decides. The climb ends at the
            // root, which has no relative part.
            if (!equivalents(a.parent_path(), protege))
                continue;
            const QString n = nomCompare(depuisChemin(a.filename()));
            // The backup folder is open to Destination::Sauvegarde alone, while the update folder
            // just below is refused to both destinations.
            if (n == sauvegardes && destination != Destination::Sauvegarde)
                return refus(QStringLiteral("Le dossier « %1 » est réservé aux sauvegardes "
                                            "d'Olmu : choisissez un autre dossier.")
                                 .arg(natif(depuisChemin(a))));
            if (n == majAncien)
                return refus(QStringLiteral("Le dossier « %1 » est réservé aux mises à jour "
                                            "d'Olmu : choisissez un autre dossier.")
                                 .arg(natif(depuisChemin(a))));
        }
    }
    // The program itself and its settings file, wherever they lie.
    if (QCoreApplication::instance()) {
        // The identity test also catches another name of the same file; the test by folder and
        // name covers a settings file not written yet.
        for (const QString &f :
             {QCoreApplication::applicationFilePath(), settingsFilePath()}) {
            const fs::path q = versChemin(QFileInfo(f).absoluteFilePath());
            if (equivalents(q, resolu)
                || (equivalents(q.parent_path(), dossier)
                    && nomCompare(depuisChemin(q.filename())) == nomCompare(nom)))
                return refus(messageFichierProgramme(abs));
        }
    }
    return depuisChemin(resolu);
}

} // namespace

// Creates nothing, and its answer holds only for the moment of the call; ouvre and valide
// therefore do the check again.
QString refusSortie(const QString &target, Destination destination)
{
    QString why;
    resoutCible(target, destination, &why);
    return why;
}

struct FichierSortie::Private
{
    // The path as the caller gave it, kept so that valide can resolve it afresh.
    QString target;
    Destination destination;
    // The resolved path found by ouvre; empty before that, or when the target was refused.
    QString cible;
    // Path of the temporary file this object must remove; empty when there is none.
    QString temporaire;
    // Stays allocated after the file is closed, because valide still needs its result and reason.
    std::unique_ptr<SortieVerifiee> device;
};

FichierSortie::FichierSortie(const QString &target, Destination destination)
    : d(std::make_unique<Private>())
{
    d->target = target;
    d->destination = destination;
}

// Has nothing to remove after a successful valide, which clears the temporary path.
FichierSortie::~FichierSortie()
{
    abandonne();
}

bool FichierSortie::ouvre(QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Allows a second call on the same object: the earlier temporary file is dropped first.
    abandonne();
    QString why;
    d->cible = resoutCible(d->target, d->destination, &why);
    if (d->cible.isEmpty())
        return fail(why);
    // The temporary file lies in the folder of the resolved target, hence normally on the same
    // file system, which a rename requires.
    const QDir dir = QFileInfo(d->cible).absoluteDir();
    // A new file of its own, never one that was there (nor a link put in its
    // place): plain characters, since some writers take 8-bit names.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // The 64-bit number is written as 16 hexadecimal digits padded with zeros: 255 gives
        // ".olmu-00000000000000ff.tmp".
        const QString name = dir.filePath(
            QStringLiteral(".olmu-%1.tmp")
                .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        auto device = std::make_unique<SortieVerifiee>(name);
        if (device->ouvre(&why)) {
            d->temporaire = name;
            d->device = std::move(device);
            if (d->destination == Destination::Sauvegarde)
                reserveAuProprietaire(name);
            return true;
        }
        // Another name is tried only when this one was taken; other errors, such as a folder
        // without write access, would recur and end the loop. isSymLink is needed because exists()
        // follows links and gives false for a broken one.
        if (QFileInfo::exists(name) || QFileInfo(name).isSymLink())
            continue;
        break;
    }
    return fail(QStringLiteral("Impossible d'écrire le fichier « %1 » : %2")
                    .arg(natif(d->cible), why));
}

// Null before a successful ouvre. The object remains the owner: the pointer is no longer valid
// after abandonne, a successful valide or a new ouvre.
QIODevice *FichierSortie::appareil() const
{
    return d->device.get();
}

QString FichierSortie::temporaire() const
{
    return d->temporaire;
}

// What is written by name afterwards is not seen by SortieVerifiee: the caller must pass that
// writer's result to valide as ecritureReussie.
void FichierSortie::fermeTemporaire()
{
    if (d->device)
        d->device->termine();
}

QString FichierSortie::cible() const
{
    return d->cible;
}

bool FichierSortie::valide(QString *error, bool ecritureReussie)
{
    // The message is complete before abandonne runs, which matters because abandonne destroys the
    // device that supplies the detail.
    auto fail = [&](const QString &why) {
        abandonne();
        if (error)
            *error = why;
        return false;
    };
    if (!d->device || d->temporaire.isEmpty())
        return fail(QStringLiteral("Le fichier « %1 » n'a pas été ouvert.").arg(natif(d->target)));
    const bool ecrit = d->device->termine();
    // Handled apart from fail so that a message the writer already put in error is kept; the
    // general one is used only when error is empty.
    if (!ecritureReussie) {
        abandonne();
        if (error && error->isEmpty())
            *error = QStringLiteral("Le fichier « %1 » n'a pas pu être écrit.").arg(natif(d->cible));
        return false;
    }
    if (!ecrit)
        return fail(QStringLiteral("Le fichier « %1 » n'a pas pu être écrit (disque plein ou "
                                   "support retiré ?) : il n'a pas été créé ni modifié.\n"
                                   "Détail : %2")
                        .arg(natif(d->cible), d->device->raison()));
    // The target may have changed since it was checked.
    QString why;
    const QString cible = resoutCible(d->target, d->destination, &why);
    if (cible.isEmpty())
        return fail(why);
    // A rename brings the permissions of the temporary file with it, so those of the replaced file
    // are copied first. A backup keeps the ones it received in ouvre.
    if (QFileInfo::exists(cible) && d->destination == Destination::Utilisateur)
        QFile::setPermissions(d->temporaire, QFile::permissions(cible));
    std::error_code ec;
    fs::rename(versChemin(d->temporaire), versChemin(cible), ec);
    if (ec)
        return fail(QStringLiteral("Le fichier « %1 » ne peut pas être remplacé : il est peut-être "
                                   "ouvert dans une autre application.")
                        .arg(natif(cible)));
    // The temporary name no longer exists after the rename; forgetting it keeps the destructor
    // from trying to remove it.
    d->device.reset();
    d->temporaire.clear();
    return true;
}

// Closes before removing, as Windows does not delete a file that is still open. Calling it again,
// or before ouvre, does nothing.
void FichierSortie::abandonne()
{
    if (d->device) {
        d->device->termine();
        d->device.reset();
    }
    if (!d->temporaire.isEmpty()) {
        QFile::remove(d->temporaire);
        d->temporaire.clear();
    }
}

} // namespace olmu::storage
