// Every window works on a 1024 × 640 screen: the main window, on each of its
// tabs and inner tabs, and each dialog fit in that size without a widget cut
// off (a widget standing outside its parent is cut on the screen; content
// taller than the room sits in a scroll area).
#include "app/MainWindow.h"
#include "common/ChartEditor.h"
#include "common/Prompts.h"
#include "common/ReportPreview.h"
#include "costing/CostComputation.h"
#include "costing/EtatResultats.h"
#include "costing/GraphiqueResultat_frm.h"
#include "establishment/MiseAJour_frm.h"
#include "register/ImportNcWindow.h"
#include "register/SaisieEtape_frm.h"
#include "register/SaisieNc_frm.h"
#include "register/SuiviTauxDialog.h"
#include "storage/Datas_dmd.h"
#include "support/FindChild.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "support/WindowChecks.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QChart>
#include <QFile>
#include <QPieSeries>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace olmu;

namespace {

// The small screen the program must work on, and the room a window
// manager's title bar takes on it.
const QSize Screen(1024, 640);
constexpr int TitleBar = 32;

// The smallest size `window` accepts fits the screen with a title bar.
QStringList minimumFits(const QWidget *window)
{
    const QSize minimum = window->minimumSizeHint().expandedTo(window->minimumSize());
    if (minimum.width() <= Screen.width() && minimum.height() + TitleBar <= Screen.height())
        return {};
    return {QStringLiteral("minimum %1×%2").arg(minimum.width()).arg(minimum.height())};
}

// Shown widgets of `window` that stand outside their parent. Scrolled
// content (the children of a scroll area's viewport) may be larger.
QStringList cutWidgets(const QWidget *window)
{
    QStringList cut;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (const QWidget *w : widgets) {
        // A widget of no size shows nothing (the corner of a grid without row headers).
        if (w->isWindow() || !w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0)
            continue;
        const QWidget *parent = w->parentWidget();
        const auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
        if (area && area->viewport() == parent)
            continue;
        if (!parent->rect().adjusted(-1, -1, 1, 1).contains(w->geometry()))
            cut << test::widgetPath(w);
    }
    return cut;
}

// Where `window`'s frame (a title bar) will stand once shown, when it
// stands outside the screen.
QStringList frameOutside(const QWidget *window)
{
    const QRect framed(window->pos(), window->size() + QSize(0, TitleBar));
    if (QRect(QPoint(0, 0), Screen).contains(framed))
        return {};
    return {QStringLiteral("frame at %1,%2 %3×%4")
                .arg(framed.x())
                .arg(framed.y())
                .arg(framed.width())
                .arg(framed.height())};
}

// Shows `window` at the screen's size at most and lists what is cut.
QStringList fitAtScreenSize(QWidget *window)
{
    window->resize(window->size().boundedTo(Screen));
    if (!window->isVisible())
        window->show();
    QTest::qWait(20);
    QStringList problems;
    if (window->width() > Screen.width() || window->height() > Screen.height())
        problems << QStringLiteral("window %1×%2").arg(window->width()).arg(window->height());
    return problems + cutWidgets(window);
}

} // namespace

class TestScreenFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(QGuiApplication::primaryScreen());
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), Screen);
    }

    void init()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(test::copyDeliveredFiles(m_dir.path()));
    }

    void mainWindowFitsOnEveryTab()
    {
        ScriptedPromptsGuard prompts;
        TdmdDatas dm;
        dm.setDataDir(m_dir.path());
        auto w = TfrmMain::create(&dm, m_dir.filePath(QStringLiteral("olmu.ini")));
        QVERIFY(w);
        // At first start it opens whole, its frame within the screen.
        QCOMPARE(frameOutside(w.get()), QStringList());
        w->resize(Screen);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QStringList problems;
        const auto check = [&](const QString &path) {
            const QStringList cut = fitAtScreenSize(w.get());
            for (const QString &c : cut)
                problems << path + QStringLiteral(": ") + c;
            test::saveScreenshot(w.get(), qEnvironmentVariable("OLMU_SCREENSHOT_DIR"),
                                 QStringLiteral("fit") + QString(path).replace(" > ", "-").remove('/'));
        };
        test::eachTab(w.get(), w.get(), QString(), check);
        // The administrator's pages too: "Paramètres" opened with the code.
        w->pgcMain()->setCurrentIndex(0);
        w->pgcPresentation()->setCurrentWidget(
            test::child<QWidget>(w.get(), "tsParametres"));
        prompts->inputAnswers = {QStringLiteral("K4TR9VZ")};
        QTest::mouseClick(test::child<QAbstractButton>(w.get(), "btnAfficherParametres"),
                          Qt::LeftButton);
        auto *parametres = test::child<QTabWidget>(w.get(), "pgcParametres");
        QVERIFY(parametres->isVisible());
        test::eachTab(w.get(), parametres->parentWidget(), QStringLiteral(" > Paramètres"), check);
        // The smallest size the window accepts, whatever tab it shows.
        problems << minimumFits(w.get());
        for (const QString &p : problems)
            qWarning("%s", qPrintable(p));
        QCOMPARE(problems, QStringList());
    }

    // The calculation list and the editor share the height through a
    // splitter; the list's height set by the user comes back next time.
    void calculationListHeightRemembered()
    {
        ScriptedPromptsGuard prompts;
        int moved = 0;
        for (int round = 0; round < 2; ++round) {
            TdmdDatas dm;
            dm.setDataDir(m_dir.path());
            auto w = TfrmMain::create(&dm, m_dir.filePath(QStringLiteral("olmu.ini")));
            QVERIFY(w);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            w->pgcMain()->setCurrentIndex(1);
            auto *splitter = test::child<QSplitter>(w.get(), "splCalcul");
            QTRY_VERIFY(splitter->isVisible());
            if (round == 1) {
                QCOMPARE(splitter->sizes().value(0), moved);
                break;
            }
            // Dragged down by 60 pixels.
            QSplitterHandle *handle = splitter->handle(1);
            const QPoint at = handle->rect().center();
            const int before = splitter->sizes().value(0);
            QMouseEvent press(QEvent::MouseButtonPress, at, handle->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(handle, &press);
            const QPoint to = at + QPoint(0, 60);
            QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(handle, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, to, handle->mapToGlobal(to),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(handle, &release);
            moved = splitter->sizes().value(0);
            QCOMPARE(moved, before + 60);
        }
    }

    void dialogFits_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("non-conformity entry") << "TfrmSaisieNc";
        QTest::newRow("step entry") << "TfrmSaisieEtape";
        QTest::newRow("result charts") << "TfrmGraphiqueResultat";
        QTest::newRow("chart editor") << "ChartEditor";
        QTest::newRow("report preview") << "ReportPreview";
        QTest::newRow("program update") << "TfrmMiseAJour";
        QTest::newRow("rate follow-up") << "SuiviTauxDialog";
        QTest::newRow("register import") << "FenetreImportNc";
    }

    void dialogFits()
    {
        QFETCH(QString, dialog);
        ScriptedPromptsGuard prompts;
        auto dm = test::openDeliveredCopy(m_dir.path());
        QVERIFY(dm);
        const auto resultats = CalculeResultats(dm->dbMain(), 2);
        QVERIFY(resultats);
        std::unique_ptr<QWidget> window;
        QChart chart;
        auto *series = new QPieSeries(&chart);
        series->append(QStringLiteral("Matériel"), 40);
        series->append(QStringLiteral("Personnel"), 60);
        chart.addSeries(series);
        if (dialog == QLatin1String("TfrmSaisieNc"))
            window = std::make_unique<TfrmSaisieNc>(dm.get());
        else if (dialog == QLatin1String("TfrmSaisieEtape"))
            window = std::make_unique<TfrmSaisieEtape>(dm.get());
        else if (dialog == QLatin1String("TfrmGraphiqueResultat"))
            window = std::make_unique<TfrmGraphiqueResultat>(*resultats);
        else if (dialog == QLatin1String("ChartEditor"))
            window = std::make_unique<ChartEditor>(&chart, series);
        else if (dialog == QLatin1String("ReportPreview"))
            window = std::make_unique<ReportPreview>(etatResultats(
                donneesResultats(dm->dbMain(), *resultats), QDate(2026, 1, 5), QString()));
        else if (dialog == QLatin1String("SuiviTauxDialog"))
            window = std::make_unique<SuiviTauxDialog>(dm.get());
        else if (dialog == QLatin1String("FenetreImportNc"))
            window = std::make_unique<FenetreImportNc>(dm.get());
        else if (dialog == QLatin1String("TfrmMiseAJour"))
            window = std::make_unique<TfrmMiseAJour>(MiseAJourConfig {});
        QVERIFY(window);
        QCOMPARE(minimumFits(window.get()), QStringList());
        QCOMPARE(frameOutside(window.get()), QStringList());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // As the program opens it on that screen: no larger than the screen.
        QVERIFY2(window->width() <= Screen.width() && window->height() <= Screen.height(),
                 qPrintable(QStringLiteral("%1×%2").arg(window->width()).arg(window->height())));
        const QStringList problems = fitAtScreenSize(window.get());
        test::saveScreenshot(window.get(), qEnvironmentVariable("OLMU_SCREENSHOT_DIR"),
                             QStringLiteral("fit-") + dialog);
        QCOMPARE(problems, QStringList());
    }

private:
    QTemporaryDir m_dir;
};

// The tests run on one screen of 1024 × 640, without window frames.
int main(int argc, char **argv)
{
    QTemporaryDir config;
    if (!config.isValid())
        return 2;
    const QString path = config.filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(QStringLiteral(R"({"windowFrameMargins": false, "screens": [{"name": "Petit", )"
                              R"("x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96, )"
                              R"("logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(Screen.width())
                   .arg(Screen.height())
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    TestScreenFit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screen_fit.moc"
