// The pages that help decide, driven through their widgets on the delivered
// example: "Comparaison", "Sensibilité" and the selected line's own cost.
#include "CalculScreen.h"
#include "costing/CalculStore.h"
#include "costing/Comparaison.h"
#include "costing/CoutLigneLabel.h"
#include "costing/EtatComparaison.h"
#include "costing/SensibilitePage.h"
#include "storage/GCode.h"
#include "support/Screenshot.h"

#include <QBarSet>
#include <QBarCategoryAxis>
#include <QChartView>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QHorizontalStackedBarSeries>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

using namespace olmu;
using test::CalculScreen;
using test::child;
using test::saveScreenshot;

namespace {

// Items are found by the calculation's key, kept in their user data, and not by their row, so the
// tests do not depend on the order of the list. Returns null when no item has the key.
QListWidgetItem *itemDe(QListWidget *liste, qint64 cle)
{
    for (int i = 0; i < liste->count(); ++i) {
        if (liste->item(i)->data(Qt::UserRole).toLongLong() == cle)
            return liste->item(i);
    }
    return nullptr;
}

// Ticks or unticks a calculation with the keyboard, as the user does.
void basculeCalcul(QListWidget *liste, qint64 cle)
{
    QListWidgetItem *item = itemDe(liste, cle);
    QVERIFY(item);
    // The space key toggles the current item of the list that has the focus, so both must be set
    // before the key is sent. A second call for the same key undoes the first.
    liste->setFocus();
    liste->setCurrentItem(item);
    QTest::keyClick(liste, Qt::Key_Space);
}

QString dossierCaptures()
{
    return qEnvironmentVariable("OLMU_SCREENSHOT_DIR");
}

} // namespace

// Each test opens its own CalculScreen and finds the widgets by object name, so renaming a widget
// breaks the tests that look for it. The expected figures come from the core functions run on the
// same database, or are written out as displayed.
class TestCostDecisionPages : public QObject
{
    Q_OBJECT
private slots:
    void comparisonShowsTheCostOfEachCalculation();
    void comparisonAsksALockedCalculationsPassword();
    void comparisonPrintsAndExports();
    void sensitivityPage();
    void selectedLinesCost();
};

void TestCostDecisionPages::comparisonShowsTheCostOfEachCalculation()
{
    CalculScreen s;
    QVERIFY(s.open());
    // The copy is made after the screen is opened but before the tab is shown, and the list must
    // hold it: its calculations have to be read later than the opening.
    const qint64 copie = DupliqueCalcul(s.dm->dbMain(), 2);
    QVERIFY(copie > 2);
    QSqlQuery q(s.dm->dbMain());
    q.prepare(QStringLiteral("UPDATE Calcul SET CA_PREP_ETA=?, CA_TITRE=? WHERE CA_COMPTEUR=?"));
    q.addBindValue(15000);
    q.addBindValue(QStringLiteral("Plus de préparations"));
    q.addBindValue(copie);
    QVERIFY(q.exec());
    auto *onglets = child<QTabWidget>(s.page, "pgcCout");
    QTest::mouseClick(onglets->tabBar(), Qt::LeftButton, {},
                      onglets->tabBar()->tabRect(1).center());
    QCOMPARE(onglets->currentIndex(), 1);
    auto *liste = child<QListWidget>(s.page, "lstCalculsComparaison");
    QCOMPARE(liste->count(), 3);
    auto *tableau = child<QTableWidget>(s.page, "tblComparaison");
    QCOMPARE(tableau->columnCount(), 0);
    QVERIFY(!child<QPushButton>(s.page, "btnImprimerComparaison")->isEnabled());

    // One ticked calculation has nothing to be compared with, so the table stays without columns
    // until the second.
    basculeCalcul(liste, 2);
    QCOMPARE(tableau->columnCount(), 0);
    basculeCalcul(liste, copie);
    // Calculation 1 is ticked last on purpose: the columns must come out as 2, the copy, 1, which
    // is not the order of the keys.
    basculeCalcul(liste, 1);
    QCOMPARE(tableau->columnCount(), 3);
    QCOMPARE(tableau->rowCount(), NombreLignesComparaison);
    // The columns in the order ticked, the first one the reference.
    QCOMPARE(tableau->horizontalHeaderItem(0)->toolTip(),
             QStringLiteral("Exemple : unité de 12 000 préparations par an"));
    QCOMPARE(tableau->horizontalHeaderItem(1)->toolTip(), QStringLiteral("Plus de préparations"));
    const int total = int(LigneComparaison::Total);
    QCOMPARE(tableau->item(total, 0)->text(), QStringLiteral("748 317,33 €"));
    // The copy differs in its preparations and title, which do not enter the total, so the
    // difference is 0 and shows as a bare equals sign.
    QCOMPARE(tableau->item(total, 1)->text(), QStringLiteral("748 317,33 €\n="));
    QCOMPARE(tableau->item(total, 2)->text(),
             QStringLiteral("0,00 €\n-748 317,33 € (-100,00 %)"));
    const int prep = int(LigneComparaison::Preparations);
    // 15 000 - 12 000 = 3 000, and 3 000 / 12 000 = 25 %.
    QCOMPARE(tableau->item(prep, 1)->text(), QStringLiteral("15 000\n+3 000 (+25,00 %)"));
    const int cout = int(LigneComparaison::CoutPreparation);
    // The first line of a cell is the figure and the second its difference. The sum stands for 748
    // 317 and a third over 15 000 preparations, about 49.89.
    QCOMPARE(tableau->item(cout, 1)->text().section(QLatin1Char('\n'), 0, 0),
             formatMonnaie(748317.0 / 15000 + 1.0 / 3 / 15000));
    // The figures are those of the cost computation.
    const QList<qint64> ids = {2, copie, 1};
    auto *chart = child<QChartView>(s.page, "chtComparaison")->chart();
    QCOMPARE(chart->series().size(), 1);
    for (int i = 0; i < 3; ++i) {
        const auto r = CalculeResultats(s.dm->dbMain(), ids.at(i));
        QVERIFY(r);
        // Only the start of the text is compared, since the columns after the reference add their
        // difference below the figure.
        for (int ligne = 0; ligne < NombreLignesComparaison; ++ligne)
            QVERIFY(tableau->item(ligne, i)->text().startsWith(
                texteFigureComparaison(figureComparaison(*r, ligne), ligne)));
    }
    saveScreenshot(s.window.get(), dossierCaptures(), QStringLiteral("comparaison"));

    // Unticking the reference makes the next one the reference.
    basculeCalcul(liste, 2);
    QCOMPARE(tableau->columnCount(), 2);
    // The copy is now the reference, so calculation 1 is set against its 15 000 preparations and
    // no longer against the 12 000 of calculation 2.
    QCOMPARE(tableau->item(prep, 1)->text(), QStringLiteral("0\n-15 000 (-100,00 %)"));
    basculeCalcul(liste, 1);
    QCOMPARE(tableau->columnCount(), 0);
    QCOMPARE(child<QLabel>(s.page, "labComparaison")->text(),
             QStringLiteral("Cochez au moins deux calculs pour les comparer."));
}

void TestCostDecisionPages::comparisonAsksALockedCalculationsPassword()
{
    CalculScreen s;
    QVERIFY(s.open());
    QSqlQuery q(s.dm->dbMain());
    q.prepare(QStringLiteral("UPDATE Calcul SET CA_VEROUILLE=1, CA_PASSE=? WHERE CA_COMPTEUR=2"));
    // The column holds the hash and not the password itself, so the test has to store what
    // HashMotDePasse gives for the password typed later.
    q.addBindValue(HashMotDePasse(QStringLiteral("secret")));
    QVERIFY(q.exec());
    auto *onglets = child<QTabWidget>(s.page, "pgcCout");
    onglets->setCurrentIndex(1);
    auto *liste = child<QListWidget>(s.page, "lstCalculsComparaison");
    auto *tableau = child<QTableWidget>(s.page, "tblComparaison");
    basculeCalcul(liste, 1);

    // The answers are queued before the key press because the question is asked while the press is
    // handled. A wrong password must undo the tick, or the table would show the figures of a
    // locked calculation.
    s.prompts->inputAnswers = {QStringLiteral("faux")};
    basculeCalcul(liste, 2);
    QCOMPARE(itemDe(liste, 2)->checkState(), Qt::Unchecked);
    QCOMPARE(s.prompts->messages(), QStringList {QStringLiteral("Mot de passe erroné !")});
    QCOMPARE(tableau->columnCount(), 0);

    s.prompts->inputAnswers = {QVariant()}; // cancelled
    basculeCalcul(liste, 2);
    QCOMPARE(itemDe(liste, 2)->checkState(), Qt::Unchecked);

    s.prompts->inputAnswers = {QStringLiteral("secret")};
    basculeCalcul(liste, 2);
    QCOMPARE(itemDe(liste, 2)->checkState(), Qt::Checked);
    QCOMPARE(tableau->columnCount(), 2);
    // Given once, the password is not asked again while the page lives.
    basculeCalcul(liste, 2);
    // The first press unticks and the second ticks again. No answer is queued for them, so the
    // second column can come back only if the password is remembered.
    basculeCalcul(liste, 2);
    QCOMPARE(tableau->columnCount(), 2);
    QVERIFY(s.prompts->inputAnswers.isEmpty());
}

void TestCostDecisionPages::comparisonPrintsAndExports()
{
    CalculScreen s;
    QVERIFY(s.open());
    // Two copies of calculation 2 bring the number to four, the first count that no longer fits
    // the portrait page.
    QList<qint64> ids {2, 1};
    while (ids.size() < 4)
        ids.append(DupliqueCalcul(s.dm->dbMain(), 2));
    const auto calculs = CompareCalculs(s.dm->dbMain(), ids);
    QVERIFY(calculs);
    // Portrait up to three columns, landscape beyond.
    QCOMPARE(etatComparaison(calculs->mid(0, 3), QDate(2026, 12, 14)).setup.paper,
             QSizeF(210, 297));
    const report::Document doc = etatComparaison(*calculs, QDate(2026, 12, 14));
    QCOMPARE(doc.setup.paper, QSizeF(297, 210));
    QCOMPARE(doc.pageCount(), 1);
    QVERIFY(!report::pagesContaining(doc, QStringLiteral("-748 317,33 € (-100,00 %)")).isEmpty());
    // The workbook holds numbers: the total of the second column and its difference.
    const report::Table &t = doc.tables.first();
    // For the second calculation, cells 2, 3 and 4 hold the figure, the difference and the
    // percentage. Its total is 0, so the difference is minus the reference's total. The percentage
    // is stored as -100 and not as the fraction -1.
    const QVariantList totalRow = t.rows.at(int(LigneComparaison::Total));
    QCOMPARE(totalRow.at(2).typeId(), int(QMetaType::Double));
    QCOMPARE(totalRow.at(2).toDouble(), 0.0);
    QCOMPARE(totalRow.at(3).toDouble(), -calculs->first().total);
    QCOMPARE(totalRow.at(4).toDouble(), -100.0);

    auto *onglets = child<QTabWidget>(s.page, "pgcCout");
    onglets->setCurrentIndex(1);
    auto *liste = child<QListWidget>(s.page, "lstCalculsComparaison");
    basculeCalcul(liste, 2);
    basculeCalcul(liste, 1);
    QTemporaryDir sortie;
    // The name is given without an extension, and the file is then looked for as comparaison.xlsx,
    // so the export has to add it.
    s.prompts->fileAnswers = {sortie.filePath(QStringLiteral("comparaison"))};
    QTest::mouseClick(child<QPushButton>(s.page, "btnExporterComparaison"), Qt::LeftButton);
    // A missing file has a size of 0, so this one check covers both its existence and its having
    // some content.
    QVERIFY(QFileInfo(sortie.filePath(QStringLiteral("comparaison.xlsx"))).size() > 1000);
    QVERIFY(s.prompts->messages().isEmpty());
}

void TestCostDecisionPages::sensitivityPage()
{
    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    // The two inputs are joined into one value, which is read again at the end to show that moving
    // them in the computation left the stored ones alone.
    const QVariant avant = s.stored(QStringLiteral("SELECT CA_PREP_ETA || '/' || CA_FT_ISOLATEUR "
                                                   "FROM Calcul WHERE CA_COMPTEUR=2"));
    s.editor->setCurrentPage(TfrmCalculSimul::PageSensibilite);
    auto *base = child<QLabel>(s.editor, "labBaseSensibilite");
    QCOMPARE(base->text(),
             QStringLiteral("Coût de revient d'une préparation injectable : 62,36 €"));
    auto *tableau = child<QTableWidget>(s.editor, "tblSensibilite");
    const auto attendu = CalculeSensibilite(s.dm->dbMain(), 2);
    QVERIFY(attendu);
    QCOMPARE(tableau->rowCount(), int(attendu->entrees.size()));
    QCOMPARE(tableau->item(0, 0)->text(), QStringLiteral("Nombre de préparations annuelles"));
    // This column holds the cost with the input lowered: 62.36 / 0.9 is about 69.29.
    QCOMPARE(tableau->item(0, 2)->text(), formatMonnaie(attendu->base / 0.9));
    auto *tornade = child<QChartView>(s.editor, "chtTornade")->chart();
    QCOMPARE(tornade->series().size(), 1);
    auto *barres = qobject_cast<QHorizontalStackedBarSeries *>(tornade->series().first());
    QVERIFY(barres);
    QCOMPARE(barres->count(), 2);
    // The chart keeps the 12 widest swings while the table lists every input. The second set holds
    // haut - base, which is negative for the preparations: 62.36 / 1.1 - 62.36 is about -5.67.
    QCOMPARE(barres->barSets().first()->count(), 12);
    // The widest swing is drawn on top (the last category), every bar under
    // its own name although several names agree once shortened.
    QCOMPARE(barres->barSets().at(1)->at(11), attendu->entrees.first().haut - attendu->base);
    auto *noms = qobject_cast<QBarCategoryAxis *>(tornade->axes(Qt::Vertical).first());
    QVERIFY(noms);
    // QBarCategoryAxis does not accept the same category twice. The rank put before the shortened
    // name keeps the names distinct; without it, equal ones would be dropped and the bars would no
    // longer match their labels.
    QCOMPARE(noms->count(), 12);
    QVERIFY(noms->at(11).startsWith(QStringLiteral("1. Nombre de pr")));
    auto *courbe = child<QChartView>(s.editor, "chtCourbe")->chart();
    QCOMPARE(courbe->series().size(), 2);
    saveScreenshot(s.window.get(), dossierCaptures(), QStringLiteral("sensibilite"));

    // Another step, typed.
    auto *pas = child<QDoubleSpinBox>(s.editor, "edtPasSensibilite");
    // The old value is selected so that the typing replaces it, and Return commits the new one.
    pas->setFocus();
    pas->selectAll();
    QTest::keyClicks(pas, QStringLiteral("20"));
    QTest::keyClick(pas, Qt::Key_Return);
    QCOMPARE(s.editor->findChild<SensibilitePage *>()->resultat()->pas, 20.0);
    // At 20 % the lowered number of preparations is 0.8 of the original, so the cost becomes about
    // 77.95.
    QCOMPARE(tableau->item(0, 2)->text(), formatMonnaie(attendu->base / 0.8));
    // Nothing was written.
    QCOMPARE(s.stored(QStringLiteral("SELECT CA_PREP_ETA || '/' || CA_FT_ISOLATEUR "
                                     "FROM Calcul WHERE CA_COMPTEUR=2")),
             avant);
    // Another calculation selected: the page follows it.
    s.clickCalcul(1);
    // Calculation 1 has a total of 0, so its cost per preparation is 0 as well.
    QCOMPARE(base->text(),
             QStringLiteral("Coût de revient d'une préparation injectable : 0,00 €"));
}

void TestCostDecisionPages::selectedLinesCost()
{
    CalculScreen s;
    QVERIFY(s.open());
    s.clickCalcul(2);
    s.editor->setCurrentPage(TfrmCalculSimul::PageMateriel);
    auto *onglets = child<QTabBar>(s.editor, "tbcMatProduction");
    onglets->setCurrentIndex(1); // "Isolateurs"
    auto *label = child<CoutLigneLabel>(s.editor, "labCoutLigneMateriel");
    // The label is refreshed by a direct call, so the check does not depend on when it would
    // refresh itself. The line it describes is the current one of the table, whose key is read
    // next.
    label->actualise();
    const qint64 ligne = s.dm->tblMateriel->currentKey();
    QVERIFY(ligne > 0);
    const auto cout = CoutLigneMateriel(s.dm->dbMain(), 2, ligne);
    QVERIFY(cout);
    QCOMPARE(label->text(), texteCoutLigne(cout));
    QVERIFY(cout->montant > 0);
    QVERIFY2(label->text().startsWith(QStringLiteral("Coût annuel de la ligne : ")
                                      + formatMonnaie(cout->montant)),
             qPrintable(label->text()));
    QVERIFY(label->isVisible());
    QTest::qWait(20); // the layout gives the label its lines
    saveScreenshot(s.window.get(), dossierCaptures(), QStringLiteral("cout-ligne-materiel"));

    s.editor->setCurrentPage(TfrmCalculSimul::PagePreparation);
    auto *staff = child<CoutLigneLabel>(s.editor, "labCoutLignePersonnel");
    staff->actualise();
    const qint64 pe = s.dm->tblPersonnel->currentKey();
    QVERIFY(pe > 0);
    // The team must match the page shown: the key comes from the staff table, and the cost is
    // asked for the preparation team of calculation 2.
    const auto c = CoutLigneEquipe(s.dm->dbMain(), 2, Equipe::Preparation, pe);
    QVERIFY(c);
    QCOMPARE(staff->text(), texteCoutLigne(c));
    QVERIFY(staff->text().contains(QStringLiteral("% du coût total")));
    QTest::qWait(20);
    saveScreenshot(s.window.get(), dossierCaptures(), QStringLiteral("cout-ligne-personnel"));
}

// Widgets need a full QApplication, which this main function creates.
QTEST_MAIN(TestCostDecisionPages)
#include "tst_costdecisionpages.moc"
