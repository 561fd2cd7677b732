// The user guide: F1 and the "Aide" button open it at the page of the tab
// shown; a program without its guide says so.
#include "app/Aide.h"
#include "app/ApplicationPage.h"
#include "app/MainWindow.h"
#include "common/Prompts.h"
#include "storage/Settings.h"
#include "support/FindChild.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

using namespace olmu;
using olmu::test::child;

// Drives the real main window over a temporary copy of the delivered data files and follows which
// guide page it asks for. initTestCase sets the guide folder for the whole process. One test then
// changes tabs, opens the guide by key and by button, and moves through its history. The other
// makes the guide unreachable and counts the messages. Prompts go through a scripted guard, so no
// message box blocks the run and what was asked can be compared afterwards.
class TestAide : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageDeLOngletAffiche();
    void guideAbsent();

private:
    QString m_guide;
};

void TestAide::initTestCase()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    m_guide = QDir(test::programDir()).filePath(QStringLiteral("guide"));
    // A failure here stops the whole run before the tests start, and the folder tried is printed.
    QVERIFY2(QFileInfo::exists(QDir(m_guide).filePath(QStringLiteral("index.html"))),
             qPrintable(m_guide));
    setDossierGuide(m_guide);
}

void TestAide::pageDeLOngletAffiche()
{
    ScriptedPromptsGuard prompts;
    RechercheMajAuDemarrage = false;
    QTemporaryDir dir;
    QVERIFY(test::copyDeliveredFiles(dir.path()));
    TdmdDatas dm;
    dm.setDataDir(dir.path());
    // The window works on dm by pointer. It is declared after dm and dir, so it is destroyed
    // before the data and the temporary files.
    std::unique_ptr<TfrmMain> w = TfrmMain::create(&dm, dir.filePath(QStringLiteral("olmu.ini")));
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(pageAide(w.get()), QStringLiteral("premier-demarrage.html"));
    // "Paramètres" > "Application" names the data folder.
    auto *labDossier = child<QLabel>(w.get(), "labDossierDonnees");
    QCOMPARE(labDossier->text(), QDir::toNativeSeparators(dir.path()));

    auto *pgcMain = child<QTabWidget>(w.get(), "pgcMain");
    pgcMain->setCurrentWidget(child<QWidget>(w.get(), "tsCalcul"));
    QCOMPARE(pageAide(w.get()), QStringLiteral("calcul.html"));
    pgcMain->setCurrentWidget(child<QWidget>(w.get(), "tsNonConformite"));
    QCOMPARE(pageAide(w.get()), QStringLiteral("non-conformites.html"));
    auto *periodes = child<QWidget>(w.get(), "tsPeriodeNc");
    // QTabWidget puts its pages in an internal stacked widget, so the tab widget is the
    // grandparent of the page, not its parent.
    qobject_cast<QTabWidget *>(periodes->parentWidget()->parentWidget())->setCurrentWidget(periodes);
    QCOMPARE(pageAide(w.get()), QStringLiteral("periodes.html"));

    // F1, from the window.
    w->activateWindow();
    QTest::keyClick(w.get(), Qt::Key_F1);
    auto *aide = w->findChild<TfrmAide *>(QStringLiteral("frmAide"));
    QVERIFY(aide);
    QTRY_VERIFY(aide->isVisible());
    // The page follows the innermost tab shown: the outer tab alone would give
    // non-conformites.html.
    QCOMPARE(aide->source().fileName(), QStringLiteral("periodes.html"));
    auto *browser = child<QTextBrowser>(aide, "txtGuide");
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Créer une période d'observation")));
    test::saveScreenshot(aide, qEnvironmentVariable("OLMU_SCREENSHOT_DIR"),
                         QStringLiteral("aide-periodes"));
    QTest::mouseClick(child<QPushButton>(aide, "btnSommaire"), Qt::LeftButton);
    QCOMPARE(aide->source().fileName(), QStringLiteral("index.html"));
    // The move from periodes.html to index.html has left one step in the history, which the next
    // click takes back.
    QVERIFY(child<QPushButton>(aide, "btnPrecedent")->isEnabled());
    QTest::mouseClick(child<QPushButton>(aide, "btnPrecedent"), Qt::LeftButton);
    QCOMPARE(aide->source().fileName(), QStringLiteral("periodes.html"));

    // The "Aide" button of the bottom bar: the same window, at the tab shown.
    pgcMain->setCurrentWidget(child<QWidget>(w.get(), "tsCalcul"));
    QTest::mouseClick(child<QPushButton>(w.get(), "btnAide"), Qt::LeftButton);
    // The guide left open above must be reused: a second window would make this count 2 and leave
    // aide on the old page.
    QCOMPARE(w->findChildren<TfrmAide *>().size(), 1);
    QCOMPARE(aide->source().fileName(), QStringLiteral("calcul.html"));
    test::saveScreenshot(w.get(), qEnvironmentVariable("OLMU_SCREENSHOT_DIR"),
                         QStringLiteral("aide-fenetre-principale"));
    QTest::mouseClick(child<QPushButton>(aide, "btnFermer"), Qt::LeftButton);
    // Closing must destroy the guide window, not just hide it, and that may need a pass of the
    // event loop. The aide pointer is not used after this.
    QTRY_VERIFY(w->findChildren<TfrmAide *>().isEmpty());
    QVERIFY(prompts->asked.isEmpty());
    // Runs only when pictures are wanted; the very long path makes the label wrap.
    if (!qEnvironmentVariableIsEmpty("OLMU_SCREENSHOT_DIR")) {
        ApplicationPage page;
        page.setDossierDonnees(dir.path() + QStringLiteral("/un/dossier/de/donnees/assez/long/pour/voir/le/retour/a/la/ligne"));
        page.resize(760, 420);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        test::saveScreenshot(&page, qEnvironmentVariable("OLMU_SCREENSHOT_DIR"),
                             QStringLiteral("aide-application"));
    }
}

void TestAide::guideAbsent()
{
    ScriptedPromptsGuard prompts;
    QTemporaryDir empty;
    QWidget window;
    const QString message
        = QStringLiteral("Le guide de l'utilisateur n'est pas installé avec ce programme.");
    // Each of the two calls in this test must fail and add one message, hence the same text twice
    // in the list compared below.
    QVERIFY(!ouvreAide(&window, empty.path()));
    setDossierGuide(QString());
    // The test program's folder has no guide.
    QVERIFY(!ouvreAide(&window));
    QCOMPARE(prompts->messages(), (QStringList {message, message}));
    QVERIFY(window.findChildren<TfrmAide *>().isEmpty());
    // The folder is shared by the whole process, so it is put back for whatever runs next.
    setDossierGuide(m_guide);
}

QTEST_MAIN(TestAide)
#include "tst_aide.moc"
