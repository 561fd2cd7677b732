// Renders every page of the costing tab to PNG files, for a look by eye:
// OLMU_SCREENSHOT_DIR=/tmp/shots ./test_calculscreens
#include "app/MainWindow.h"
#include "costing/BandeOnglets.h"
#include "costing/CalculScreen.h"
#include "establishment/IdentificationPage.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

using namespace olmu;
using olmu::test::child;

// Two walks through the real widgets that leave numbered pictures behind: the first drives the
// costing screen through a fixture, the second opens the whole main window on a temporary copy of
// the database. Steps start from the page, record and edits left by the previous ones, so the
// order of the captures matters. Few values are asserted; the pictures are the result.
class TestCalculScreens : public QObject
{
    Q_OBJECT
private slots:
    void screenshots();
    void inTheMainWindow();
};

void TestCalculScreens::screenshots()
{
    const QString out = test::screenshotDir();
    // QSKIP returns from the slot here, so without the variable no window is opened and the test
    // counts as skipped, not failed.
    if (out.isEmpty())
        QSKIP("OLMU_SCREENSHOT_DIR is not set");
    test::CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    auto *pgcMain = child<QTabWidget>(s.editor, "pgcMain");
    // One name per tab, in tab order, since noms.at(i) is indexed by page: an added page needs a
    // name here too. Page 0 is saved as 0-description, page 6 as 6-resultats.
    const QStringList noms = {"description", "materiel",   "environnement", "preparation",
                              "controle",    "prevention", "resultats"};
    for (int i = 0; i < pgcMain->count(); ++i) {
        pgcMain->setCurrentIndex(i);
        // Runs the event loop briefly so that the new page can be laid out and painted before it
        // is grabbed.
        QTest::qWait(20);
        QVERIFY(test::saveScreenshot(s.window.get(), out,
                                     QStringLiteral("%1-%2").arg(i).arg(noms.at(i))));
    }
    pgcMain->setCurrentIndex(TfrmCalculSimul::PageMateriel);
    child<QTabBar>(s.editor, "tbcMatProduction")->setCurrentIndex(4);
    QTest::qWait(20);
    test::saveScreenshot(s.window.get(), out, QStringLiteral("1b-materiel-vide"));
    pgcMain->setCurrentIndex(TfrmCalculSimul::PageEnvironnement);
    child<QTabWidget>(s.editor, "pgcEnvironnement")->setCurrentIndex(1);
    QTest::qWait(20);
    test::saveScreenshot(s.window.get(), out, QStringLiteral("2b-consommations"));

    pgcMain->setCurrentIndex(TfrmCalculSimul::PagePrevention);
    auto *tbcPrevention = child<BandeOnglets>(s.editor, "tbcPrevention");
    for (int i = 0; i < tbcPrevention->count(); ++i) {
        // Looked up by label, so the tab's position may change; the simulated click goes through
        // the widget's own mouse handling.
        if (tbcPrevention->tabText(i) == QStringLiteral("Agent serv. hosp."))
            QTest::mouseClick(tbcPrevention->tab(i), Qt::LeftButton);
    }
    QTest::qWait(20);
    test::saveScreenshot(s.window.get(), out, QStringLiteral("5b-prevention-liste"));

    // An inconsistent calculation and the empty one.
    s.dm->tblCalcul->locateKey(2);
    // setValue writes to the record that locateKey made current, and post ends the edit before
    // Resultats is asked to show it.
    s.dm->tblCalcul->setValue(QStringLiteral("CA_PREP_ETA"), 15000);
    s.dm->tblCalcul->post();
    pgcMain->setCurrentIndex(TfrmCalculSimul::PageResultats);
    s.editor->Resultats();
    QTest::qWait(20);
    test::saveScreenshot(s.window.get(), out, QStringLiteral("6b-resultats-incoherents"));
    s.clickCalcul(1);
    QTest::qWait(20);
    test::saveScreenshot(s.window.get(), out, QStringLiteral("6c-resultats-vides"));

    // The password panel.
    s.dm->tblCalcul->locateKey(2);
    s.dm->tblCalcul->setValue(QStringLiteral("CA_VEROUILLE"), 1);
    s.dm->tblCalcul->post();
    s.clickCalcul(2);
    s.page->edtPassword->setText(QStringLiteral("erreur"));
    s.page->btnValiderClick();
    QTest::qWait(20);
    test::saveScreenshot(s.window.get(), out, QStringLiteral("7-mot-de-passe"));

    // The identification tab.
    QWidget fenetre;
    auto *layout = new QVBoxLayout(&fenetre);
    // The page is given the fixture's data module; fenetre is declared after s and so is destroyed
    // before it, taking this child along.
    auto *id = new IdentificationPage(s.dm.get(), &fenetre);
    id->setDeveloperMode(true);
    layout->addWidget(id);
    fenetre.resize(1100, 650);
    fenetre.show();
    QTest::qWait(20);
    test::saveScreenshot(&fenetre, out, QStringLiteral("8-identification"));
}

void TestCalculScreens::inTheMainWindow()
{
    const QString out = test::screenshotDir();
    if (out.isEmpty())
        QSKIP("OLMU_SCREENSHOT_DIR is not set");
    // Declared first so that it is removed last, after the window and then dm have been destroyed.
    QTemporaryDir dir;
    auto dm = test::openDeliveredCopy(dir.path());
    QVERIFY(dm);
    auto fenetre = TfrmMain::create(dm.get(), QDir(dir.path()).filePath(QStringLiteral("o.ini")));
    QVERIFY(fenetre);
    fenetre->show();
    QVERIFY(QTest::qWaitForWindowExposed(fenetre.get()));
    fenetre->pgcMain()->setCurrentWidget(fenetre->calculPage()->parentWidget());
    // setCurrentWidget has an effect only on a direct page of the tab widget; isAncestorOf finds
    // the right tab however deep calculPage is nested.
    for (int i = 0; i < fenetre->pgcMain()->count(); ++i) {
        if (fenetre->pgcMain()->widget(i)->isAncestorOf(fenetre->calculPage()))
            fenetre->pgcMain()->setCurrentIndex(i);
    }
    QTest::qWait(50);
    QVERIFY(test::saveScreenshot(fenetre.get(), out, QStringLiteral("9-fenetre")));
    child<QTabWidget>(fenetre->calculPage()->frmCalculSimul, "pgcMain")
        ->setCurrentIndex(TfrmCalculSimul::PagePrevention);
    QTest::qWait(50);
    test::saveScreenshot(fenetre.get(), out, QStringLiteral("9b-fenetre-prevention"));
    fenetre->pgcMain()->setCurrentIndex(0);
    QTest::qWait(50);
    test::saveScreenshot(fenetre.get(), out, QStringLiteral("9c-fenetre-identification"));
    fenetre->close();
}

QTEST_MAIN(TestCalculScreens)
#include "tst_calculscreens.moc"
