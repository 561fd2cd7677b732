/*
 * Connects the window's buttons and identification page to the registration, upload and update
 * classes, which all work from the settings path given by fichierReglages().
 */
#include "app/RemoteServices.h"

#include "app/MainWindow.h"
#include "storage/Settings.h"
#include "establishment/EnregistrementUi.h"
#include "establishment/EnvoiBaseUi.h"
#include "establishment/IdentificationPage.h"
#include "establishment/MiseAJour_frm.h"
#include "establishment/RechercheMaj.h"

#include <QToolButton>

namespace olmu {

QString fichierReglages(const TfrmMain *window)
{
    return window->settingsFile().isEmpty() ? settingsFilePath() : window->settingsFile();
}

void brancheServicesDistants(TfrmMain *window)
{
    const QString settings = fichierReglages(window);
    // Without an identification page only the registration is skipped.
    if (window->identificationPage())
        new EnregistrementUi(window->datas(), window->identificationPage(), settings);
    new EnvoiBaseUi(window->datas(), window->btnEnvoi(), window->prbProgression(), window,
                    settings);
    QToolButton *maj = window->btnMiseAJour();
    maj->setEnabled(true);
    // The path is fixed at connection time, while the configuration is built anew at each click.
    QObject::connect(maj, &QToolButton::clicked, window, [window, settings] {
        const MiseAJourConfig config = configurationMiseAJour(settings);
        TfrmMiseAJour dialog(config, window);
        // The folder is copied into the handler, which lives as long as the dialog on the stack.
        QObject::connect(&dialog, &TfrmMiseAJour::relaunchRequested, &dialog,
                         [dir = config.programDir](const QString &file) {
                             relanceApresMiseAJour(file, dir);
                         });
        dialog.exec();
    });
}

bool rechercheMajDemarrage(TfrmMain *window)
{
    const MiseAJourConfig config = configurationMiseAJour(fichierReglages(window));
    RechercheMajAuDemarrageUi(window, config);
    // True lets the start go on; a planned relaunch gives false.
    return !relancePrevue();
}

} // namespace olmu
