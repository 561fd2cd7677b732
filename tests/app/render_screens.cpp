// Renders the main window, each of its tabs and its notices to PNG files, to
// look at them: olmu_screens <folder> [width height]
#include "app/ApplicationPage.h"
#include "app/MainWindow.h"
#include "app/ScreenKeys.h"
#include "common/Prompts.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace olmu;

// Takes one main window through a fixed sequence of pictures: its tabs, the shading, the notice
// and the smallest size, with the application page shown apart as a window of its own. The exit
// code is 2 when the data files cannot be copied, 3 when the window cannot be created and 0 at the
// end of the sequence.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Set before any window is built, because a QLocale takes the default in force when it is
    // constructed.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const QStringList args = app.arguments();
    const QString out = args.value(1, QStringLiteral("/tmp/olmu-screens"));
    // Each missing argument takes its own default: a width of 900 given alone makes 900 x 760. A
    // text that is not a number makes 0.
    const QSize size(args.value(2, QStringLiteral("1100")).toInt(),
                     args.value(3, QStringLiteral("760")).toInt());
    QDir().mkpath(out);

    ScriptedPromptsGuard prompts;
    // The window works on a copy in a temporary folder. Locals are destroyed in reverse order, so
    // the window goes first, then the data module, then the folder they use.
    QTemporaryDir dir;
    if (!test::copyDeliveredFiles(dir.path()))
        return 2;
    TdmdDatas dm;
    dm.setDataDir(dir.path());
    auto w = TfrmMain::create(&dm, dir.filePath(QStringLiteral("olmu.ini")));
    if (!w)
        return 3;
    w->resize(size);
    w->show();
    QTest::qWaitForWindowExposed(w.get());

    // The wait runs the event loop for 50 ms, so that the layout and painting a tab change posts
    // are done before the picture is taken.
    auto save = [&](const QString &name) {
        QTest::qWait(50);
        test::saveScreenshot(w.get(), out, name);
    };
    for (int i = 0; i < w->pgcPresentation()->count(); ++i) {
        w->pgcMain()->setCurrentIndex(0);
        w->pgcPresentation()->setCurrentIndex(i);
        save(QStringLiteral("presentation-%1").arg(i));
    }
    // Starts at 1, since main tab 0 holds the inner tabs already pictured by the loop above.
    for (int i = 1; i < w->pgcMain()->count(); ++i) {
        w->pgcMain()->setCurrentIndex(i);
        save(QStringLiteral("main-%1").arg(i));
    }
    w->pgcMain()->setCurrentIndex(0);
    w->pgcPresentation()->setCurrentIndex(0);

    // The shading with a dialog over the window, as the screen shows it.
    QDialog dialog(w.get());
    dialog.setWindowTitle(QStringLiteral("Dialogue"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Une fenêtre modale est ouverte."), &dialog));
    dialog.resize(360, 160);
    // exec() below does not return while the dialog is open, so the picture is taken from a timer
    // started beforehand. accept() at its end is what lets main go on.
    QTimer::singleShot(200, &dialog, [&] {
        // The window system composes the windows; draw what it shows.
        QPixmap shot = w->grab();
        QPainter painter(&shot);
        QColor grey(Qt::gray);
        grey.setAlpha(90);
        painter.fillRect(shot.rect(), grey);
        const QPixmap over = dialog.grab();
        // Centred: a shot 1100 wide and a dialog 360 wide put the dialog at x = 370.
        painter.drawPixmap((shot.width() - over.width()) / 2, (shot.height() - over.height()) / 2,
                           over);
        painter.end();
        shot.save(QDir(out).filePath("shaded.png"));
        dialog.accept();
    });
    dialog.exec();

    // The screen-copy notice.
    ScreenKeys::install();
    ScreenKeys::instance()->copieEcran();
    QTest::qWait(100);
    if (TDesktopAlert *alert = ScreenKeys::instance()->lastAlert())
        test::saveScreenshot(alert, out, QStringLiteral("alert"));

    // "Paramètres" > "Application" (behind the administrator gate).
    ApplicationPage page;
    page.resize(1050, 520);
    page.show();
    QTest::qWait(50);
    test::saveScreenshot(&page, out, QStringLiteral("application"));
    page.hide();

    // The smallest size the window accepts.
    w->resize(w->minimumSizeHint().expandedTo(w->minimumSize()));
    QTest::qWait(50);
    test::saveScreenshot(w.get(), out, QStringLiteral("minimum"));
    return 0;
}
