// Program start: one copy per user and program folder, the data module on
// the program's folder, the main window, the message loop.
#include "Version.h"
#include "app/MainWindow.h"
#include "app/ScreenKeys.h"
#include "app/SingleInstance.h"
#include "report/IniSettingsStore.h"
#include "report/ReportRender.h"
#include "storage/Datas_dmd.h"

#include <QApplication>
#include <QLocale>
#include <QStyleFactory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Olmu"));
    QApplication::setApplicationVersion(QStringLiteral(OLMU_FILE_VERSION));
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // A copy already runs: bring it to the front and end, opening nothing.
    olmu::SingleInstance instance(QCoreApplication::applicationDirPath());
    if (!instance.isPrimary()) {
        instance.activateRunning();
        return 0;
    }

    // Printed texts and the preview's preferences live in the settings file.
    olmu::report::installSettingsStore(std::make_unique<olmu::IniSettingsStore>());
    olmu::report::ensureReportFonts();

    olmu::TdmdDatas dm;
    dm.setDataDir(QCoreApplication::applicationDirPath());

    // The clipboard receives the path of each file opened; on a missing
    // file the message has been shown and the program ends here.
    std::unique_ptr<olmu::TfrmMain> frmMain = olmu::TfrmMain::create(&dm);
    if (!frmMain)
        return 1;
    QObject::connect(&instance, &olmu::SingleInstance::activationRequested, frmMain.get(),
                     &olmu::TfrmMain::activeFenetre);

    olmu::ScreenKeys::install();
    frmMain->show();
    return app.exec();
}
