// Program start: --version and --help answered without a window; the data
// folder chosen (storage/DossierDonnees.h); one copy per user and data
// folder; the data module on that folder, the main window, the message loop.
#include "Version.h"
#include "app/Demarrage.h"
#include "app/MainWindow.h"
#include "app/ScreenKeys.h"
#include "app/SingleInstance.h"
#include "app/VerificationDemarrage.h"
#include "common/Prompts.h"
#include "report/IniSettingsStore.h"
#include "report/ReportRender.h"
#include "establishment/RechercheMaj.h"
#include "storage/Datas_dmd.h"
#include "storage/DossierDonnees.h"
#include "storage/Sauvegardes.h"
#include "storage/Settings.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QStyleFactory>

int main(int argc, char **argv)
{
    // --version and --help: printed before any display, lock or file.
    if (const int answered = olmu::repondSansFenetre(argc, argv); answered >= 0)
        return answered;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Olmu"));
    QApplication::setApplicationVersion(QStringLiteral(OLMU_FILE_VERSION));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Qt's own dialogs and menus in French.
    olmu::installeTraductionsQt(app);

    // The data folder: --data, OLMU_DATA, the program's folder, the user's
    // (created from the delivered files at the first start).
    QString dataOption;
    QString why;
    if (!olmu::lisOptionDonnees(QCoreApplication::arguments(), &dataOption, &why)) {
        olmu::prompts().information(nullptr, why, QStringLiteral("Olmu"));
        return olmu::SortieLigneCommande;
    }
    if (!olmu::storage::etablitDossierDonnees(dataOption, QCoreApplication::applicationDirPath(),
                                              nullptr, &why)) {
        olmu::prompts().information(nullptr, why, QStringLiteral("Olmu"));
        return olmu::SortieEchec;
    }
    const QString dataDir = olmu::storage::dossierDonneesCourant();

    // A copy already runs: bring it to the front and end, opening nothing.
    auto instance = std::make_unique<olmu::SingleInstance>(dataDir);
    if (!instance->isPrimary()) {
        if (!instance->activateRunning())
            olmu::prompts().information(
                nullptr,
                QStringLiteral("Olmu est déjà ouvert sur le dossier « %1 », par un autre "
                               "utilisateur ou une autre session.")
                    .arg(QDir::toNativeSeparators(dataDir)),
                QStringLiteral("Olmu"));
        return 0;
    }

    // Printed texts and the preview's preferences live in the settings file.
    olmu::report::installSettingsStore(std::make_unique<olmu::IniSettingsStore>());
    olmu::report::ensureReportFonts();
    // An update installed earlier: this version has started, the former
    // files can go. Then the update check of a start, when asked for (it
    // gives up after 3 seconds); "Relancer" there ends this start.
    const QString programDir = QCoreApplication::applicationDirPath();
    olmu::confirmeMiseAJour(programDir, QStringLiteral(OLMU_FILE_VERSION));
    olmu::migreMemoireMiseAJour(olmu::settingsFilePath());
    olmu::LitConfiguration();
    if (olmu::RechercheMajAuDemarrage) {
        olmu::RechercheMajAuDemarrageUi(nullptr,
                                        olmu::configurationMiseAJour(olmu::settingsFilePath()));
        if (olmu::relancePrevue()) {
            instance.reset();
            return olmu::relanceEnAttente() ? 0 : 1;
        }
    }

    olmu::TdmdDatas dm;
    dm.setDataDir(dataDir);
    // The data on a PostgreSQL server ([Base] of the settings file): its
    // password from the keychain, OLMU_PG_PASSWORD, or asked here.
    const olmu::pg::Parametres serveur = olmu::pg::litParametres(olmu::settingsFilePath(), &why);
    if (!why.isEmpty()) {
        olmu::prompts().information(nullptr, why, QStringLiteral("Olmu"));
        return olmu::SortieEchec;
    }
    if (serveur.postgres) {
        bool annule = false;
        const QString motDePasse = olmu::pg::motDePasse(
            serveur,
            [](const QString &invite, bool *ok) {
                return olmu::prompts().input(nullptr, QStringLiteral("Olmu"), invite, {}, true, ok);
            },
            &annule);
        if (annule)
            return olmu::SortieEchec;
        dm.setServeur(serveur, motDePasse);
    }
    // Copies that a killed backup or restore left unfinished are removed.
    olmu::storage::nettoieCopiesInachevees(dm.dataDir());
    // The previous run did not end cleanly: the files are checked before
    // they are opened; a damaged one is refused and its backup offered.
    if (instance->precedenteInterrompue() && olmu::verifieApresInterruption(dm.dataDir()))
        dm.setVerificationAOuverture(true);

    // The clipboard receives the path of each file opened; on a missing
    // file the message has been shown and the program ends here.
    std::unique_ptr<olmu::TfrmMain> frmMain = olmu::TfrmMain::create(&dm);
    if (!frmMain)
        return 1;
    QObject::connect(instance.get(), &olmu::SingleInstance::activationRequested, frmMain.get(),
                     &olmu::TfrmMain::activeFenetre);

    olmu::ScreenKeys::install();
    frmMain->show();
    // Once the window shows, both files are checked on a thread of their
    // own; the first start of each day then keeps a copy of each sound file
    // (not of files opened read-only: the start has said they cannot be
    // written).
    frmMain->lanceVerification(!dm.lectureSeule());
    const int rc = app.exec();
    // "Relancer" after an update: the new program starts once this one has
    // let go of its window, its files and its single-instance guard.
    if (olmu::relancePrevue()) {
        frmMain.reset();
        dm.closeAll();
        instance.reset();
        return olmu::relanceEnAttente() ? rc : 1;
    }
    return rc;
}
