// Every user can work the program: with the keyboard alone (no control keeps
// the focus, tabs switch by keys, fields come in reading order), with a
// screen reader (every control has a name) and under a dark or
// high-contrast palette (every text reads at 4.5:1 at least).
#include "app/Aide.h"
#include "app/MainWindow.h"
#include "common/ChartEditor.h"
#include "common/Contrast.h"
#include "common/DataWidgets.h"
#include "common/FocusLeave.h"
#include "common/Prompts.h"
#include "common/ReportPreview.h"
#include "costing/CostComputation.h"
#include "costing/EtatResultats.h"
#include "costing/GraphiqueResultat_frm.h"
#include "establishment/MiseAJour_frm.h"
#include "register/DetailCellule.h"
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
#include <QApplication>
#include <QChart>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QDir>
#include <QPieSeries>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace olmu;
using olmu::test::child;

namespace {

// The object name of the control holding the focus (a drop-down for its
// inner line).
QString focusName()
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return QStringLiteral("(none)");
    if (qobject_cast<QComboBox *>(w->parentWidget()))
        w = w->parentWidget();
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QApplication::setStyle(QStringLiteral("Fusion"));
        m_light = QApplication::style()->standardPalette();
        QApplication::setPalette(m_light);
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(test::copyDeliveredFiles(m_dir->path()));
    }

    void cleanup()
    {
        QApplication::setPalette(m_light);
        m_dir.reset();
    }

    void gridsLetTheFocusGo_data();
    void gridsLetTheFocusGo();
    void entryWindowInReadingOrder();
    void tabsSwitchByKeys();
    void escapeClosesEveryDialog();
    void enterPressesTheDefaultButton_data();
    void enterPressesTheDefaultButton();
    void mnemonicsWithFields();
    void tabWalksFieldsInReadingOrder();
    void everyControlNamed();
    void textReadableUnderEachPalette_data();
    void textReadableUnderEachPalette();
    void logoReadsOnEachPalette_data();
    void logoReadsOnEachPalette();

private:
    std::unique_ptr<TfrmMain> mainWindow(TdmdDatas *dm);
    // Each dialog of the program, opened on `dm`, with `check` run on it.
    void eachDialog(TdmdDatas *dm, const std::function<void(QWidget *, const QString &)> &check);
    // Every tab of the main window, the administrator's pages included.
    void eachMainTab(TfrmMain *w, const std::function<void(const QString &)> &check);
    // What `check` finds in every tab of the main window and in every dialog
    // (made active), each line led by where; each also written as a warning.
    QStringList problemsEverywhere(const std::function<QStringList(QWidget *)> &check);

    // "light", "dark" or "contrast".
    QPalette paletteNamed(const QString &name) const
    {
        return name == QLatin1String("dark")       ? test::darkPalette()
            : name == QLatin1String("contrast") ? test::highContrastPalette()
                                                : m_light;
    }

    QPalette m_light;
    std::unique_ptr<QTemporaryDir> m_dir;
};

std::unique_ptr<TfrmMain> TestAccessibility::mainWindow(TdmdDatas *dm)
{
    dm->setDataDir(m_dir->path());
    auto w = TfrmMain::create(dm, m_dir->filePath(QStringLiteral("olmu.ini")));
    if (!w)
        return w;
    w->resize(1024, 640);
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        return nullptr;
    return w;
}

void TestAccessibility::eachMainTab(TfrmMain *w, const std::function<void(const QString &)> &check)
{
    test::eachTab(w, w, QString(), check);
    w->pgcMain()->setCurrentIndex(0);
    w->pgcPresentation()->setCurrentWidget(test::child<QWidget>(w, "tsParametres"));
    QTest::mouseClick(test::child<QAbstractButton>(w, "btnAfficherParametres"), Qt::LeftButton);
    auto *parametres = test::child<QTabWidget>(w, "pgcParametres");
    QVERIFY(parametres->isVisible());
    test::eachTab(w, parametres->parentWidget(), QStringLiteral(" > Paramètres"), check);
}

void TestAccessibility::eachDialog(TdmdDatas *dm,
                                   const std::function<void(QWidget *, const QString &)> &check)
{
    const auto resultats = CalculeResultats(dm->dbMain(), 2);
    QVERIFY(resultats);
    const qint64 nc = test::insertNc(dm->dbQualite(), 1, QDate(2025, 2, 14));
    dm->tblNonConformite->refresh();
    QChart chart;
    auto *series = new QPieSeries(&chart);
    series->append(QStringLiteral("Matériel"), 40);
    series->append(QStringLiteral("Personnel"), 60);
    chart.addSeries(series);
    const QList<std::pair<QString, std::function<QWidget *()>>> dialogs = {
        {QStringLiteral("non-conformity entry"), [&] { return new TfrmSaisieNc(dm); }},
        {QStringLiteral("step entry"), [&] { return new TfrmSaisieEtape(dm); }},
        {QStringLiteral("result charts"), [&] { return new TfrmGraphiqueResultat(*resultats); }},
        {QStringLiteral("chart editor"), [&] { return new ChartEditor(&chart, series); }},
        {QStringLiteral("report preview"),
         [&] {
             return new ReportPreview(etatResultats(donneesResultats(dm->dbMain(), *resultats),
                                                    QDate(2026, 1, 5), QString()));
         }},
        {QStringLiteral("program update"), [&] { return new TfrmMiseAJour(MiseAJourConfig {}); }},
        {QStringLiteral("rate follow-up"), [&] { return new SuiviTauxDialog(dm); }},
        {QStringLiteral("register import"), [&] { return new FenetreImportNc(dm); }},
        {QStringLiteral("cell detail"),
         [&] { return new DetailCellule(dm, QStringLiteral("Service : Hématologie"), {nc}); }},
        {QStringLiteral("user guide"),
         [&] {
             return new TfrmAide(QDir(test::programDir()).filePath(QStringLiteral("guide")));
         }},
    };
    for (const auto &[name, make] : dialogs) {
        std::unique_ptr<QWidget> dialog(make());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QTest::qWait(10);
        if (qobject_cast<QTabWidget *>(dialog->findChild<QTabWidget *>()))
            test::eachTab(dialog.get(), dialog.get(), QString(),
                          [&](const QString &path) { check(dialog.get(), name + path); });
        else
            check(dialog.get(), name);
        dialog->hide();
    }
}

QStringList
TestAccessibility::problemsEverywhere(const std::function<QStringList(QWidget *)> &check)
{
    ScriptedPromptsGuard prompts;
    prompts->inputAnswers = {QStringLiteral("K4TR9VZ")};
    QStringList problems;
    {
        TdmdDatas dm;
        auto w = mainWindow(&dm);
        if (!w)
            return {QStringLiteral("the main window does not open")};
        eachMainTab(w.get(), [&](const QString &path) {
            QTest::qWait(5);
            for (const QString &c : check(w.get()))
                problems << path + QStringLiteral(": ") + c;
        });
        auto dm2 = test::openDeliveredCopy(m_dir->path());
        if (!dm2)
            return {QStringLiteral("the delivered files do not open")};
        eachDialog(dm2.get(), [&](QWidget *dialog, const QString &path) {
            dialog->activateWindow();
            if (!QTest::qWaitForWindowActive(dialog))
                problems << path + QStringLiteral(": not made active");
            QTest::qWait(5);
            for (const QString &c : check(dialog))
                problems << path + QStringLiteral(": ") + c;
        });
    }
    problems.removeDuplicates();
    for (const QString &p : std::as_const(problems))
        qWarning("%s", qPrintable(p));
    return problems;
}

void TestAccessibility::gridsLetTheFocusGo_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier);
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab)
                                    << int(Qt::ControlModifier | Qt::ShiftModifier);
}

// The list of calculations, then the editor's grid of equipment: the key
// takes the focus out of the grid at once.
void TestAccessibility::gridsLetTheFocusGo()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    ScriptedPromptsGuard prompts;
    TdmdDatas dm;
    auto w = mainWindow(&dm);
    QVERIFY(w);
    w->pgcMain()->setCurrentIndex(1);
    auto *calculs = child<DataGrid>(w.get(), "dbgCalcul");
    QTRY_VERIFY(calculs->isVisible());
    auto *editeur = child<QWidget>(w.get(), "frmCalculSimul");
    child<QTabWidget>(editeur, "pgcMain")->setCurrentIndex(1); // "Matériel"
    auto *materiel = child<DataGrid>(w.get(), "dbgMatProduction");
    QTRY_VERIFY(materiel->isVisible());
    for (DataGrid *grid : {calculs, materiel}) {
        grid->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY2(!isInsideArea(grid, QApplication::focusWidget()),
                     qPrintable(grid->objectName()));
    }
}

// "Saisie par" is reached by Tab, in its place: line by line, left to right.
void TestAccessibility::entryWindowInReadingOrder()
{
    ScriptedPromptsGuard prompts;
    auto dm = test::openDeliveredCopy(m_dir->path());
    QVERIFY(dm);
    test::insertNc(dm->dbQualite(), 1, QDate(2025, 2, 14));
    dm->tblNonConformite->refresh();
    TfrmSaisieNc frm(dm.get());
    frm.show();
    frm.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    const QStringList order
        = {QStringLiteral("edtNC_DATE"),      QStringLiteral("cbbNC_SAISI_PAR"),
           QStringLiteral("edtNC_PERSONNE"),  QStringLiteral("cbbNC_SERVICE"),
           QStringLiteral("edtNC_ORDONNANCIER"), QStringLiteral("cbbNC_MOLECULE"),
           QStringLiteral("edtNC_POSOLOGIE"), QStringLiteral("chkNC_ANTICIPATION"),
           QStringLiteral("edtNC_COMMENTAIRE")};
    child<QWidget>(&frm, "edtNC_DATE")->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focusName(), order.first());
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(focusName(), order.at(i));
    }
    for (int i = int(order.size()) - 2; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(focusName(), order.at(i));
    }
    // Each label's mnemonic (Alt + its underlined letter) reaches its field.
    const QList<std::pair<Qt::Key, QString>> mnemonics
        = {{Qt::Key_P, QStringLiteral("cbbNC_SAISI_PAR")},
           {Qt::Key_M, QStringLiteral("cbbNC_MOLECULE")},
           {Qt::Key_D, QStringLiteral("edtNC_PERSONNE")},
           {Qt::Key_C, QStringLiteral("edtNC_COMMENTAIRE")}};
    for (const auto &[key, name] : mnemonics) {
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        QTRY_COMPARE(focusName(), name);
    }
    QVERIFY(prompts->asked.isEmpty());
}

// Ctrl+PgDn / Ctrl+PgUp / Ctrl+digit act on the tabs holding the focus,
// with Shift on the main tabs.
void TestAccessibility::tabsSwitchByKeys()
{
    ScriptedPromptsGuard prompts;
    TdmdDatas dm;
    auto w = mainWindow(&dm);
    QVERIFY(w);
    QTabWidget *main = w->pgcMain();
    QTabWidget *presentation = w->pgcPresentation();
    main->setCurrentIndex(0);
    presentation->setCurrentIndex(0);
    main->tabBar()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(main->tabBar()->hasFocus());
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::ControlModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    };
    key(Qt::Key_PageDown);
    QCOMPARE(main->currentIndex(), 1);
    key(Qt::Key_PageUp);
    QCOMPARE(main->currentIndex(), 0);
    key(Qt::Key_PageUp); // round to the last
    QCOMPARE(main->currentIndex(), main->count() - 1);
    key(Qt::Key_1);
    QCOMPARE(main->currentIndex(), 0);
    // The inner tabs, from their strip: the main tab stays.
    presentation->tabBar()->setFocus(Qt::TabFocusReason);
    key(Qt::Key_PageDown);
    QCOMPARE(presentation->currentIndex(), 1);
    key(Qt::Key_3);
    QCOMPARE(presentation->currentIndex(), 2);
    QCOMPARE(main->currentIndex(), 0);
    // With Shift: the main tabs, from inside a page.
    key(Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(main->currentIndex(), 1);
    // From a field of the calculation editor: its pages.
    auto *editeur = child<QWidget>(w.get(), "frmCalculSimul");
    QTabWidget *pages = child<QTabWidget>(editeur, "pgcMain");
    pages->setCurrentIndex(0);
    auto *titre = child<QWidget>(editeur, "edtCA_TITRE");
    QTRY_VERIFY(titre->isVisible());
    titre->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(titre->hasFocus());
    key(Qt::Key_PageDown);
    QCOMPARE(pages->currentIndex(), 1);
    QCOMPARE(main->currentIndex(), 1);
    key(Qt::Key_7);
    QCOMPARE(pages->currentIndex(), 6);
}

// Escape, from the control holding the focus in any dialog, closes it
// (nothing typed: nothing is asked).
void TestAccessibility::escapeClosesEveryDialog()
{
    ScriptedPromptsGuard prompts;
    auto dm = test::openDeliveredCopy(m_dir->path());
    QVERIFY(dm);
    QStringList open;
    eachDialog(dm.get(), [&](QWidget *dialog, const QString &path) {
        if (!dialog->isVisible())
            return; // closed on an earlier tab
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
        QTest::keyClick(focus, Qt::Key_Escape);
        QTest::qWait(20);
        if (dialog->isVisible())
            open << path + QStringLiteral(" (") + focusName() + QLatin1Char(')');
    });
    QCOMPARE(open, QStringList());
    QVERIFY(prompts->asked.isEmpty());
}

void TestAccessibility::enterPressesTheDefaultButton_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("button"); // the default one; none: Enter does nothing
    QTest::addColumn<bool>("closes"); // Enter, from the first field, closes the dialog
    QTest::newRow("non-conformity entry: save and close")
        << "non-conformity entry" << "btnFermer" << true;
    QTest::newRow("step entry: validate") << "step entry" << "btnValider" << true;
    QTest::newRow("result charts: close") << "result charts" << "btnFermer" << true;
    QTest::newRow("chart editor: close") << "chart editor" << "btnFermer" << true;
    QTest::newRow("report preview: none") << "report preview" << "" << false;
    // No address: the check ends at once and shows its page of versions.
    QTest::newRow("program update: go on") << "program update" << "btnSuivant" << false;
    QTest::newRow("rate follow-up: close") << "rate follow-up" << "btnFermer" << true;
    QTest::newRow("register import: import (greyed without a file)")
        << "register import" << "btnImporter" << false;
    QTest::newRow("cell detail: close") << "cell detail" << "btnFermer" << true;
    QTest::newRow("user guide: close") << "user guide" << "btnFermer" << true;
}

// Each dialog has one default button, the one that validates (or closes
// what only shows); Enter in a field presses it.
void TestAccessibility::enterPressesTheDefaultButton()
{
    QFETCH(QString, dialog);
    QFETCH(QString, button);
    QFETCH(bool, closes);
    ScriptedPromptsGuard prompts;
    auto dm = test::openDeliveredCopy(m_dir->path());
    QVERIFY(dm);
    bool seen = false;
    eachDialog(dm.get(), [&](QWidget *w, const QString &path) {
        if (seen || !path.startsWith(dialog))
            return;
        seen = true;
        if (auto *quitter = w->findChild<QPushButton *>(QStringLiteral("btnQuitter")))
            QTRY_VERIFY(quitter->isEnabled()); // the update's check is over
        QStringList defaults;
        QPushButton *enter = nullptr;
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->isDefault() && b->isVisible()) {
                defaults << b->objectName();
                enter = b;
            }
        QCOMPARE(defaults, button.isEmpty() ? QStringList() : QStringList {button});
        if (!enter || !enter->isEnabled())
            return;
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // The field the dialog opens on, else its first line.
        QWidget *field = QApplication::focusWidget();
        if (auto *line = w->findChild<QLineEdit *>(); line && line->isVisible()
            && !qobject_cast<QComboBox *>(line->parentWidget()) && !line->isReadOnly())
            field = line;
        QVERIFY(field);
        field->setFocus(Qt::TabFocusReason);
        QSignalSpy clicked(enter, &QAbstractButton::clicked);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(!w->isVisible(), closes);
    });
    QVERIFY(seen);
}

// Every caption of a field and every button has a mnemonic of its own in
// what shows at once, in every tab of the main window and in every dialog;
// Alt + a caption's letter takes the focus to its field.
void TestAccessibility::mnemonicsWithFields()
{
    const QStringList problems
        = problemsEverywhere([](QWidget *w) { return test::mnemonicProblems(w, true); });
    QCOMPARE(problems, QStringList());
}

// Tab, from the first field of what shows, reaches every field once, in
// reading order, and comes back: in every tab of the main window and in
// every dialog.
void TestAccessibility::tabWalksFieldsInReadingOrder()
{
    const QStringList problems = problemsEverywhere(&test::tabOrderProblems);
    QCOMPARE(problems, QStringList());
}

// Every control a screen reader reaches has a name, in every tab of the
// main window and in every dialog.
void TestAccessibility::everyControlNamed()
{
    ScriptedPromptsGuard prompts;
    prompts->inputAnswers = {QStringLiteral("K4TR9VZ")};
    QStringList problems;
    {
        TdmdDatas dm;
        auto w = mainWindow(&dm);
        QVERIFY(w);
        eachMainTab(w.get(), [&](const QString &path) {
            QTest::qWait(5);
            for (const QString &c : test::unnamedControls(w.get()))
                problems << path + QStringLiteral(": ") + c;
        });
        problems.removeDuplicates();
        auto dm2 = test::openDeliveredCopy(m_dir->path());
        QVERIFY(dm2);
        eachDialog(dm2.get(), [&](QWidget *dialog, const QString &path) {
            QTest::qWait(5);
            for (const QString &c : test::unnamedControls(dialog))
                problems << path + QStringLiteral(": ") + c;
        });
    }
    problems.removeDuplicates();
    for (const QString &p : std::as_const(problems))
        qWarning("%s", qPrintable(p));
    QCOMPARE(problems, QStringList());
}

void TestAccessibility::textReadableUnderEachPalette_data()
{
    QTest::addColumn<QString>("palette");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
    QTest::newRow("high contrast") << "contrast";
}

void TestAccessibility::textReadableUnderEachPalette()
{
    QFETCH(QString, palette);
    ScriptedPromptsGuard prompts;
    prompts->inputAnswers = {QStringLiteral("K4TR9VZ")};
    const QString shots = qEnvironmentVariable("OLMU_SCREENSHOT_DIR");
    QStringList problems;
    {
        TdmdDatas dm;
        auto w = mainWindow(&dm);
        QVERIFY(w);
        // Chosen while the program runs, as a system theme changes.
        QApplication::setPalette(paletteNamed(palette));
        eachMainTab(w.get(), [&](const QString &path) {
            QTest::qWait(5);
            for (const QString &c : test::lowContrast(w.get()))
                problems << path + QStringLiteral(": ") + c;
            if (!shots.isEmpty())
                test::saveScreenshot(w.get(), shots,
                                 palette + QString(path).replace(" > ", "-").remove('/'));
        });
        auto dm2 = test::openDeliveredCopy(m_dir->path());
        QVERIFY(dm2);
        eachDialog(dm2.get(), [&](QWidget *dialog, const QString &path) {
            QTest::qWait(5);
            for (const QString &c : test::lowContrast(dialog))
                problems << path + QStringLiteral(": ") + c;
            if (!shots.isEmpty())
                test::saveScreenshot(dialog, shots,
                                 palette + QLatin1Char('-') + QString(path).replace(" > ", "-"));
        });
    }
    problems.removeDuplicates();
    for (const QString &p : std::as_const(problems))
        qWarning("%s", qPrintable(p));
    QCOMPARE(problems, QStringList());
}

void TestAccessibility::logoReadsOnEachPalette_data()
{
    textReadableUnderEachPalette_data();
}

// The program's name in the logo (the colour most of the opaque pixels of
// its right part take) reads at 4.5:1 on the window, also when the palette
// changes while the program runs.
void TestAccessibility::logoReadsOnEachPalette()
{
    QFETCH(QString, palette);
    ScriptedPromptsGuard prompts;
    TdmdDatas dm;
    auto w = mainWindow(&dm);
    QVERIFY(w);
    QApplication::setPalette(paletteNamed(palette));
    QTest::qWait(10);
    QLabel *logo = w->imgLogo();
    const QImage image = logo->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = image.width() * 2 / 5; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                ++counts[image.pixel(x, y)];
    QVERIFY(!counts.isEmpty());
    QRgb name = counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > counts.value(name))
            name = it.key();
    const QColor background = logo->palette().color(logo->backgroundRole());
    QCOMPARE(background, paletteNamed(palette).color(QPalette::Window));
    QVERIFY2(contrastRatio(QColor(name), background) >= ContrasteTexte,
             qPrintable(QColor(name).name() + QStringLiteral(" on ") + background.name()));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
