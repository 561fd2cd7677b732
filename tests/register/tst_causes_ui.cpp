// The rate follow-up of the periods, the Pareto and criticality tabs, and
// the analysis grid's level, percentages, heat map and drill-down, driven
// as a user does.
#include "common/Prompts.h"
#include "common/ReportPreview.h"
#include "support/FindChild.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "support/WhenModal.h"
#include "register/AnalysePage.h"
#include "register/CausesNc.h"
#include "register/CriticitePage.h"
#include "register/DetailCellule.h"
#include "register/ParetoPage.h"
#include "register/PivotDonnees.h"
#include "register/PivotModel.h"
#include "report/ReportSettings.h"
#include "register/SuiviTauxDialog.h"
#include "storage/Datas_dmd.h"

#include <QAction>
#include <QApplication>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace olmu;
using olmu::test::child;
using olmu::test::whenModal;

namespace {

// Saves a picture of the widget when a screenshot directory is set. Otherwise it returns before
// the wait, so an ordinary run loses no time here.
void shoot(QWidget *w, const QString &name)
{
    if (test::screenshotDir().isEmpty())
        return;
    // Charts lay themselves out on the next turn of the event loop.
    QTest::qWait(100);
    test::saveScreenshot(w, test::screenshotDir(), name);
}

// Chooses an entry of a drop-down with the keyboard.
void choisit(QComboBox *box, const QString &texte)
{
    // Focus is given first because the entry is reached by key presses, as a user would do it, and
    // not by setting the index.
    box->setFocus();
    // findText gives -1 for a text the box does not hold. The check then leaves this helper alone:
    // the test is marked as failed, but the caller goes on with its next line.
    const int cible = box->findText(texte);
    QVERIFY2(cible >= 0, qPrintable(texte));
    // The keys walk one entry at a time, so the page also reacts to the entries passed on the way.
    // The loops end because each press moves the index by one: from 0 to 2 takes two presses of
    // Down.
    while (box->currentIndex() < cible)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > cible)
        QTest::keyClick(box, Qt::Key_Up);
}

// Reads one column from top to bottom, headings left out. A cell must exist in that column on each
// row, since item() returns null for a cell that was not set.
QStringList colonne(const QTableWidget *t, int c)
{
    QStringList l;
    for (int r = 0; r < t->rowCount(); ++r)
        l.append(t->item(r, c)->text());
    return l;
}

} // namespace

// The tests share one pattern. init() rebuilds the same small register, the test builds its page
// or button over m_dm, acts on it by keys, clicks and actions, then reads the widgets back by
// their object names. Modal windows are handled by a function registered with whenModal before the
// click that opens them. File names, typed texts and yes/no answers are queued in m_prompts
// beforehand.
class TestCausesUi : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void suiviDuTaux();
    void pareto();
    void criticite();
    void grilleEnPourcentagesEtCarteDeChaleur();
    void detailDUneCellule();
    void niveauEtapes();
    void dispositionsEnregistrees();

private:
    // Holds the database copy and the exported files. Declared before m_dm so that it is destroyed
    // after it: the database is let go before its directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<TdmdDatas> m_dm;
    // Stands in for the file, input and question boxes. A test queues its answers here before the
    // action that asks, and reads back what was asked or shown.
    std::unique_ptr<ScriptedPromptsGuard> m_prompts;
    // Usable once init() has opened the copy; before that m_dm is null.
    QSqlDatabase db() const { return m_dm->dbQualite(); }
};

// Services Dialyse (2), Écho (1), none (1); steps: Rupture ×3, Étiquette ×1.
// Periods: January (100 preparations, 2 NC), February (0), March (1 NC over 50).
void TestCausesUi::init()
{
    // The data module of the previous test is released before another copy is opened in the same
    // directory.
    m_dm.reset();
    m_dm = test::openDeliveredCopy(m_dir.path());
    QVERIFY(m_dm);
    m_prompts = std::make_unique<ScriptedPromptsGuard>();
    // A new store in memory for each test, so that settings kept by one test do not reach the next
    // or the user's own.
    report::installSettingsStore(std::make_unique<report::MemorySettingsStore>());
    const QSqlDatabase q = db();
    // Steps are removed before the non-conformities they refer to. The services and descriptions
    // delivered with the database stay, which is why the rows added below take keys from 901.
    test::execOrDie(q, QStringLiteral("delete from Etape_NonConformite"));
    test::execOrDie(q, QStringLiteral("delete from NonConformite"));
    test::execOrDie(q, QStringLiteral("delete from Periode"));
    test::execOrDie(q, QStringLiteral("insert into Service (SE_COMPTEUR, SE_NOM) values (901, "
                                      "'Dialyse'), (902, 'Écho')"));
    test::execOrDie(q, QStringLiteral("insert into Description (DE_COMPTEUR, DE_NOM, DE_POINT) "
                                      "values (901, 'Rupture de la poche', 0), (902, 'Étiquette', 0)"));
    // Number 4 has the service key 0, which reads as no service, and it gets no step below. It is
    // the "(vide)" line in both the description and the service counts.
    test::execOrDie(q, QStringLiteral(
                           "insert into NonConformite (NC_COMPTEUR, NC_NUMERO, NC_DATE, NC_SERVICE) "
                           "values (1, 1, '2026-01-05', 901), (2, 2, '2026-01-20', 901), "
                           "(3, 3, '2026-02-03', 902), (4, 4, '2026-03-10', 0)"));
    // Non-conformity 1 has two steps, and the one with the lower key (10, Rupture) is its first.
    // Rupture has the patient severities 3, 2, 1 and the staff severities 1, 2, 1; Étiquette has 1
    // and 4. The expected figures of the criticality test come from these.
    test::execOrDie(q, QStringLiteral(
                           "insert into Etape_NonConformite (EN_COMPTEUR, EN_NC, EN_DESCRIPTION, "
                           "EN_GR_PATIENT, EN_GR_PERSONNEL, EN_GR_PROCESS) values "
                           "(10, 1, 901, 3, 1, 1), (11, 1, 902, 1, 4, 1), (12, 2, 901, 2, 2, 2), "
                           "(13, 3, 901, 1, 1, 1)"));
    test::execOrDie(q, QStringLiteral(
                           "insert into Periode (PE_COMPTEUR, PE_DEBUT, PE_FIN, PE_NB_PREP, PE_NB_NC, "
                           "PE_TERMINEE) values (81, '2026-01-01', '2026-01-31', 100, 2, 0), "
                           "(82, '2026-02-01', '2026-02-28', 0, 1, 0), "
                           "(83, '2026-03-01', '2026-03-31', 50, 1, 0)"));
    // The rows were written by SQL, behind the back of the tables already open, so both are read
    // again.
    m_dm->tblNonConformite->refresh();
    m_dm->tblPeriodeQualite->refresh();
}

void TestCausesUi::cleanup()
{
    // Released here and not left to the next init(): an assignment there would build the new guard
    // before destroying the old one, and the two would overlap.
    m_prompts.reset();
}

void TestCausesUi::suiviDuTaux()
{
    QWidget page;
    // The button belongs to the page, which deletes it when the test returns.
    auto *bouton = new BoutonSuiviTaux(m_dm.get(), &page);
    page.show();
    // A period being typed is stored before the chart reads the periods.
    DataTable *periodes = m_dm->tblPeriodeQualite;
    // March is the third period. Its 50 preparations become 100 and the edit is left open on
    // purpose: a chart drawn from the stored value would give 1 / 50 = 2 % in place of 1 %.
    periodes->setCurrentRow(2);
    periodes->edit();
    periodes->setValue(QStringLiteral("PE_NB_PREP"), 100);
    const QString png = m_dir.filePath(QStringLiteral("taux.png"));
    (*m_prompts)->fileAnswers = {png};
    // The checks inside the function below count for nothing if no dialog opens. This flag, tested
    // after the click, makes that case fail.
    bool vu = false;
    whenModal([&](QWidget *w) {
        vu = true;
        auto *dlg = qobject_cast<SuiviTauxDialog *>(w);
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Suivi du taux"));
        // January 2 / 100 and March 1 / 100: February has no preparations.
        QCOMPARE(dlg->suivi().points.size(), 2);
        // 3 non-conformities over 200 preparations give 1.5 %. The plain mean of 2 % and 1 % is
        // the same here, since both periods have 100 preparations.
        QCOMPARE(*dlg->suivi().centre, 1.5);
        auto *grille = child<QTableWidget>(dlg, "grdSuiviTaux");
        QCOMPARE(colonne(grille, 0), (QStringList {"01/01/2026", "01/03/2026"}));
        QCOMPARE(colonne(grille, 4), (QStringList {"2,000", "1,000"}));
        QVERIFY(child<QLabel>(dlg, "labCentre")->text().startsWith(
            QStringLiteral("Taux moyen (ligne centrale) : 1,500 % sur 2 période(s)")));
        // Rate, centre, two limits and the two kinds of signal.
        QCOMPARE(child<QChartView>(dlg, "fchSuiviTaux")->chart()->series().size(), 6);
        shoot(dlg, QStringLiteral("suivi_taux"));
        // The export takes the file name queued above. The dialog is closed last, which lets the
        // click that opened it return.
        QTest::mouseClick(child<QPushButton>(dlg, "btnExporterTaux"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(dlg, "btnFermer"), Qt::LeftButton);
    });
    QTest::mouseClick(bouton, Qt::LeftButton);
    QVERIFY(vu);
    // Opening the follow-up ended the edit. That the value was stored and not dropped is seen from
    // the 1,000 % of March above.
    QCOMPARE(periodes->state(), DataTable::Browse);
    QVERIFY((*m_prompts)->messages().isEmpty());
    // Loading the file shows that it holds a readable image, which its mere existence would not.
    QImage image(png);
    QVERIFY(!image.isNull());
}

void TestCausesUi::pareto()
{
    ParetoPage page(m_dm.get());
    page.resize(1100, 600);
    page.show();
    // The page stands alone here, outside the tabs of the application, so the handler that fills
    // it on display is called by hand.
    page.tsParetoShow();
    auto *grille = child<QTableWidget>(&page, "grdPareto");
    // Description of the first step: Rupture 3, (vide) 1.
    QCOMPARE(colonne(grille, 0), (QStringList {"Rupture de la poche", "(vide)"}));
    // The cumulative share: 3 of 4 is 75 %, then 4 of 4 is 100 %. Étiquette does not appear
    // because it is the second step of its non-conformity, and this level looks at the first.
    QCOMPARE(colonne(grille, 3), (QStringList {"75,00", "100,00"}));
    choisit(child<QComboBox>(&page, "cbbChampPareto"), QStringLiteral("Service"));
    // Ties in French order, the empty value last.
    QCOMPARE(colonne(grille, 0), (QStringList {"Dialyse", "Écho", "(vide)"}));
    QCOMPARE(colonne(grille, 1), (QStringList {"2", "1", "1"}));
    // The field stays on Service while the level and the period change. January then holds the two
    // steps of number 1 and the one of number 2, all from Dialyse: 3.
    choisit(child<QComboBox>(&page, "cbbNiveauPareto"), QStringLiteral("Toutes les étapes"));
    choisit(child<QComboBox>(&page, "cbbPeriodePareto"),
            QStringLiteral("Période du 01/01/2026 au 31/01/2026"));
    QCOMPARE(colonne(grille, 0), QStringList {"Dialyse"});
    QCOMPARE(colonne(grille, 1), QStringList {"3"});
    // Bars, the cumulative line and the 80 % line.
    QChart *chart = child<QChartView>(&page, "fchPareto")->chart();
    QCOMPARE(chart->series().size(), 3);
    QVERIFY(qobject_cast<QBarSeries *>(chart->series().at(0)));
    // Back to the whole register before printing: the check for "Écho" in the printed pages could
    // not hold with January alone.
    choisit(child<QComboBox>(&page, "cbbPeriodePareto"), QStringLiteral("Toutes les périodes"));
    shoot(&page, QStringLiteral("pareto"));
    // Printed: the chart's page, then the table.
    int pages = 0;
    // The preview exists only while this function runs, so the page count is carried out in a
    // variable. It stays 0, and fails below, if no preview opens.
    whenModal([&](QWidget *w) {
        auto *preview = qobject_cast<ReportPreview *>(w);
        QVERIFY(preview);
        pages = preview->document().pageCount();
        QVERIFY(!report::pagesContaining(preview->document(), QStringLiteral("Écho")).isEmpty());
        preview->reject();
    });
    QTest::mouseClick(child<QPushButton>(&page, "btnImprimerPareto"), Qt::LeftButton);
    QCOMPARE(pages, 2);
    const QString svg = m_dir.filePath(QStringLiteral("pareto.svg"));
    (*m_prompts)->fileAnswers = {svg};
    QTest::mouseClick(child<QPushButton>(&page, "btnExporterPareto"), Qt::LeftButton);
    // The size is 0 for a file that does not exist as well as for an empty one, so one check
    // covers both.
    QVERIFY(QFile(svg).size() > 0);
}

void TestCausesUi::criticite()
{
    CriticitePage page(m_dm.get());
    page.resize(1100, 600);
    page.show();
    page.tsCriticiteShow();
    auto *grille = child<QTableWidget>(&page, "grdCriticite");
    // Highest of the three: Rupture 3 steps, max 3 -> 9; Étiquette 1 × 4 -> 4.
    QCOMPARE(colonne(grille, 1), (QStringList {"Rupture de la poche", "Étiquette"}));
    QCOMPARE(colonne(grille, 5), (QStringList {"9", "4"}));
    // On the staff axis Rupture scores 3 × 2 = 6 and Étiquette 1 × 4 = 4, so the ranking holds
    // although the highest severity is now Étiquette's. The average for Rupture is (1 + 2 + 1) / 3
    // = 1,33.
    choisit(child<QComboBox>(&page, "cbbAxeGravite"), QStringLiteral("Gravité personnel"));
    QCOMPARE(colonne(grille, 1), (QStringList {"Rupture de la poche", "Étiquette"}));
    QCOMPARE(colonne(grille, 3), (QStringList {"2", "4"}));
    QCOMPARE(colonne(grille, 4), (QStringList {"1,33", "4,00"}));
    // One point per description, each named with its rank.
    QChart *chart = child<QChartView>(&page, "fchCriticite")->chart();
    QCOMPARE(chart->series().size(), 2);
    QCOMPARE(chart->series().at(0)->name(), QStringLiteral("1. Rupture de la poche"));
    shoot(&page, QStringLiteral("criticite"));
    int pages = 0;
    whenModal([&](QWidget *w) {
        auto *preview = qobject_cast<ReportPreview *>(w);
        QVERIFY(preview);
        pages = preview->document().pageCount();
        preview->reject();
    });
    QTest::mouseClick(child<QPushButton>(&page, "btnImprimerCriticite"), Qt::LeftButton);
    QCOMPARE(pages, 2);
}

void TestCausesUi::grilleEnPourcentagesEtCarteDeChaleur()
{
    AnalysePage page(m_dm.get());
    page.resize(1200, 700);
    page.show();
    auto *grille = child<QTableView>(&page, "fcgrdNc");
    // The figures are read from the model, by row and column; row 0 and column 0 hold headings.
    auto *modele = qobject_cast<PivotModel *>(grille->model());
    QVERIFY(modele);
    // Dialyse 2, Écho 1, (vide) 1, Total 4 (heading row first).
    QCOMPARE(modele->index(1, 1).data().toString(), QStringLiteral("2"));
    choisit(child<QComboBox>(&page, "cbbAffichage"), QStringLiteral("% du total général"));
    QCOMPARE(modele->index(1, 1).data().toString(), QStringLiteral("50,00 %"));
    QCOMPARE(modele->index(2, 1).data().toString(), QStringLiteral("25,00 %"));
    QCOMPARE(modele->index(4, 1).data().toString(), QStringLiteral("100,00 %"));
    // The heat map: the largest value darkest, the total left alone.
    QVERIFY(!modele->couleurChaleur(1, 1));
    child<QAction>(&page, "actCarteChaleur")->trigger();
    // Both cells must have a colour before they are read. This holds because the heat map was
    // switched on just above; before that, the same call gave nothing.
    const QColor fort = *modele->couleurChaleur(1, 1), faible = *modele->couleurChaleur(2, 1);
    QVERIFY(fort.lightnessF() < faible.lightnessF());
    QVERIFY(!modele->couleurChaleur(4, 1));
    // The text turns white on the dark cell and stays black on the pale one, so that both can be
    // read.
    QCOMPARE(modele->index(1, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::white));
    QCOMPARE(modele->index(2, 1).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
    shoot(&page, QStringLiteral("grille_pourcentages"));
}

void TestCausesUi::detailDUneCellule()
{
    AnalysePage page(m_dm.get());
    page.resize(1200, 700);
    page.show();
    auto *grille = child<QTableView>(&page, "fcgrdNc");
    QStringList numeros;
    QString titre;
    bool fiche = false;
    // Registered before the double click, which does not return until the detail window is closed.
    // The title and the numbers are copied out because the window is gone by the time they are
    // compared.
    whenModal([&](QWidget *w) {
        auto *detail = qobject_cast<DetailCellule *>(w);
        QVERIFY(detail);
        titre = child<QLabel>(detail, "labDetailCellule")->text();
        numeros = colonne(child<QTableWidget>(detail, "grdDetailCellule"), 0);
        // Number 1 has two steps yet takes one line, with the description of its first.
        QCOMPARE(colonne(child<QTableWidget>(detail, "grdDetailCellule"), 3),
                 (QStringList {"Rupture de la poche", "Rupture de la poche"}));
        shoot(detail, QStringLiteral("detail_cellule"));
        // The sheet of the selected one opens in the preview.
        whenModal([&](QWidget *p) {
            fiche = qobject_cast<ReportPreview *>(p) != nullptr;
            // Whatever window opened is closed, even if it is not the preview. The flag then
            // reports the failure, and the run is not left waiting on a modal window.
            static_cast<QDialog *>(p)->reject();
        });
        QTest::mouseClick(child<QPushButton>(detail, "btnFicheDetail"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(detail, "btnFermer"), Qt::LeftButton);
    });
    // Double click on Dialyse's count.
    const QRect r = grille->visualRect(grille->model()->index(1, 1));
    // visualRect gives coordinates of the viewport, so the clicks go to the viewport and not to
    // the view itself.
    QTest::mouseClick(grille->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::mouseDClick(grille->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QCOMPARE(titre, QStringLiteral("Service = Dialyse : 2 non-conformité(s)"));
    QCOMPARE(numeros, (QStringList {"1", "2"}));
    QVERIFY(fiche);
}

void TestCausesUi::niveauEtapes()
{
    AnalysePage page(m_dm.get());
    page.show();
    auto *modele = qobject_cast<PivotModel *>(child<QTableView>(&page, "fcgrdNc")->model());
    choisit(child<QComboBox>(&page, "cbbNiveau"), QStringLiteral("Étapes"));
    // Dialyse has three steps, the grand total five rows (four steps and a
    // non-conformity without any).
    QCOMPARE(modele->index(1, 1).data().toString(), QStringLiteral("3"));
    // The grand total is on the last row, found from the row count because the number of rows
    // depends on the layout.
    QCOMPARE(modele->index(modele->rowCount() - 1, 1).data().toString(), QStringLiteral("5"));
    // Showing "Analyses" again comes back to the default: a row per non-conformity.
    page.tsAnalyseShow();
    QCOMPARE(child<QComboBox>(&page, "cbbNiveau")->currentText(), QStringLiteral("Non-conformités"));
    QCOMPARE(modele->index(modele->rowCount() - 1, 1).data().toString(), QStringLiteral("4"));
}

// A layout saved under a name comes back whole, level and display included;
// the default layout stays first.
void TestCausesUi::dispositionsEnregistrees()
{
    AnalysePage page(m_dm.get());
    page.resize(1200, 700);
    page.show();
    auto *donnees = child<PivotDonnees>(&page, "tsAnalyseNcDonnees");
    auto *modele = qobject_cast<PivotModel *>(child<QTableView>(&page, "fcgrdNc")->model());
    auto *liste = child<QComboBox>(&page, "cbbDisposition");
    QCOMPARE(liste->count(), 1);
    QCOMPARE(liste->currentText(), QStringLiteral("Disposition par défaut"));
    // The default layout is the current one, and it cannot be deleted.
    QVERIFY(!child<QAction>(&page, "actSupprimerDisposition")->isEnabled());
    choisit(child<QComboBox>(&page, "cbbNiveau"), QStringLiteral("Étapes"));
    donnees->ajouteChamp(donnees->zone(QStringLiteral("zoneColonnes")),
                         *ChampParNom(page.table(), QStringLiteral("DATE:mois")));
    // The grid may be worked out again on a later turn of the event loop, so the check is retried
    // until the month heading shows up.
    QTRY_COMPARE(modele->index(1, 1).data().toString(), QStringLiteral("Janvier"));
    choisit(child<QComboBox>(&page, "cbbAffichage"), QStringLiteral("% du total de la ligne"));
    child<QAction>(&page, "actCarteChaleur")->trigger();
    // Flattens the whole grid, headings included, into one list. Two lists are equal when each
    // cell has the same text at the same place.
    auto grille = [modele] {
        QStringList t;
        for (int r = 0; r < modele->rowCount(); ++r)
            for (int c = 0; c < modele->columnCount(); ++c)
                t.append(modele->index(r, c).data().toString());
        return t;
    };
    // Taken before saving, with level, display and month column set, as the reference for the
    // layout chosen again later.
    const QStringList mensuel = grille();
    QVERIFY(mensuel.contains(QStringLiteral("60,00 %"))); // 3 of the 5 steps in January
    (*m_prompts)->inputAnswers = {QStringLiteral("Par mois")};
    child<QAction>(&page, "actEnregistrerDisposition")->trigger();
    QCOMPARE(liste->count(), 2);
    QCOMPARE(liste->currentText(), QStringLiteral("Par mois"));

    // Back to the default: one row per non-conformity, values, no heat map.
    choisit(liste, QStringLiteral("Disposition par défaut"));
    QCOMPARE(child<QComboBox>(&page, "cbbNiveau")->currentText(), QStringLiteral("Non-conformités"));
    QCOMPARE(modele->index(1, 1).data().toString(), QStringLiteral("2"));
    QVERIFY(!modele->carteChaleur());
    // Chosen again, the saved one comes back as it was.
    choisit(liste, QStringLiteral("Par mois"));
    QCOMPARE(child<QComboBox>(&page, "cbbNiveau")->currentText(), QStringLiteral("Étapes"));
    QCOMPARE(child<QComboBox>(&page, "cbbAffichage")->currentText(), QStringLiteral("% du total de la ligne"));
    QVERIFY(modele->carteChaleur());
    // Compares the months, the percentages and the totals in one go, which the two drop-downs
    // alone would not show.
    QCOMPARE(grille(), mensuel);
    shoot(&page, QStringLiteral("disposition_enregistree"));

    // The same name again asks first; No keeps the saved one.
    (*m_prompts)->inputAnswers = {QStringLiteral("Par mois")};
    (*m_prompts)->questionAnswers = {false};
    child<QAction>(&page, "actEnregistrerDisposition")->trigger();
    QCOMPARE((*m_prompts)->asked.last().text,
             QStringLiteral("La disposition « Par mois » existe déjà. Voulez-vous la remplacer ?"));
    // The default layout's name is refused.
    (*m_prompts)->inputAnswers = {QStringLiteral("Disposition par défaut")};
    child<QAction>(&page, "actEnregistrerDisposition")->trigger();
    QCOMPARE((*m_prompts)->messages().last(),
             QStringLiteral("Ce nom est celui de la disposition par défaut : choisissez-en un autre."));
    // Neither the refusal to replace nor the refused name added an entry.
    QCOMPARE(liste->count(), 2);
    // Another window of the analyses offers it too; deleting asks first.
    AnalysePage autre(m_dm.get());
    QCOMPARE(child<QComboBox>(&autre, "cbbDisposition")->count(), 2);
    (*m_prompts)->questionAnswers = {true};
    // "Par mois" is still the current layout at this point, and the current one is what gets
    // deleted; the question below names it.
    child<QAction>(&page, "actSupprimerDisposition")->trigger();
    QCOMPARE(liste->count(), 1);
    QCOMPARE((*m_prompts)->asked.last().text,
             QStringLiteral("Voulez-vous réellement supprimer la disposition « Par mois » ?"));
}

// This main creates a QApplication, which the widgets and charts of these tests need.
QTEST_MAIN(TestCausesUi)
#include "tst_causes_ui.moc"
