// The report preview and the chart window, driven through their widgets.
#include "common/ChartEditor.h"
#include "common/Prompts.h"
#include "common/ReportPreview.h"
#include "costing/GraphiqueResultat_frm.h"
#include "costing/GraphiquesResultat.h"
#include "report/ModalTitle.h"
#include "report/ReportRender.h"
#include "report/ReportSettings.h"
#include "storage/FichierSortie.h"
#include "support/FindChild.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QScreen>
#include <QtTest>

using namespace olmu;
using olmu::test::child;

namespace {

// Builds a report of numbered rows of height 7, so the row count decides the page count: 5 rows
// fit on one page, while 100 rows are 700 high and need several. The text "ligne N" is what the
// search test looks for.
report::Document document(int rows)
{
    report::Layout layout;
    report::Band header(10, report::Band::Kind::PageHeader);
    header.cell(0, 0, 190, 8, QStringLiteral("Page [Page#]/[TotalPages#]")).frame().center();
    layout.setPageHeader(header);
    for (int i = 0; i < rows; ++i) {
        report::Band b(7);
        b.cell(0, 0, 60, 7, QStringLiteral("ligne %1").arg(i)).frame();
        layout.add(b);
    }
    return layout.finish(QStringLiteral("Essai"), QStringLiteral("essai"),
                         {report::Table {QString(), {QStringLiteral("A")}, {{QStringLiteral("x")}}}});
}

// Sample costs shared by the chart tests. The staff rows, 3000 and 2000, add up to the staff
// component of 5000, so their shares are 60 and 40 %. No rows are given for the associated
// equipment, whose pie must then be empty.
ResultatsCout resultats()
{
    ResultatsCout r;
    // 1234.5 and 1234.49 lie on either side of the rounding limit. The exact sum is 10,068.99,
    // while the rounded slices add up to 10,069.
    r.composantes = {1000, 1234.5, 1234.49, 200, 5000, 800, 600};
    double total = 0;
    for (double v : r.composantes)
        total += v;
    r.total = total;
    r.materielProduction = {{QLatin1Char('I'), QStringLiteral("Isolateur"), 1, 1234.5, 0.1, 0}};
    r.personnel = {{1, QStringLiteral("Pharmacien"), 1, 3000, QStringLiteral("50")},
                   {2, QStringLiteral("Préparateur"), 2, 2000, QStringLiteral("100 - 100")}};
    return r;
}

} // namespace

// Each test builds its own windows, but the settings store installed in initTestCase serves the
// whole run. A zoom or size saved by one preview can therefore greet the next, and a test that
// depends on a starting value has to set it.
class TstReportWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        report::ensureReportFonts();
        // Installed before the first window is built, as a preview takes its size and zoom from
        // the stored settings when it is constructed.
        report::installSettingsStore(std::make_unique<report::MemorySettingsStore>());
    }

    // Pictures of both windows, written only when OLMU_SCREENSHOT_DIR is set.
    void screenshots()
    {
        const QString out = test::screenshotDir();
        if (out.isEmpty())
            QSKIP("OLMU_SCREENSHOT_DIR is not set");
        ReportPreview preview(document(100));
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QVERIFY(test::saveScreenshot(&preview, out, QStringLiteral("apercu")));
        TfrmGraphiqueResultat frm(resultats());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        // Tab 0 is the distribution with its seven slices, tab 4 the staff pie with two.
        for (int i : {0, 4}) {
            child<QTabWidget>(&frm, "pgcGraphiques")->setCurrentIndex(i);
            // Lets the event loop run, so that the newly chosen tab is laid out and painted before
            // its picture is taken.
            QTest::qWait(50);
            QVERIFY(test::saveScreenshot(&frm, out, QStringLiteral("graphique-%1").arg(i)));
        }
        child<QTabWidget>(&frm, "pgcGraphiques")->setCurrentIndex(0);
        // Chart 4 is exported while tab 0 is showing: the export goes by the index it is given,
        // not by the current tab.
        QVERIFY(frm.exporteGraphique(4, QDir(out).filePath(QStringLiteral("export-4.pdf"))));
        QVERIFY(frm.exporteGraphique(4, QDir(out).filePath(QStringLiteral("export-4.png"))));
        QVERIFY(frm.exporteGraphique(0, QDir(out).filePath(QStringLiteral("export-0.svg"))));
        // The editor has frm as its parent but lives on the stack. Being declared later it is
        // destroyed first, so frm does not delete it a second time.
        ChartEditor editor(frm.chart(0), frm.series(0), &frm);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QVERIFY(test::saveScreenshot(&editor, out, QStringLiteral("editeur")));
    }

    void previewNavigatesItsPages()
    {
        ReportPreview preview(document(100));
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        const int pages = preview.document().pageCount();
        // Three pages are the least that tell the steps apart; with two, the next page would
        // already be the last.
        QVERIFY(pages >= 3);
        QCOMPARE(child<QLabel>(&preview, "labPage")->text(),
                 QStringLiteral("Page 1 / %1").arg(pages));
        QVERIFY(!child<QAction>(&preview, "actPrecedente")->isEnabled());
        child<QAction>(&preview, "actSuivante")->trigger();
        QCOMPARE(child<QLabel>(&preview, "labPage")->text(),
                 QStringLiteral("Page 2 / %1").arg(pages));
        child<QAction>(&preview, "actDerniere")->trigger();
        // currentPage() counts from 0 while the label counts from 1, so the last page is pages -
        // 1.
        QCOMPARE(preview.currentPage(), pages - 1);
        QVERIFY(!child<QAction>(&preview, "actSuivante")->isEnabled());
        QTest::keyClick(&preview, Qt::Key_PageUp);
        QCOMPARE(preview.currentPage(), pages - 2);
        child<QAction>(&preview, "actPremiere")->trigger();
        QCOMPARE(child<QLabel>(&preview, "labPage")->text(),
                 QStringLiteral("Page 1 / %1").arg(pages));
    }

    void previewZooms()
    {
        ReportPreview preview(document(5));
        preview.resize(900, 700);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // A known start, whatever zoom an earlier preview stored. One step is 0.25: 1.0 goes up to
        // 1.25, then two steps back give 0.75.
        preview.setZoom(1.0);
        child<QAction>(&preview, "actZoomAvant")->trigger();
        QCOMPARE(preview.zoom(), 1.25);
        child<QAction>(&preview, "actZoomArriere")->trigger();
        child<QAction>(&preview, "actZoomArriere")->trigger();
        QCOMPARE(preview.zoom(), 0.75);
        const QSize small = preview.pageView()->size();
        child<QAction>(&preview, "actLargeur")->trigger();
        QCOMPARE(preview.zoomMode(), ReportPreview::ZoomMode::PageWidth);
        // The page's parent widget is the visible area it is fitted into. The fitted page may be
        // up to 39 pixels narrower, which leaves room for margins, but never wider.
        const int viewport = preview.pageView()->parentWidget()->width();
        QVERIFY(preview.pageView()->width() <= viewport);
        QVERIFY(preview.pageView()->width() > viewport - 40);
        child<QAction>(&preview, "actPageEntiere")->trigger();
        QVERIFY(preview.pageView()->height() <= preview.pageView()->parentWidget()->height());
        // Compared with the size at 75 %, to show that fitting really resized the page.
        QVERIFY(preview.pageView()->size() != small);
    }

    void previewFindsText()
    {
        ScriptedPromptsGuard prompts;
        ReportPreview preview(document(100));
        preview.show();
        preview.activateWindow();
        // The shortcut below is sent to the widget that has the focus, and there is one only once
        // the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(child<QLineEdit>(&preview, "edtRecherche")->hasFocus());
        // Typed in capitals while the rows say "ligne 80", so the search must ignore case. With
        // rows 0 to 99 the text occurs in a single row, 560 down the report and so past the first
        // page.
        QTest::keyClicks(child<QLineEdit>(&preview, "edtRecherche"), QStringLiteral("LIGNE 80"));
        QTest::keyClick(child<QLineEdit>(&preview, "edtRecherche"), Qt::Key_Return);
        const int page = preview.currentPage();
        QVERIFY(page > 0);
        QCOMPARE(preview.highlight(), QStringLiteral("LIGNE 80"));
        QVERIFY(!report::pagesContaining(preview.document(), QStringLiteral("ligne 80")).isEmpty());
        QCOMPARE(report::pagesContaining(preview.document(), QStringLiteral("ligne 80")).first(), page);
        child<QLineEdit>(&preview, "edtRecherche")->setText(QStringLiteral("absent"));
        QTest::keyClick(child<QLineEdit>(&preview, "edtRecherche"), Qt::Key_Return);
        QCOMPARE(prompts->messages(), QStringList {QStringLiteral("Texte introuvable : « absent »")});
        // A search without a match tells the user and stays on the page where the last one ended.
        QCOMPARE(preview.currentPage(), page);
    }

    void previewExportsAndPrints()
    {
        ScriptedPromptsGuard prompts;
        QTemporaryDir dir;
        ReportPreview preview(document(60));
        preview.show();
        // Answers for the three save dialogs, in the order in which the actions are triggered
        // below.
        prompts->fileAnswers = {dir.filePath(QStringLiteral("essai.pdf")),
                                dir.filePath(QStringLiteral("essai.png")),
                                dir.filePath(QStringLiteral("essai.xlsx"))};
        child<QAction>(&preview, "actPdf")->trigger();
        child<QAction>(&preview, "actImage")->trigger();
        child<QAction>(&preview, "actExcel")->trigger();
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("essai.pdf"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("essai-2.png"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("essai.xlsx"))));
        // the PDF, once written, is opened with the desktop's viewer
        QCOMPARE(prompts->asked.at(1).kind, QStringLiteral("openDocument"));
        QCOMPARE(prompts->asked.at(1).text, dir.filePath(QStringLiteral("essai.pdf")));
        // A document of several pages is written as one image a page, and says so.
        const int pages = preview.document().pageCount();
        QVERIFY(pages > 1);
        // The chosen name is just the base for the numbered ones; no file may carry it as it
        // stands.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("essai.png"))));
        QCOMPARE(prompts->messages(),
                 QStringList {QStringLiteral("Une image par page a été écrite : %1 fichiers, de "
                                             "« essai-1.png » à « essai-%1.png ».")
                                  .arg(pages)});

        // Emptied so that the two prompts below are counted from 0.
        prompts->asked.clear();
        child<QAction>(&preview, "actImprimer")->trigger(); // cancelled in the print dialog
        child<QAction>(&preview, "actMiseEnPage")->trigger();
        QCOMPARE(prompts->asked.size(), 2);
        QCOMPARE(prompts->asked.at(0).kind, QStringLiteral("print"));
        QCOMPARE(prompts->asked.at(1).kind, QStringLiteral("pageSetup"));
    }

    void previewClosesOnEscapeAndRemembersZoomAndSize()
    {
        {
            // The inner block destroys this preview before the next is built, so the second can
            // know the size and zoom only from the settings saved by the first.
            ReportPreview preview(document(5));
            preview.show();
            QVERIFY(QTest::qWaitForWindowExposed(&preview));
            preview.resize(1000, 720);
            preview.setZoom(1.5);
            QTest::keyClick(&preview, Qt::Key_Escape);
            QVERIFY(!preview.isVisible());
        }
        // The size comes back, within the screen's room less the window's
        // frame (borders and a title bar, while the platform tells none).
        ReportPreview again(document(5));
        // The size is cut in each direction separately. With 800 by 800 available, the room is 784
        // by 760 and the window comes back as 784 by 720. It is never shown here, so the
        // constructor must have restored it.
        QCOMPARE(again.size(), QSize(1000, 720).boundedTo(again.screen()->availableGeometry().size()
                                                          - QSize(16, 40)));
        QCOMPARE(again.zoomMode(), ReportPreview::ZoomMode::Percent);
        QCOMPARE(again.zoom(), 1.5);
    }

    // Slices do not follow the order of composantes: component 1 becomes slice 0, and component 0,
    // the environment, moves to the end as slice 6.
    void costDistributionHasSevenRoundedSlices_data()
    {
        QTest::addColumn<int>("slice");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("value");
        // 1234.5 gives 1235.
        QTest::newRow("half rounds up") << 0 << QStringLiteral("Matériel de production") << 1235.0;
        // 1234.49 gives 1234: the value is rounded once, to the nearest whole number.
        QTest::newRow("below half rounds down") << 1 << QStringLiteral("Matériel associé") << 1234.0;
        QTest::newRow("prevention equipment has its slice") << 2 << QStringLiteral("Matériel de prévention") << 200.0;
        QTest::newRow("environment last") << 6 << QStringLiteral("Environnement de fonctionnement") << 1000.0;
    }
    void costDistributionHasSevenRoundedSlices()
    {
        QFETCH(int, slice);
        QFETCH(QString, name);
        QFETCH(double, value);
        const QList<PartCamembert> parts = tblGraphCout(resultats());
        QCOMPARE(parts.size(), 7);
        QCOMPARE(parts.at(slice).nom, name);
        QCOMPARE(parts.at(slice).valeur, value);
    }

    void chartWindowShowsSevenPies()
    {
        // The second turn opens a new window on the same figures, and every count must come out
        // the same as in the first.
        for (int opening = 0; opening < 2; ++opening) { // never doubled
            TfrmGraphiqueResultat frm(resultats());
            frm.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frm));
            QCOMPARE(frm.windowTitle(), QStringLiteral("Graphiques"));
            QVERIFY(frm.width() >= 680 && frm.height() >= 580);
            QCOMPARE(frm.pageCount(), 7);
            const QStringList tabs = {QStringLiteral("Répartition des coûts"), QStringLiteral("Matériel de production"),
                                      QStringLiteral("Matériel associé"), QStringLiteral("Materiel de prévention"),
                                      QStringLiteral("Personnel"), QStringLiteral("Contrôle"),
                                      QStringLiteral("Prévention")};
            for (int i = 0; i < 7; ++i)
                QCOMPARE(child<QTabWidget>(&frm, "pgcGraphiques")->tabText(i), tabs.at(i));
            // Tab captions and chart titles are separate texts: tab 4 says just "Personnel" while
            // its chart has the longer title. A change to one does not carry over to the other.
            QCOMPARE(frm.chart(3)->title(), QStringLiteral("Matériel de prévention"));
            QCOMPARE(frm.chart(4)->title(), QStringLiteral("Personnel de l'unité de préparation"));
            QCOMPARE(child<QTabWidget>(&frm, "pgcGraphiques")->currentIndex(), 0);
            QCOMPARE(frm.series(0)->count(), 7);
            QVERIFY(!frm.chart(0)->legend()->isVisible());
            QVERIFY(frm.chart(0)->titleFont().bold());
            QCOMPARE(frm.chart(0)->backgroundBrush().style(), Qt::LinearGradientPattern);
            // Shares as on the report: 5 000 of 10 069 is 49,7 %
            QCOMPARE(frm.series(0)->slices().at(3)->label(),
                     QStringLiteral("Personnel de l'unité de préparation 49,7 %"));
            QVERIFY(frm.series(0)->slices().at(3)->isLabelVisible());
            QCOMPARE(frm.series(4)->count(), 2);
            // 3000 of 5000: within a detail pie the share is that of the pie's own total, not of
            // the whole cost. The decimal sign is a comma.
            QCOMPARE(frm.series(4)->slices().at(0)->label(), QStringLiteral("Pharmacien 60,0 %"));
            QCOMPARE(frm.series(2)->count(), 0); // an empty summary table, an empty pie
        }
    }

    void chartWindowShowsHintsAndCloses()
    {
        TfrmGraphiqueResultat frm(resultats());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        // The enter event is made by hand and sent straight to the button, so the test does not
        // depend on where the real pointer is.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(child<QPushButton>(&frm, "btnExporter"), &enter);
        QCOMPARE(child<QStatusBar>(&frm, "stbAide")->currentMessage(),
                 QStringLiteral("Exporte le graphique sélectionné"));
        QCOMPARE(child<QPushButton>(&frm, "btnFermer")->toolTip(),
                 QStringLiteral("Sauvegarde les modifications et ferme la fenêtre"));
        QTest::mouseClick(child<QPushButton>(&frm, "btnFermer"), Qt::LeftButton);
        QVERIFY(!frm.isVisible());
    }

    // Works through the editor's controls on the staff pie and reads each effect from the chart
    // and series themselves, since the editor changes them directly, without a confirming step.
    // The steps build on each other: the theme comes last, over a title and legend already
    // changed.
    void chartEditorChangesTheChart()
    {
        TfrmGraphiqueResultat frm(resultats());
        frm.show();
        child<QTabWidget>(&frm, "pgcGraphiques")->setCurrentIndex(4);
        QChart *chart = frm.chart(4);
        QPieSeries *series = frm.series(4);
        ChartEditor editor(chart, series, &frm);
        editor.show();
        child<QLineEdit>(&editor, "edtTitre")->clear();
        // Typed key by key, as a user would, and the chart's title must have followed without
        // leaving the field.
        QTest::keyClicks(child<QLineEdit>(&editor, "edtTitre"), QStringLiteral("Équipe"));
        QCOMPARE(chart->title(), QStringLiteral("Équipe"));
        child<QRadioButton>(&editor, "rbValeurs")->click();
        // Labels now show the amount, 3 000, in place of the 60,0 % share.
        QCOMPARE(series->slices().at(0)->label(), QStringLiteral("Pharmacien 3 000"));
        // click() toggles the box and sends its signals. Labels start visible and the legend
        // hidden, so one click on each reverses them.
        child<QCheckBox>(&editor, "chkEtiquettes")->click();
        QVERIFY(!series->slices().at(0)->isLabelVisible());
        child<QCheckBox>(&editor, "chkLegende")->click();
        QVERIFY(chart->legend()->isVisible());
        child<QComboBox>(&editor, "cbbPositionLegende")->setCurrentIndex(1);
        QCOMPARE(chart->legend()->alignment(), Qt::AlignBottom);
        // The explode and colour boxes exist per slice and are reached by slice index: 1 is the
        // second staff row, 0 the first.
        editor.explodeBox(1)->click();
        QVERIFY(series->slices().at(1)->isExploded());
        editor.colourBox(0)->setCurrentIndex(2);
        QCOMPARE(series->slices().at(0)->color(), editor.colourBox(0)->itemData(2).value<QColor>());
        child<QComboBox>(&editor, "cbbTheme")->setCurrentIndex(3);
        // Setting the index from code does not send activated(), which Qt keeps for a choice made
        // by the user, so the signal is sent by hand.
        emit child<QComboBox>(&editor, "cbbTheme")->activated(3);
        QCOMPARE(chart->theme(), QChart::ChartThemeDark);
        // Applying a theme restyles the whole chart; the title typed earlier and the visible
        // legend must survive it.
        QCOMPARE(chart->title(), QStringLiteral("Équipe"));
        QVERIFY(chart->legend()->isVisible());
    }

    void chartWindowExportsAndPrints()
    {
        ScriptedPromptsGuard prompts;
        QTemporaryDir dir;
        TfrmGraphiqueResultat frm(resultats());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        for (const QString &name : {QStringLiteral("a.png"), QStringLiteral("a.jpg"),
                                    QStringLiteral("a.svg"), QStringLiteral("a.pdf")}) {
            // One answer for each click; the suffix of the name decides the format that is
            // written.
            prompts->fileAnswers = {dir.filePath(name)};
            QTest::mouseClick(child<QPushButton>(&frm, "btnExporter"), Qt::LeftButton);
            // A size above 1000 bytes tells a real drawing from an empty or barely begun file.
            QVERIFY2(QFileInfo(dir.filePath(name)).size() > 1000, qPrintable(name));
        }
        QVERIFY(prompts->messages().isEmpty());
        QImage png(dir.filePath(QStringLiteral("a.png")));
        QCOMPARE(png.size(), QSize(1000, 700));

        const report::Document doc = frm.documentGraphique(0);
        QCOMPARE(doc.pageCount(), 1);
        QCOMPARE(doc.setup.paper, QSizeF(297, 210));
        // The chart sits inside a margin of 5 % on each side of the landscape page: 14.85 of 297
        // and 10.5 of 210, which leaves 267.3 by 189 (90 %).
        QCOMPARE(doc.pages[0].items[0].rect, QRectF(14.85, 10.5, 267.3, 189));

        // The click opens a modal window and so does not return until that is closed. It is handed
        // over as a function, for titleOfModal to run and report the title.
        QCOMPARE(test::titleOfModal([&] {
                     QTest::mouseClick(child<QPushButton>(&frm, "btnImprimer"), Qt::LeftButton);
                 }),
                 QStringLiteral("Aperçu - Répartition des coûts"));
    }

    // The chart prints as the preview shows it: the whole landscape page, on
    // A4 in a French locale (not on a paper size of its own that a printer
    // replaces with its default); its PDF is drawn, with text, not a picture.
    void chartPrintsThePreviewedPage_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("paper");
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << int(QPageSize::A4);
        QTest::newRow("American") << QLocale(QLocale::English, QLocale::UnitedStates)
                                  << int(QPageSize::Letter);
    }
    void chartPrintsThePreviewedPage()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, paper);
        // A default-built QLocale is a copy of the current default, kept here to be put back.
        const QLocale before;
        QLocale::setDefault(locale);
        ScriptedPromptsGuard prompts;
        QTemporaryDir dir;
        // Window and preview are built after the locale is changed, because the paper is expected
        // to follow it.
        TfrmGraphiqueResultat frm(resultats());
        ReportPreview preview(frm.documentGraphique(1));
        // Accepts the print dialog, and the pages go to the PDF file named below, where they can
        // be examined.
        prompts->printAnswers = {true};
        prompts->printFile = dir.filePath(QStringLiteral("imprime.pdf"));
        child<QAction>(&preview, "actImprimer")->trigger();
        // Put back before the first check: a failing check leaves the function at once and would
        // pass the changed locale on to the tests that follow.
        QLocale::setDefault(before);
        QCOMPARE(prompts->printedLayouts.size(), 1);
        const QPageLayout layout = prompts->printedLayouts.first();
        // The page size travels through the data table as a plain int, hence the conversion before
        // comparing.
        QCOMPARE(int(layout.pageSize().id()), paper);
        QCOMPARE(layout.orientation(), QPageLayout::Landscape);
        QVERIFY(prompts->messages().isEmpty());
        QFile printed(prompts->printFile);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        const QByteArray pdf = printed.readAll();
        // Landscape: wider than high.
        const QRegularExpressionMatch box
            = QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([\\d.]+) ([\\d.]+)\\]"))
                  .match(QString::fromLatin1(pdf));
        QVERIFY(box.hasMatch());
        QVERIFY(box.captured(1).toDouble() > box.captured(2).toDouble());
        // Searches the raw bytes for PDF dictionary entries: an image object would mean the chart
        // was printed as a picture, and a ToUnicode map shows that its fonts can be read back as
        // text.
        QVERIFY(!pdf.contains("/Subtype /Image"));
        QVERIFY(pdf.contains("/ToUnicode"));
    }

    void chartPdfIsDrawnWithText()
    {
        QTemporaryDir dir;
        TfrmGraphiqueResultat frm(resultats());
        const QString file = dir.filePath(QStringLiteral("graphique.pdf"));
        QString error;
        // The window is never shown, so the export must draw the chart without relying on what is
        // on screen.
        QVERIFY2(frm.exporteGraphique(0, file, &error), qPrintable(error));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        QVERIFY(!pdf.contains("/Subtype /Image")); // not a picture of the chart
        QVERIFY(pdf.contains("/Type /Font")); // its texts are text
        QVERIFY(pdf.contains("/ToUnicode")); // that can be searched and copied
    }

    // The export dialog starts in the documents folder, refuses the
    // program's own files (and asks again), asks in French before replacing.
    void exportRefusesTheProgramsFilesAndAsksBeforeReplacing()
    {
        ScriptedPromptsGuard prompts;
        QTemporaryDir data, docs;
        const QString qualite = data.filePath(QStringLiteral("Qualite.ABS"));
        {
            // The block closes the file, so its content is on disk before the export is tried
            // against it. The same goes for the file to be replaced, below.
            QFile f(qualite);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("registre");
        }
        // Declares the folder as the program's own; from here on names such as Qualite.ABS in it
        // must be refused as export targets.
        storage::protegeDossier(data.path());
        const QString existing = docs.filePath(QStringLiteral("essai.pdf"));
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("ancien");
        }
        ReportPreview preview(document(2));
        // The first two names are refused with a message. The existing file is then offered twice:
        // the first "no" to replacing it brings the dialog back, the second answer is "yes".
        // olmu.lock was not created here, so it is refused by its name and place alone.
        prompts->fileAnswers = {qualite, data.filePath(QStringLiteral("olmu.lock")),
                                existing, existing};
        prompts->questionAnswers = {false, true};
        child<QAction>(&preview, "actPdf")->trigger();

        QStringList kinds;
        for (const ScriptedPrompts::Asked &a : prompts->asked)
            kinds << a.kind;
        // One trigger of the action runs through the whole exchange: two refusals, a declined and
        // an accepted replacement, then the opening of the PDF. That makes four save dialogs and
        // nine prompts in all.
        QCOMPARE(kinds, (QStringList {"saveFile", "information", "saveFile", "information", "saveFile",
                                      "question", "saveFile", "question", "openDocument"}));
        QCOMPARE(QFileInfo(prompts->asked.at(0).initialPath).absolutePath(), documentsFolder());
        QVERIFY2(prompts->asked.at(1).text.contains(QStringLiteral("est un fichier d'Olmu")),
                 qPrintable(prompts->asked.at(1).text));
        // Entry 5 is the first question about replacing the file.
        QVERIFY(prompts->asked.at(5).text.contains(QStringLiteral("existe déjà")));
        QFile f(qualite);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("registre"));
        QFile pdf(existing);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // The old text "ancien" has given way to a real PDF, which begins with this mark.
        QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
    }
};

QTEST_MAIN(TstReportWindows)
#include "tst_report_windows.moc"
