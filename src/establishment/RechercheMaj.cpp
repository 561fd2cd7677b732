/*
 * Looks for a new version at program start and carries a chosen restart over to the end of the
 * program. configurationMiseAJour() gathers the settings that both the start-up check and the
 * window use. A restart is noted in one static record, filled by prevoitRelance() and emptied by
 * relanceEnAttente(), so that it outlives the window that asked for it.
 */
#include "establishment/RechercheMaj.h"
#include "Version.h"

#include "common/Prompts.h"
#include "net/NetworkSettings.h"
#include "net/Update.h"
#include "storage/DossierDonnees.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>

namespace olmu {

MiseAJourConfig configurationMiseAJour(const QString &settingsFile)
{
    const net::NetworkSettings settings = net::NetworkSettings::load(settingsFile);
    MiseAJourConfig c;
    c.controlUrl = settings.controlFileUrl();
    c.publicKey = net::builtInPublicKey();
    c.programDir = QCoreApplication::applicationDirPath();
    c.programFile = QCoreApplication::applicationFilePath();
    c.currentVersion = QString::fromLatin1(OLMU_FILE_VERSION);
    c.caFile = settings.caFile;
    c.memoryFile = settingsFile;
    c.systemInstall = storage::installationSysteme(c.programDir);
    return c;
}

QString questionNouvelleVersion()
{
    return QStringLiteral(
        "Une nouvelle version du programme Olmu est disponible, voulez-vous la télécharger ?");
}

void RechercheMajAuDemarrageUi(QWidget *parent, const MiseAJourConfig &config, int timeoutMs)
{
    QString url = config.controlUrl;
    const MiseAJourMemoire memoire = MiseAJourMemoire::load(config.memoryFile);
    if (!memoire.address.isEmpty() && net::checkWebAddress(memoire.address).isEmpty()
        && (memoire.address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
            || !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)))
        url = memoire.address;
    net::Transfer transfer;
    transfer.setCaFile(config.caFile);
    // Runs on the caller's thread, which waits for the answer for as long as timeoutMs allows.
    const net::UpdateCheck check = net::checkForUpdate(transfer, url, config.publicKey,
                                                       config.currentVersion, timeoutMs);
    // Up to date, not found, unreachable and refused all end here without a message.
    if (check.state != net::UpdateCheck::Newer)
        return;
    // Installed by the system: it says so, and the system updates.
    if (config.systemInstall) {
        prompts().information(parent, storage::messageMiseAJourSysteme(check.control.version),
                              QStringLiteral("Olmu"));
        return;
    }
    if (!prompts().question(parent, questionNouvelleVersion()))
        return;
    // The window is given the settings, not this result: once shown it makes its own check, with
    // its longer time limit.
    TfrmMiseAJour window(config, parent);
    QObject::connect(&window, &TfrmMiseAJour::relaunchRequested, &window,
                     [dir = config.programDir](const QString &file) {
                         relanceApresMiseAJour(file, dir);
                     });
    window.exec();
}

void confirmeMiseAJour(const QString &programDir, const QString &runningVersion)
{
    net::UpdateInstaller(programDir).confirmStarted(runningVersion);
}

namespace {
struct Relance
{
    QString programFile;
    QString programDir;
};
// A static inside the function is built on first use and kept until the program ends.
Relance &relance()
{
    static Relance r;
    return r;
}
} // namespace

void prevoitRelance(const QString &programFile, const QString &programDir)
{
    relance() = {programFile, programDir};
}

void relanceApresMiseAJour(const QString &programFile, const QString &programDir)
{
    // Noted before the windows close, so relancePrevue() is already true while they handle their
    // closing.
    prevoitRelance(programFile, programDir);
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

bool relancePrevue()
{
    return !relance().programFile.isEmpty();
}

bool relanceEnAttente()
{
    const Relance r = relance();
    // Emptied before the start is tried, so a second call starts nothing. With nothing noted the
    // result is true: there was no failure.
    relance() = {};
    if (r.programFile.isEmpty())
        return true;
    // Started detached, the new program goes on after this one has ended, with the program's
    // folder as its working folder.
    if (QProcess::startDetached(r.programFile, {}, r.programDir))
        return true;
    QString error;
    net::UpdateInstaller(r.programDir).restorePrevious(&error);
    return false;
}

} // namespace olmu
