// The export controls of the periods and the analyses' grid and chart,
// driven as a user does.
#include "common/Prompts.h"
#include "support/FindChild.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"
#include "register/AnalysePage.h"
#include "register/BarreExport.h"
#include "register/PivotDonnees.h"
#include "register/PivotGraphique.h"
#include "register/PivotModel.h"
#include "storage/Datas_dmd.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QTabWidget>
#include <QTableView>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace olmu;
using olmu::test::child;

namespace {

// Operates the export bar and the analysis page through their child widgets, with clicks, drops
// and actions, then checks the messages, grid texts, files and chart that result. Each test starts
// from a new copy of the delivered files holding four non-conformities, few enough for the
// expected figures to be counted by hand. Scripted prompts take the place of the dialogs: they
// supply the file names and record what was asked. Fields are placed either by real drop events or
// by a direct call, and pending events are run before the grid is read.
void exec(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// Texts of a grid row.
QStringList ligne(const PivotModel *m, int row)
{
    QStringList l;
    // The texts come from the display data of the model, so figures are compared as the user sees
    // them, headings and totals included.
    for (int c = 0; c < m->columnCount(); ++c)
        l.append(m->index(row, c).data().toString());
    return l;
}

QListWidgetItem *itemChamp(QListWidget *list, const QString &text)
{
    // The match is exact, so "Date" does not find "Date (Année)". A missing field gives null,
    // which the caller has to test before using the item.
    const auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Drops an item of `from` on `to` through the drop machinery of the views:
// before the item at `row` of `to`, or after the last one when -1.
void glisse(QListWidget *from, QListWidgetItem *item, QListWidget *to, Qt::DropAction action,
            int row = -1)
{
    // The caller owns the object that mimeData() returns. It must outlive the three events below,
    // which only point to it.
    std::unique_ptr<QMimeData> mime(
        from->model()->mimeData({from->indexFromItem(item)}));
    // For a given row the point is 5 pixels in and 1 below the top of the item, near enough to its
    // upper edge to mean "before it". Otherwise it is 5 pixels inside the bottom left corner of
    // the viewport, below the last item of a short list.
    const QPoint at = row >= 0 ? to->visualItemRect(to->item(row)).topLeft() + QPoint(5, 1)
                               : to->viewport()->rect().bottomLeft() - QPoint(-5, 5);
    // The events follow the order of a real drag: enter, move, drop. They go to the viewport, the
    // widget that receives them in a scrolling view.
    QDragEnterEvent enter(at, action, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to->viewport(), &enter);
    QDragMoveEvent move(at, action, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to->viewport(), &move);
    QDropEvent drop(at, action, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to->viewport(), &drop);
    // What the dragging view does after a move.
    if (drop.isAccepted() && drop.dropAction() == Qt::MoveAction)
        delete from->takeItem(from->row(item));
    // Runs the work left pending by the drop, so that the caller can read the updated grid at
    // once.
    QCoreApplication::processEvents();
}

} // namespace

class TestAnalyseUi : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void exportSansDocument();
    void exportPeriodeIncomplete();
    void exportEcritLeClasseur();
    void exportAnnuleSansFichier();
    void modeleDeGrille();
    void dispositionParDefautAChaqueAffichage();
    void glisserDeposer();
    void filtreEtAgregat();
    void barreOutils();
    void graphiqueSuitLaGrille();

private:
    // Declared before the data module and so destroyed after it: the database is released before
    // the folder disappears.
    QTemporaryDir m_dir;
    std::unique_ptr<TdmdDatas> m_dm;
    std::unique_ptr<ScriptedPromptsGuard> m_prompts;
    QSqlDatabase db() const { return m_dm->dbQualite(); }
};

// Three services: A twice (2025, 2026), B once (2026), one without service.
void TestAnalyseUi::init()
{
    // The previous data module is closed first, because the new copy is made in the same folder.
    m_dm.reset();
    m_dm = test::openDeliveredCopy(m_dir.path());
    QVERIFY(m_dm);
    // A new guard for each test means that the list of messages starts empty and no answer is left
    // over from the test before.
    m_prompts = std::make_unique<ScriptedPromptsGuard>();
    exec(db(), QStringLiteral("delete from Etape_NonConformite"));
    exec(db(), QStringLiteral("delete from NonConformite"));
    exec(db(), QStringLiteral("delete from Periode"));
    exec(db(), QStringLiteral("insert into Service (SE_COMPTEUR, SE_NOM) values (901, 'Service A'), "
                              "(902, 'Service B')"));
    // Service 0 matches no service, so number 4 falls under "(vide)". Numbers 2, 3 and 4 are in
    // March 2026, the period used by the export tests, and number 1 is outside it.
    exec(db(), QStringLiteral("insert into NonConformite (NC_NUMERO, NC_DATE, NC_SERVICE) values "
                              "(1, '2025-06-10', 901), (2, '2026-03-05', 901), "
                              "(3, '2026-03-20', 902), (4, '2026-03-25', 0)"));
    // Selecting from NonConformite gives one step to each row, with the real keys whatever values
    // the database assigned. A count of steps thus equals a count of non-conformities.
    exec(db(), QStringLiteral("insert into Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, "
                              "EN_DESCRIPTION, EN_DECISION) select NC_COMPTEUR, 1, 1, 1, 1 from "
                              "NonConformite"));
    // The inserts went around the tables, which are read again to see them.
    m_dm->tblNonConformite->refresh();
    m_dm->tblPeriodeQualite->refresh();
}

void TestAnalyseUi::cleanup()
{
    m_prompts.reset();
}

void TestAnalyseUi::exportSansDocument()
{
    BarreExport barre(m_dm.get());
    barre.show();
    barre.activateWindow();
    // Keyboard focus only exists in an active window, so the test waits for it. Without this the
    // last check on the focus could not hold.
    QVERIFY(QTest::qWaitForWindowActive(&barre));
    child<QPushButton>(&barre, "btnExporter")->setFocus();
    // No document is chosen at the start, which is what makes the first click ask for one.
    QCOMPARE(child<QComboBox>(&barre, "cbbExport")->currentIndex(), -1);
    QCOMPARE(child<QComboBox>(&barre, "cbbExport")->count(), 2);
    QCOMPARE(child<QComboBox>(&barre, "cbbExport")->itemText(1), QStringLiteral("Liste des non-conformités (détail)"));
    QVERIFY(child<QPushButton>(&barre, "btnExporter")->toolTip().isEmpty());
    QCOMPARE(child<QPushButton>(&barre, "btnExporter")->statusTip(),
             QStringLiteral("Exporte le document sélectionné au format Excel"));
    QTest::mouseClick(child<QPushButton>(&barre, "btnExporter"), Qt::LeftButton);
    QCOMPARE((*m_prompts)->messages(),
             QStringList {QStringLiteral("Veuillez sélectionner le document à exporter")});
    // The focus was put on the button beforehand, so finding it on the list proves that the
    // refusal moved it there.
    QVERIFY(child<QComboBox>(&barre, "cbbExport")->hasFocus());
}

void TestAnalyseUi::exportPeriodeIncomplete()
{
    BarreExport barre(m_dm.get());
    child<QComboBox>(&barre, "cbbExport")->setCurrentIndex(0);
    // No period at all, then one without an end date: refused before the
    // save dialog, naming what is missing.
    QTest::mouseClick(child<QPushButton>(&barre, "btnExporter"), Qt::LeftButton);
    DataTable *periodes = m_dm->tblPeriodeQualite;
    // The new period is left unposted on purpose, with a start date and no end date, as when the
    // user clicks while still typing.
    periodes->append();
    periodes->setValue(QStringLiteral("PE_DEBUT"), QDate(2026, 3, 1));
    QTest::mouseClick(child<QPushButton>(&barre, "btnExporter"), Qt::LeftButton);
    QCOMPARE((*m_prompts)->messages(),
             (QStringList {"Aucune période n'est sélectionnée : ajoutez une période d'observation "
                           "avant d'exporter.",
                           "La période sélectionnée n'a pas de date de fin : saisissez-la avant "
                           "d'exporter."}));
    // The prompts also record the questions asked, so this shows that neither attempt got as far
    // as the choice of a file.
    for (const ScriptedPrompts::Asked &a : (*m_prompts)->asked)
        QVERIFY(a.kind != QLatin1String("saveFile"));
    // The period being typed was posted first.
    QCOMPARE(periodes->state(), DataTable::Browse);
}

void TestAnalyseUi::exportEcritLeClasseur()
{
    DataTable *periodes = m_dm->tblPeriodeQualite;
    periodes->append();
    // Both dates are set but the row is not posted here; the export posts the period being typed
    // before it uses it.
    periodes->setValue(QStringLiteral("PE_DEBUT"), QDate(2026, 3, 1));
    periodes->setValue(QStringLiteral("PE_FIN"), QDate(2026, 3, 31));
    BarreExport barre(m_dm.get());
    child<QComboBox>(&barre, "cbbExport")->setCurrentIndex(1);
    QString filtre, nom;
    (*m_prompts)->onAsk = [&](const ScriptedPrompts::Asked &a) {
        // Other kinds of prompt pass through here too. Only the save dialog carries the proposed
        // name and the filter to be checked.
        if (a.kind == QLatin1String("saveFile")) {
            nom = a.initialPath;
            filtre = a.filter;
        }
    };
    // Cancelled: nothing written, nothing said.
    QTest::mouseClick(child<QPushButton>(&barre, "btnExporter"), Qt::LeftButton);
    QVERIFY((*m_prompts)->messages().isEmpty());
    // Only the part after the last slash is compared, since the folder proposed depends on the
    // machine.
    QCOMPARE(nom.section(QLatin1Char('/'), -1), QStringLiteral("Non-conformités-détail.xlsx"));
    QCOMPARE(filtre, QStringLiteral("Fichiers Excel (*.xlsx)"));

    // The one without a service is not in the detailed list.
    const QString file = m_dir.filePath(QStringLiteral("mars"));
    (*m_prompts)->fileAnswers = {file};
    QTest::mouseClick(child<QPushButton>(&barre, "btnExporter"), Qt::LeftButton);
    // The answer was "mars" without an extension, so the export has to add .xlsx itself.
    QVERIFY(QFile::exists(file + QStringLiteral(".xlsx")));
    // One message in all, since the cancelled attempt before said nothing. The two rows announced
    // are numbers 2 and 3: number 1 is out of the period and number 4 has no service.
    QCOMPARE((*m_prompts)->messages().size(), 1);
    QVERIFY2((*m_prompts)->messages().first().startsWith(
                 QStringLiteral("Exportation terminée : 2 ligne(s) exportée(s)")),
             qPrintable((*m_prompts)->messages().first()));
    // The wait cursor must be gone after the export, or the whole application would keep showing
    // it.
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

// A long export runs on a worker thread: the interface thread keeps running
// (a probe timer fires meanwhile), its window shows the rows written, and
// "Annuler" leaves neither the workbook nor its temporary file.
void TestAnalyseUi::exportAnnuleSansFichier()
{
    // The recursive query counts i from 1 to 150000 and inserts one step for each, enough for the
    // export to last until the cancel click arrives.
    exec(db(), QStringLiteral("insert into Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, "
                              "EN_DESCRIPTION, EN_DECISION) with recursive n(i) as (select 1 "
                              "union all select i + 1 from n where i < 150000) select 2, 1, 1, 1, 1 "
                              "from n"));
    DataTable *periodes = m_dm->tblPeriodeQualite;
    periodes->append();
    periodes->setValue(QStringLiteral("PE_DEBUT"), QDate(2026, 3, 1));
    periodes->setValue(QStringLiteral("PE_FIN"), QDate(2026, 3, 31));
    BarreExport barre(m_dm.get());
    barre.show();
    child<QComboBox>(&barre, "cbbExport")->setCurrentIndex(1);
    // A folder of its own, so that whatever is found in it at the end was left by the export.
    QTemporaryDir sortie;
    (*m_prompts)->fileAnswers = {sortie.filePath(QStringLiteral("gros.xlsx"))};

    int sondes = 0;
    // The click on "btnExporter" returns only when the export is over. This timer can therefore
    // fire only if events are handled during the export, and a count above zero proves it.
    QTimer sonde;
    sonde.setInterval(20);
    connect(&sonde, &QTimer::timeout, this, [&] { ++sondes; });
    QString vu;
    QTimer annule;
    annule.setInterval(10);
    connect(&annule, &QTimer::timeout, this, [&] {
        // The progress window is created by the export, so it is searched for by name among the
        // top-level windows at each tick.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("dlgProgressionExport") || !w->isVisible())
                continue;
            const QString texte = child<QLabel>(w, "labProgression")->text();
            // As long as the text does not mention rows, nothing is cancelled and the next tick
            // tries again. The click thus comes once the export has really begun to report rows.
            if (!texte.contains(QStringLiteral("lignes")))
                return;
            vu = texte;
            // Stopped before the picture and the click, so that a further tick cannot press the
            // button a second time.
            annule.stop();
            if (!test::screenshotDir().isEmpty())
                test::saveScreenshot(w, test::screenshotDir(), QStringLiteral("progression-export"));
            QTest::mouseClick(child<QPushButton>(w, "btnAnnuler"), Qt::LeftButton);
        }
    });
    sonde.start();
    annule.start();
    QTest::mouseClick(child<QPushButton>(&barre, "btnExporter"), Qt::LeftButton);
    sonde.stop();
    annule.stop();
    // If the window was never seen, the text is still empty and this fails, so a quick export that
    // escaped the cancel cannot pass for a cancelled one.
    QVERIFY2(vu.startsWith(QStringLiteral("Exportation en cours... (")), qPrintable(vu));
    QVERIFY(sondes > 0);
    QVERIFY((*m_prompts)->messages().isEmpty());
    // Hidden files are listed too, since a temporary file might have a name that a plain listing
    // leaves out.
    QCOMPARE(QDir(sortie.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestAnalyseUi::modeleDeGrille()
{
    AnalysePage page(m_dm.get());
    // The page is never shown here: the handler is called directly to load the data and set the
    // default layout.
    page.tsAnalyseShow();
    PivotDonnees *d = child<PivotDonnees>(&page, "tsAnalyseNcDonnees");
    // The tester listens to the model's signals and turns any inconsistency into a test failure.
    // That is why the steps below, which add columns, swap the axes and reset the layout, have no
    // check of their own.
    QAbstractItemModelTester tester(d->modele(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    d->ajouteChamp(d->zone("zoneColonnes"), *ChampParNom(page.table(), QStringLiteral("DATE:annee")));
    QCoreApplication::processEvents();
    d->permuteAxes();
    d->dispositionParDefaut();
}

void TestAnalyseUi::dispositionParDefautAChaqueAffichage()
{
    AnalysePage page(m_dm.get());
    page.resize(1000, 650);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    PivotDonnees *d = child<PivotDonnees>(&page, "tsAnalyseNcDonnees");
    QCOMPARE(d->zone("zoneLignes")->item(0)->text(), QStringLiteral("Service"));
    QCOMPARE(d->zone("zoneColonnes")->item(0)->text(), QStringLiteral("Valeurs"));
    QCOMPARE(d->zone("zoneValeurs")->item(0)->text(), QStringLiteral("Quantité"));
    const PivotModel *m = d->modele();
    // One heading row, two services, "(vide)" and the total make 5.
    QCOMPARE(m->rowCount(), 5);
    QCOMPARE(ligne(m, 0), (QStringList {"Service", "Quantité"}));
    QCOMPARE(ligne(m, 1), (QStringList {"Service A", "2"}));
    QCOMPARE(ligne(m, 2), (QStringList {"Service B", "1"}));
    QCOMPARE(ligne(m, 3), (QStringList {"(vide)", "1"}));
    QCOMPARE(ligne(m, 4), (QStringList {"Total général", "4"}));

    // A layout changed by the user, then a new non-conformity: showing the
    // tab again counts it and puts the default layout back.
    d->ajouteChamp(d->zone("zoneLignes"), *ChampParNom(page.table(), QStringLiteral("DATE:annee")));
    QCoreApplication::processEvents();
    // The year splits Service A into 2025 and 2026, so more rows than the default layout are
    // expected.
    QVERIFY(m->rowCount() > 5);
    // The fifth row belongs to Service B, which goes from 1 to 2 while the total goes from 4 to 5.
    // No table is refreshed by the test: showing the page again has to be enough.
    exec(db(), QStringLiteral("insert into NonConformite (NC_NUMERO, NC_DATE, NC_SERVICE) "
                              "values (5, '2026-04-01', 902)"));
    page.hide();
    page.show();
    // The added year is gone from the rows, and the model pointer taken earlier still serves the
    // rebuilt grid.
    QCOMPARE(d->zone("zoneLignes")->count(), 1);
    QCOMPARE(ligne(m, 2), (QStringList {"Service B", "2"}));
    QCOMPARE(ligne(m, 4), (QStringList {"Total général", "5"}));
}

void TestAnalyseUi::glisserDeposer()
{
    AnalysePage page(m_dm.get());
    page.resize(1000, 650);
    page.show();
    PivotDonnees *d = child<PivotDonnees>(&page, "tsAnalyseNcDonnees");
    // From the field list: a copy (the field stays listed).
    QListWidgetItem *annee = itemChamp(child<QListWidget>(d, "lstChamps"), QStringLiteral("Date (Année)"));
    QVERIFY(annee);
    // Dropped before row 0, the year comes ahead of "Valeurs" and becomes the outer heading. After
    // it, the two heading rows would be the other way round.
    glisse(child<QListWidget>(d, "lstChamps"), annee, d->zone("zoneColonnes"), Qt::CopyAction, 0);
    QVERIFY(itemChamp(child<QListWidget>(d, "lstChamps"), QStringLiteral("Date (Année)")));
    QCOMPARE(d->zone("zoneColonnes")->count(), 2);
    const PivotModel *m = d->modele();
    // Two heading rows now: years, then the measure.
    QCOMPARE(ligne(m, 0), (QStringList {"", "2025", "2026", "Total général"}));
    QCOMPARE(ligne(m, 1), (QStringList {"Service", "Quantité", "Quantité", "Quantité"}));
    QCOMPARE(ligne(m, 2), (QStringList {"Service A", "1", "1", "2"}));
    // From a zone to another: a move.
    glisse(d->zone("zoneLignes"), d->zone("zoneLignes")->item(0), d->zone("zoneFiltres"), Qt::MoveAction);
    // The helper removes the source item after an accepted move, as a dragging view does, so the
    // field must not remain in both zones.
    QCOMPARE(d->zone("zoneLignes")->count(), 0);
    QCOMPARE(d->zone("zoneFiltres")->item(0)->text(), QStringLiteral("Service"));
    // With no field left on the rows, a single unnamed line remains: 1 in 2025, 3 in 2026 and 4 in
    // all. The field moved to the filters has all its values ticked and removes nothing.
    QCOMPARE(ligne(m, 2), (QStringList {"", "1", "3", "4"}));
}

void TestAnalyseUi::filtreEtAgregat()
{
    AnalysePage page(m_dm.get());
    page.show();
    PivotDonnees *d = child<PivotDonnees>(&page, "tsAnalyseNcDonnees");
    const PivotModel *m = d->modele();
    // Selecting the rows' field lists its values, all ticked.
    d->zone("zoneLignes")->setCurrentRow(0);
    // Service A, Service B and "(vide)": the missing service can be ticked like any other value.
    QCOMPARE(child<QListWidget>(d, "lstFiltre")->count(), 3);
    QListWidgetItem *b = child<QListWidget>(d, "lstFiltre")->item(1);
    QCOMPARE(b->text(), QStringLiteral("Service B"));
    QCOMPARE(b->checkState(), Qt::Checked);
    b->setCheckState(Qt::Unchecked);
    // Heading, Service A, "(vide)" and total are left, and the total drops from 4 to 3.
    QCOMPARE(m->rowCount(), 4);
    QCOMPARE(ligne(m, 3), (QStringList {"Total général", "3"}));

    // A field dropped on the values; its aggregate changed to the maximum.
    d->ajouteChamp(d->zone("zoneValeurs"), *ChampParNom(page.table(), QStringLiteral("NUMERO")));
    QCoreApplication::processEvents();
    // Index 1 is the added measure, since the quantity remains at 0. The aggregate list acts on
    // the selected measure.
    d->zone("zoneValeurs")->setCurrentRow(1);
    QVERIFY(child<QComboBox>(d, "cbbAgregat")->isEnabled());
    child<QComboBox>(d, "cbbAgregat")->setCurrentIndex(3);
    QCOMPARE(d->zone("zoneValeurs")->item(1)->text(), QStringLiteral("Maximum de Numéro"));
    QCOMPARE(ligne(m, 0), (QStringList {"Service", "Quantité", "Maximum de Numéro"}));
    QCOMPARE(ligne(m, 1), (QStringList {"Service A", "2", "2"}));
    // Service B is still unticked, so the numbers left are 1, 2 and 4. The total shows their
    // maximum, 4, and not the sum of the maxima of the groups, 2 + 4.
    QCOMPARE(ligne(m, 3), (QStringList {"Total général", "3", "4"}));
}

void TestAnalyseUi::barreOutils()
{
    AnalysePage page(m_dm.get());
    page.show();
    PivotDonnees *d = child<PivotDonnees>(&page, "tsAnalyseNcDonnees");
    const PivotModel *m = d->modele();
    child<QAction>(d, "actTotaux")->trigger(); // off
    QCOMPARE(m->rowCount(), 4);
    child<QAction>(d, "actTotaux")->trigger();
    // Collapsed: the outer field of each axis alone; expanded again.
    d->ajouteChamp(d->zone("zoneLignes"), *ChampParNom(page.table(), QStringLiteral("DATE:annee")));
    QCoreApplication::processEvents();
    const int developpe = m->rowCount();
    child<QAction>(d, "actReduire")->trigger();
    // Collapsed, the rows show the services alone, as in the default layout, while the year stays
    // in its zone. Expanding can therefore bring back the row count noted before.
    QCOMPARE(m->rowCount(), 5);
    QCOMPARE(d->zone("zoneLignes")->count(), 2);
    child<QAction>(d, "actDevelopper")->trigger();
    QCOMPARE(m->rowCount(), developpe);
    // takeItem() gives the item to the caller, hence the delete. Removing the year leaves one
    // field, so the sort is tested on plain services.
    delete d->zone("zoneLignes")->takeItem(1);
    QCoreApplication::processEvents();
    child<QComboBox>(d, "cbbTri")->setCurrentIndex(3); // by total, largest first
    // Service A leads with 2. Service B and "(vide)" are equal with 1, and the empty group comes
    // after the named one.
    QCOMPARE(ligne(m, 1).first(), QStringLiteral("Service A"));
    QCOMPARE(ligne(m, 3).first(), QStringLiteral("(vide)"));
    child<QAction>(d, "actPermuter")->trigger();
    QCOMPARE(d->zone("zoneLignes")->item(0)->text(), QStringLiteral("Valeurs"));
    QCOMPARE(d->zone("zoneColonnes")->item(0)->text(), QStringLiteral("Service"));
    // After the swap the services are headings and the quantity is the only line, so one heading
    // row and one data row remain.
    QCOMPARE(m->rowCount(), 2);
    child<QAction>(d, "actCopier")->trigger();
    // The copy separates cells with tabs, and the order of the sort is kept: Service A, Service B,
    // "(vide)", then the total.
    QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("Quantité\t2\t1\t1\t4")));

    const QString file = m_dir.filePath(QStringLiteral("grille.xlsx"));
    (*m_prompts)->fileAnswers = {file};
    child<QAction>(d, "actExporter")->trigger();
    QVERIFY(QFile::exists(file));
    // value(0) returns an empty text if no message was recorded, so the check fails cleanly
    // instead of reading past the end of the list.
    QVERIFY((*m_prompts)->messages().value(0).startsWith(QStringLiteral("Exportation terminée")));
}

void TestAnalyseUi::graphiqueSuitLaGrille()
{
    AnalysePage page(m_dm.get());
    page.resize(900, 600);
    page.show();
    PivotDonnees *d = child<PivotDonnees>(&page, "tsAnalyseNcDonnees");
    d->ajouteChamp(d->zone("zoneColonnes"), *ChampParNom(page.table(), QStringLiteral("DATE:annee")));
    QCoreApplication::processEvents();
    child<QTabWidget>(&page, "pgcAnalyseNc")->setCurrentWidget(child<PivotGraphique>(&page, "tsAnalyseNcGraphe"));
    QChart *chart = child<PivotGraphique>(&page, "tsAnalyseNcGraphe")->chart();
    QCOMPARE(chart->series().size(), 1);
    auto *series = qobject_cast<QBarSeries *>(chart->series().first());
    QVERIFY(series);
    // One set per year, one bar per service, totals left out.
    QCOMPARE(series->count(), 2);
    QCOMPARE(series->barSets().at(0)->label(), QStringLiteral("2025"));
    // Each set has a bar for all three services, even where a service has nothing in that year, so
    // that the bars stay lined up with the categories.
    QCOMPARE(series->barSets().at(1)->count(), 3);
    QCOMPARE(series->barSets().at(1)->at(0), 1.0); // Service A in 2026
    QVERIFY(child<QChartView>(&page, "fchNc")->renderHints() & QPainter::Antialiasing);
    // The file name is the only thing passed, so its extension is what tells the two formats
    // apart.
    for (const char *ext : {"png", "svg"}) {
        const QString file = m_dir.filePath(QStringLiteral("graphique.") + QLatin1String(ext));
        QVERIFY(child<PivotGraphique>(&page, "tsAnalyseNcGraphe")->enregistre(file));
        // The size threshold rejects a file that was created but holds next to nothing.
        QVERIFY(QFileInfo(file).size() > 1000);
    }
}

QTEST_MAIN(TestAnalyseUi)
#include "tst_analyse_ui.moc"
