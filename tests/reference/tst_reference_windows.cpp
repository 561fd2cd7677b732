// The two reference-list windows driven as a user would: buttons, keys,
// grids, tabs.
#include "common/CodedComboBox.h"
#include "common/DataWidgets.h"
#include "common/Prompts.h"
#include "common/ShadeForm.h"
#include "reference/ParametreNc_frm.h"
#include "reference/ParametreProduction_frm.h"
#include "reference/ReferenceUi.h"
#include "storage/Datas_dmd.h"
#include "storage/GCode.h"
#include "support/FindChild.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <tuple>

using namespace olmu;
using olmu::test::child;

namespace {

// Returns the first column of the first row as an integer. SQL that fails and a result with no
// rows both give -1, so a check that expects a count of 0 cannot pass because of a broken
// statement. A NULL in that column comes back as 0.
qint64 scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// Runs a statement for its effect alone. The driver's message goes to the test log because the
// QVERIFY around the call would print just the expression, not why the SQL failed.
bool run(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        qWarning("%s", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// Lists the column titles as a user reads them, left to right with hidden columns left out. One
// comparison with the result therefore checks wording, order and visibility together.
QStringList shownTitles(DataGrid *grid)
{
    QStringList titles;
    QHeaderView *h = grid->horizontalHeader();
    for (int visual = 0; visual < h->count(); ++visual) {
        // The loop counts positions on screen, but the model and isColumnHidden() both expect
        // logical column numbers. Without this mapping a grid whose columns were moved would be
        // reported in model order.
        const int logical = h->logicalIndex(visual);
        if (!grid->isColumnHidden(logical))
            titles << grid->model()->headerData(logical, Qt::Horizontal).toString();
    }
    return titles;
}

// Sends Z with the given modifiers straight to w. The tests use Ctrl+Alt as the combination that
// must act and Ctrl+Alt+Shift as the near miss that must not.
void pressDeveloperKey(QWidget *w, Qt::KeyboardModifiers mods)
{
    QTest::keyClick(w, Qt::Key_Z, mods);
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and again for each row of a
// _data function. A test then opens its window with showNc() or showProduction(), acts through
// widgets or the tables of m_dm, and reads the result back with SQL, so what is checked is what
// was stored and not just what is shown.
class TestReferenceWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Non-conformity lists.
    void ncTabsAndColumns();
    void ncGridsModel();
    void developerKeyRevealsDeleteButtons();
    void refusedDeletionAsksNothing_data();
    void refusedDeletionAsksNothing();
    void deletionAnsweredNoKeepsTheRow();
    void decisionUsedAsStandardDeleted();
    void decisionListRebuiltWhenStagesShown();
    void standardDecisionChosenInTheGrid();
    void findInAGrid();
    void pastePoint();
    void deleteAllStagesFromTheButton();
    void deleteAllInUseRefusedFromTheButtons();
    void untouchedNewRowDropped();
    void leavingDecisionsPostsIt();

    // Production lists.
    void productionTabsAndColumns();
    void preventionTypeInUse_data();
    void preventionTypeInUse();
    void salaryDeletedAfterQuestion();
    void amountsTakeTheEditorsLimits_data();
    void amountsTakeTheEditorsLimits();
    void productionShadesItself();

    void screens();

private:
    // Opens the non-conformity window. Tests that need rows in place beforehand insert them with
    // SQL before calling this.
    void showNc();
    void showProduction();

    // Folder that holds this test's copy of the database. It has to outlive m_dm, because
    // destroying it deletes the files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Data module shared by the window under test and the checks. Moving a cursor on one of its
    // tables is the same as selecting that row in the grid.
    std::unique_ptr<TdmdDatas> m_dm;
    // Top-level window and parent of everything shown. Resetting it destroys the windows, so
    // m_outside, m_nc and m_prod must not be used afterwards.
    std::unique_ptr<QWidget> m_host;
    // A field that belongs to neither window. Giving it the focus is how the tests leave a grid,
    // which is what posts or drops the row being edited.
    QWidget *m_outside = nullptr;
    // Not owned here: it goes with m_host. Null until showNc() has run.
    TfrmParametreNc *m_nc = nullptr;
    TfrmParametreProduction *m_prod = nullptr;
};

// Gives the test its own database copy and an empty host. Tests delete whole tables, so sharing
// one copy would make results depend on their order. If a check in here fails, Qt Test does not
// run the test function.
void TestReferenceWindows::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The tests rely on the keys and counts of this delivered data, for example 11 stages and 7
    // decisions. Changing that data means revisiting the numbers below.
    m_dm = test::openDeliveredCopy(m_dir->path());
    QVERIFY(m_dm);
    m_host = std::make_unique<QWidget>();
    m_host->resize(1100, 720);
    auto *layout = new QVBoxLayout(m_host.get());
    m_outside = new QLineEdit(m_host.get());
    m_outside->setObjectName(QStringLiteral("outside"));
    // Added first, so the field sits above whichever window is added later and stays clickable.
    layout->addWidget(m_outside);
}

// The order matters: the windows were given a pointer to the data module, and the module works on
// files inside the folder. Each is therefore released before what it depends on.
void TestReferenceWindows::cleanup()
{
    m_host.reset(); // the windows go first, the data module last
    m_nc = nullptr;
    m_prod = nullptr;
    m_dm.reset();
    m_dir.reset();
}

// The window goes into a sheet of its own under the outside field. The wait matters because focus
// changes and key presses sent before the window is on screen may be lost.
void TestReferenceWindows::showNc()
{
    auto *sheet = new QWidget(m_host.get());
    m_host->layout()->addWidget(sheet);
    m_nc = new TfrmParametreNc(m_dm.get(), sheet);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
}

// Same steps as showNc() for the production window. Both can be open in one test, as in screens(),
// because each has its own sheet in the host's layout.
void TestReferenceWindows::showProduction()
{
    auto *sheet = new QWidget(m_host.get());
    m_host->layout()->addWidget(sheet);
    m_prod = new TfrmParametreProduction(m_dm.get(), sheet);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
}

// Pins the French labels, the column order and the button hints, then checks that the detail grids
// follow their master tables.
void TestReferenceWindows::ncTabsAndColumns()
{
    showNc();
    QCOMPARE(m_nc->windowTitle(), QStringLiteral("Paramètres"));
    QTabWidget *pgc = child<QTabWidget>(m_nc, "pgcMain");
    // The count is fixed before the loop over the five names, so an added or missing tab shows up
    // here and not as a puzzling text mismatch.
    QCOMPARE(pgc->count(), 5);
    QCOMPARE(pgc->currentIndex(), 0);
    const QStringList tabs {QStringLiteral("Equipement et environnement"), QStringLiteral("Etapes"),
                            QStringLiteral("Décisions"), QStringLiteral("Services"),
                            QStringLiteral("Molécules")};
    for (int i = 0; i < tabs.size(); ++i)
        QCOMPARE(pgc->tabText(i), tabs.at(i));

    QCOMPARE(shownTitles(child<DataGrid>(m_nc, "dbgCategorie")),
             QStringList {QStringLiteral("Désignation")});
    QCOMPARE(shownTitles(child<DataGrid>(m_nc, "dbgListe")),
             (QStringList {QStringLiteral("Intitulé"), QStringLiteral("Admin")}));
    QCOMPARE(shownTitles(child<DataGrid>(m_nc, "dbgEtape")),
             (QStringList {QStringLiteral("Désignation"), QStringLiteral("M")}));
    QCOMPARE(shownTitles(child<DataGrid>(m_nc, "dbgPoint")),
             (QStringList {QStringLiteral("Intitulé du point"), QStringLiteral("M")}));
    QCOMPARE(shownTitles(child<DataGrid>(m_nc, "dbgDescription")),
             (QStringList {QStringLiteral("Intitulé de la description"),
                           QStringLiteral("Décision standard"), QStringLiteral("M")}));
    QCOMPARE(shownTitles(child<DataGrid>(m_nc, "dbgDecision")),
             QStringList {QStringLiteral("Intitulé de la décision")});
    QCOMPARE(shownTitles(child<DataGrid>(m_nc, "dbgService")),
             QStringList {QStringLiteral("Intitulé du service")});
    QCOMPARE(shownTitles(child<DataGrid>(m_nc, "dbgMolecule")),
             QStringList {QStringLiteral("Intitulé de la molécule")});

    // Hints.
    const QList<QPair<QString, QString>> hints {
        {QStringLiteral("btnAjouterListe"), QStringLiteral("Ajoute un nouvel enregistrement")},
        {QStringLiteral("btnAjouterEtape"), QStringLiteral("Ajoute une nouvelle étape")},
        {QStringLiteral("btnAjouterPoint"), QStringLiteral("Ajoute un nouveau point")},
        {QStringLiteral("btnAjouterDescription"),
         QStringLiteral("Ajoute une nouvelle description")},
        {QStringLiteral("btnSupprimerService"),
         QStringLiteral("Supprime l'enregistrement sélectionné")},
        {QStringLiteral("btnCollerPoint"),
         QStringLiteral("Ajoute un point à partir du presse papier")},
        {QStringLiteral("btnSupprimerToutesEtapes"),
         QStringLiteral("Supprime toutes les étapes, les points et les descriptions")},
        {QStringLiteral("btnToutSupprimerDecision"),
         QStringLiteral("Supprime toutes les décisions")},
        {QStringLiteral("btnToutSupprimerService"), QStringLiteral("Supprime tous les services")}};
    // The hints are read from the status tip, so a hint set as a tooltip alone would fail here.
    for (const auto &[name, hint] : hints)
        QCOMPARE(child<QPushButton>(m_nc, name)->statusTip(), hint);

    // Children follow their parent.
    QVERIFY(m_dm->tblCategorie->locateKey(8));
    // Moving the master cursor is enough to refill the detail grid, with no click or reload:
    // category 8 has 4 items, and stage 5 below has 3 points. The arguments are record keys, not
    // row positions.
    QCOMPARE(child<DataGrid>(m_nc, "dbgListe")->model()->rowCount(), 4);
    QVERIFY(m_dm->tblEtape->locateKey(5));
    QCOMPARE(child<DataGrid>(m_nc, "dbgPoint")->model()->rowCount(), 3);
}

// Checks that the description model keeps Qt's model rules while its rows are swapped underneath
// it.
void TestReferenceWindows::ncGridsModel()
{
    showNc();
    // Attached before the cursors move, because it listens to the model's signals and must see the
    // changes happen. In QtTest mode a broken rule fails the test instead of being just logged.
    QAbstractItemModelTester tester(child<DataGrid>(m_nc, "dbgDescription")->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Two changes of master in a row: the stage changes the points, and the point changes the
    // descriptions. Point 2 of stage 1 ends with 2 descriptions.
    QVERIFY(m_dm->tblEtape->locateKey(1));
    QVERIFY(m_dm->tblPoint->locateKey(2));
    QCOMPARE(child<DataGrid>(m_nc, "dbgDescription")->model()->rowCount(), 2);
}

// The delete buttons for items and categories stay hidden until the key combination is pressed
// inside the window. Once shown, they still follow the deletion rules checked in the second half.
void TestReferenceWindows::developerKeyRevealsDeleteButtons()
{
    showNc();
    auto *btnSupprimerListe = child<QPushButton>(m_nc, "btnSupprimerListe");
    // isHidden() reports the button's own hidden flag, not whether it can be seen just now. The
    // answer therefore does not depend on which tab is in front.
    QVERIFY(btnSupprimerListe->isHidden());
    auto *btnSupprimerCategorie = child<QPushButton>(m_nc, "btnSupprimerCategorie");
    QVERIFY(btnSupprimerCategorie->isHidden());
    // This button sits on a tab that is not in front. It counts as not hidden all the same, which
    // shows that the paste buttons do not wait for the key.
    QVERIFY(!child<QPushButton>(m_nc, "btnCollerPoint")->isHidden());
    auto *dbgListe = child<DataGrid>(m_nc, "dbgListe");
    dbgListe->setFocus();

    // An extra Shift must not be ignored. A test for "contains Ctrl and Alt" in the window would
    // wrongly reveal the buttons here.
    pressDeveloperKey(dbgListe, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    QVERIFY(btnSupprimerListe->isHidden());
    QVERIFY(btnSupprimerCategorie->isHidden());

    // A key aimed at another window does nothing here.
    m_outside->setFocus();
    // The field shares the top-level window with the lists but is not a child of m_nc. What counts
    // is the widget that receives the key, not which window is active.
    pressDeveloperKey(m_outside, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(btnSupprimerListe->isHidden());

    pressDeveloperKey(dbgListe, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(!btnSupprimerListe->isHidden());
    QVERIFY(!btnSupprimerCategorie->isHidden());
    // The key reveals the delete buttons and nothing more: adding a category stays out of reach.
    QVERIFY(child<QPushButton>(m_nc, "btnAjouterCategorie")->isHidden());

    // Deleting a category with items is refused, wherever the item cursor stands.
    ScriptedPromptsGuard prompts;
    // The category is set first because that changes which items tblParametre holds. Calling
    // last() before it would place the cursor among another category's items.
    QVERIFY(m_dm->tblCategorie->locateKey(3));
    m_dm->tblParametre->last();
    QTest::mouseClick(btnSupprimerCategorie, Qt::LeftButton);
    // Exactly one prompt, of the information kind, means the refusal came without a question
    // before or after it.
    QCOMPARE(prompts->asked.size(), 1);
    QCOMPARE(prompts->asked.at(0).kind, QStringLiteral("information"));
    QCOMPARE(prompts->asked.at(0).text,
             QStringLiteral("Cette catégorie comporte un ou plusieurs éléments, veuillez d'abord "
                            "les supprimer !"));

    // An empty category may go, after the question.
    QVERIFY(run(m_dm->dbQualite(), QStringLiteral("Delete from Parametres where PA_CATEGORIE=3")));
    // The items were deleted with SQL, behind the table's back. Without the refresh the table
    // would still hold the old rows.
    m_dm->tblParametre->refresh();
    // Empties the record of prompts, so that size() and at(0) below speak about the next click
    // alone.
    prompts->clear();
    prompts->questionAnswers = {true};
    QTest::mouseClick(btnSupprimerCategorie, Qt::LeftButton);
    QCOMPARE(prompts->asked.size(), 1);
    QCOMPARE(prompts->asked.at(0).kind, QStringLiteral("question"));
    QCOMPARE(prompts->asked.at(0).text,
             QStringLiteral("Voulez-vous réellement effacer l'enregistrement ?"));
    QCOMPARE(scalar(m_dm->dbQualite(),
                    QStringLiteral("Select count(*) from Categorie where CA_COMPTEUR=3")),
             0);
}

// Each row names a tab by its position, a way to delete, a record and the refusal expected.
// Buttons and the grid key are mixed so that both routes are shown to pass through the same
// checks.
void TestReferenceWindows::refusedDeletionAsksNothing_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("button"); // empty: the grid's own delete key
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("table");
    QTest::addColumn<qint64>("key");
    QTest::addColumn<QString>("message");
    // A used stage is refused with the quality-cost wording. Used descriptions, decisions,
    // services and drugs get the non-conformity wording below.
    const QString utiliseQualite = QStringLiteral(
        "Vous ne pouvez supprimer cet élément, il est utilisé dans la saisie des coûts de la "
        "qualité !");
    const QString utiliseNc = QStringLiteral("Vous ne pouvez supprimer cet élément, il est utilisé "
                                             "dans la saisie des non conformités !");
    QTest::newRow("stage used, button")
        << 1 << QStringLiteral("btnSupprimerEtape") << QStringLiteral("dbgEtape")
        << QStringLiteral("Etape") << qint64(1) << utiliseQualite;
    QTest::newRow("stage used, grid key") << 1 << QString() << QStringLiteral("dbgEtape")
                                          << QStringLiteral("Etape") << qint64(1) << utiliseQualite;
    // Stage 2 is not in the step inserted by the test, so the points are what stops it. Stage 1
    // also has points, yet its rows expect the "used" message, so use has to be checked before
    // content.
    QTest::newRow("stage with points")
        << 1 << QStringLiteral("btnSupprimerEtape") << QStringLiteral("dbgEtape")
        << QStringLiteral("Etape") << qint64(2)
        << QStringLiteral("Cet élément contient des points, veuillez d'abord les supprimer !");
    // Same idea one level down: point 2 is not used in the step, but it has descriptions.
    QTest::newRow("point with descriptions")
        << 1 << QStringLiteral("btnSupprimerPoint") << QStringLiteral("dbgPoint")
        << QStringLiteral("Point") << qint64(2)
        << QStringLiteral(
               "Cet élément contient des descriptions, veuillez d'abord les supprimer !");
    QTest::newRow("description used")
        << 1 << QStringLiteral("btnSupprimerDescription") << QStringLiteral("dbgDescription")
        << QStringLiteral("Description") << qint64(1) << utiliseNc;
    QTest::newRow("decision used, grid key")
        << 2 << QString() << QStringLiteral("dbgDecision") << QStringLiteral("Decision")
        << qint64(4) << utiliseNc;
    QTest::newRow("service used") << 3 << QStringLiteral("btnSupprimerService")
                                  << QStringLiteral("dbgService") << QStringLiteral("Service")
                                  << qint64(2) << utiliseNc;
    QTest::newRow("drug used, grid key") << 4 << QString() << QStringLiteral("dbgMolecule")
                                         << QStringLiteral("Molecule") << qint64(3) << utiliseNc;
}

// Runs one row of the table above. The records are put to use through SQL before the window opens,
// then one deletion is tried and nothing may change.
void TestReferenceWindows::refusedDeletionAsksNothing()
{
    QFETCH(int, tab);
    QFETCH(QString, button);
    QFETCH(QString, grid);
    QFETCH(QString, table);
    QFETCH(qint64, key);
    QFETCH(QString, message);
    // Stage 1 > point 1 > description 1 and decision 4 in a step; service 2
    // and drug 3 in the non-conformity.
    QVERIFY(run(m_dm->dbQualite(),
                QStringLiteral("INSERT INTO NonConformite (NC_COMPTEUR, NC_NUMERO, NC_SERVICE, "
                               "NC_MOLECULE) VALUES (1, 1, 2, 3)")));
    QVERIFY(run(m_dm->dbQualite(),
                QStringLiteral("INSERT INTO Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, "
                               "EN_DESCRIPTION, EN_DECISION) VALUES (1, 1, 1, 1, 4)")));
    showNc();
    child<QTabWidget>(m_nc, "pgcMain")->setCurrentIndex(tab);
    auto *dbg = m_nc->findChild<DataGrid *>(grid);
    QVERIFY(dbg);
    // The parent tables are not moved here. Point 2 and description 1 are therefore found under
    // the parents that are current when the window opens.
    QVERIFY(dbg->table()->locateKey(key));
    const QString count = QStringLiteral("Select count(*) from ") + table;
    const qint64 before = scalar(m_dm->dbQualite(), count);

    ScriptedPromptsGuard prompts;
    // Two "yes" answers are ready although no question is expected. If the code asked anyway, the
    // deletion would be confirmed and the counts below would show it.
    prompts->questionAnswers = {true, true};
    if (button.isEmpty()) {
        dbg->setFocus();
        // Ctrl+Delete is the grid's own delete key. It must reach the same refusal as the button.
        QTest::keyClick(dbg, Qt::Key_Delete, Qt::ControlModifier);
    } else {
        auto *btn = m_nc->findChild<QPushButton *>(button);
        QVERIFY(btn);
        QTest::mouseClick(btn, Qt::LeftButton);
    }
    QCOMPARE(prompts->asked.size(), 1);
    QCOMPARE(prompts->asked.at(0).kind, QStringLiteral("information"));
    QCOMPARE(prompts->asked.at(0).text, message);
    // The count shows that nothing was deleted, and the key after it shows that the cursor did not
    // slip to a neighbouring record.
    QCOMPARE(scalar(m_dm->dbQualite(), count), before);
    QCOMPARE(dbg->table()->currentKey(), key);
}

// The same service is tried twice, first with "no" and then with "yes". The second half shows that
// the row survived because of the answer and not because it could not be deleted.
void TestReferenceWindows::deletionAnsweredNoKeepsTheRow()
{
    showNc();
    child<QTabWidget>(m_nc, "pgcMain")->setCurrentWidget(child<QWidget>(m_nc, "tsService"));
    QVERIFY(m_dm->tblService->locateKey(5));
    ScriptedPromptsGuard prompts;
    prompts->questionAnswers = {false};
    QTest::mouseClick(child<QPushButton>(m_nc, "btnSupprimerService"), Qt::LeftButton);
    QCOMPARE(prompts->asked.size(), 1);
    QCOMPARE(prompts->asked.at(0).kind, QStringLiteral("question"));
    QCOMPARE(scalar(m_dm->dbQualite(),
                    QStringLiteral("Select count(*) from Service where SE_COMPTEUR=5")),
             1);

    prompts->clear();
    prompts->questionAnswers = {true};
    QTest::mouseClick(child<QPushButton>(m_nc, "btnSupprimerService"), Qt::LeftButton);
    QCOMPARE(scalar(m_dm->dbQualite(),
                    QStringLiteral("Select count(*) from Service where SE_COMPTEUR=5")),
             0);
}

// Being the standard decision of a description does not protect a decision from deletion, unlike
// being used in a step. The description then shows an empty standard decision.
void TestReferenceWindows::decisionUsedAsStandardDeleted()
{
    showNc();
    auto *pgcMain = child<QTabWidget>(m_nc, "pgcMain");
    // Description 1 has decision 1 as its standard decision.
    pgcMain->setCurrentWidget(child<QWidget>(m_nc, "tsEtapes"));
    QVERIFY(m_dm->tblEtape->locateKey(1));
    QVERIFY(m_dm->tblPoint->locateKey(1));
    QVERIFY(m_dm->tblDescription->locateKey(1));
    // The column is looked up by field name, so the test does not depend on the order of the
    // columns in the table.
    const int column = m_dm->tblDescription->columnOfField(QStringLiteral("DE_DECISION"));
    const QModelIndex cell
        = m_dm->tblDescription->index(m_dm->tblDescription->currentRow(), column);
    // EditRole gives the stored key, and the column turns that key into a name. Here key 1 becomes
    // "Préparation détruite".
    QCOMPARE(m_nc->decisionColumn()->displayText(cell.data(Qt::EditRole), QLocale()),
             QStringLiteral("Préparation détruite"));

    pgcMain->setCurrentWidget(child<QWidget>(m_nc, "tsDecision"));
    QVERIFY(m_dm->tblDecision->locateKey(1));
    ScriptedPromptsGuard prompts;
    prompts->questionAnswers = {true};
    QTest::mouseClick(child<QPushButton>(m_nc, "btnSupprimerDecision"), Qt::LeftButton);
    // A single prompt whose text is the question: no warning mentions the descriptions that refer
    // to this decision.
    QCOMPARE(prompts->asked.size(), 1);
    QCOMPARE(prompts->asked.at(0).text,
             QStringLiteral("Voulez-vous réellement effacer l'enregistrement ?"));
    QCOMPARE(scalar(m_dm->dbQualite(),
                    QStringLiteral("Select count(*) from Decision where DE_COMPTEUR=1")),
             0);

    // Back on "Etapes", the standard decision shows nothing.
    pgcMain->setCurrentWidget(child<QWidget>(m_nc, "tsEtapes"));
    // This checks the text shown, not what DE_DECISION holds. The list must have been rebuilt by
    // now, or the deleted name would still appear.
    QCOMPARE(m_nc->decisionColumn()->displayText(cell.data(Qt::EditRole), QLocale()), QString());
}

// The names offered for standard decisions are a list held by the column, separate from
// tblDecision. This follows a new decision from typing to that list.
void TestReferenceWindows::decisionListRebuiltWhenStagesShown()
{
    showNc();
    child<QTabWidget>(m_nc, "pgcMain")->setCurrentWidget(child<QWidget>(m_nc, "tsDecision"));
    QTest::mouseClick(child<QPushButton>(m_nc, "btnAjouterDecision"), Qt::LeftButton);
    QCOMPARE(m_dm->tblDecision->state(), DataTable::Insert);
    // The add button leaves the focus in the cell editor, so the keys go to whatever has the focus
    // and not to the grid.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Avis du prescripteur"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Return closes the editor through a queued event. It has to be handled before the tab
    // changes, or the editor would still be open at that moment.
    QCoreApplication::processEvents();
    // Leaving the tab posts the new decision; showing "Etapes" offers it.
    child<QTabWidget>(m_nc, "pgcMain")->setCurrentWidget(child<QWidget>(m_nc, "tsEtapes"));
    QCOMPARE(m_dm->tblDecision->state(), DataTable::Browse);
    QCOMPARE(
        scalar(m_dm->dbQualite(),
               QStringLiteral("Select count(*) from Decision where DE_NOM='Avis du prescripteur'")),
        1);
    const CodedList &list = m_nc->decisionColumn()->list();
    // The seven delivered decisions plus the new one.
    QCOMPARE(list.size(), 8);
    // A key above 0 means the entry has its stored record behind it. The check that follows puts
    // the newest decision first, which sorting by name gives and order of creation would not.
    QVERIFY(list.keyOf(QStringLiteral("Avis du prescripteur")) > 0);
    // By name.
    QCOMPARE(list.entries().first().name, QStringLiteral("Avis du prescripteur"));
}

// Takes a choice through its three stops: the box in the cell, the table's current row, then the
// database.
void TestReferenceWindows::standardDecisionChosenInTheGrid()
{
    showNc();
    child<QTabWidget>(m_nc, "pgcMain")->setCurrentWidget(child<QWidget>(m_nc, "tsEtapes"));
    QVERIFY(m_dm->tblEtape->locateKey(1));
    QVERIFY(m_dm->tblPoint->locateKey(2));
    QVERIFY(m_dm->tblDescription->locateKey(4)); // no standard decision
    const int column = m_dm->tblDescription->columnOfField(QStringLiteral("DE_DECISION"));
    const QModelIndex cell
        = m_dm->tblDescription->index(m_dm->tblDescription->currentRow(), column);
    auto *dbgDescription = child<DataGrid>(m_nc, "dbgDescription");
    dbgDescription->setFocus();
    // The cell is made current before editing so that the table's cursor and the open editor refer
    // to the same description.
    dbgDescription->setCurrentIndex(cell);
    dbgDescription->edit(cell);
    // Item views create their cell editors as children of the viewport, so the box is found there
    // and not among the form's named controls.
    auto *box = dbgDescription->viewport()->findChild<CodedComboBox *>();
    QVERIFY(box);
    // One entry per decision, with no blank line added.
    QCOMPARE(box->count(), 7);
    const int refaite = box->findText(QStringLiteral("Préparation refaite"));
    QVERIFY(refaite >= 0);
    box->setCurrentIndex(refaite);
    // QComboBox emits activated() for a user's choice but not when the index is set from code. The
    // test sends it by hand, since otherwise the choice would not count as made by a user.
    emit box->activated(refaite);
    QCOMPARE(m_dm->tblDescription->integer(QStringLiteral("DE_DECISION")), 4);
    // Up to here the key is in the table's row. Leaving the grid is what posts it, so the database
    // is read after this line.
    m_outside->setFocus();
    QCOMPARE(m_dm->tblDescription->state(), DataTable::Browse);
    QCOMPARE(scalar(m_dm->dbQualite(),
                    QStringLiteral("Select DE_DECISION from Description where DE_COMPTEUR=4")),
             4);
    QCOMPARE(m_nc->decisionColumn()->displayText(cell.data(Qt::EditRole), QLocale()),
             QStringLiteral("Préparation refaite"));
}

// The search ignores case, matches inside a name, moves the table's cursor and returns the row
// found. It starts after the current row, so repeating it walks through the matches.
void TestReferenceWindows::findInAGrid()
{
    showNc();
    child<QTabWidget>(m_nc, "pgcMain")->setCurrentWidget(child<QWidget>(m_nc, "tsMolecule"));
    DataGrid *grid = child<DataGrid>(m_nc, "dbgMolecule");
    m_dm->tblMolecule->first();
    const int first = findInGrid(grid, QStringLiteral("PLATINE"));
    QVERIFY(first >= 0);
    QCOMPARE(m_dm->tblMolecule->text(QStringLiteral("MO_NOM")), QStringLiteral("carboplatine"));
    findInGrid(grid, QStringLiteral("platine"));
    QCOMPARE(m_dm->tblMolecule->text(QStringLiteral("MO_NOM")), QStringLiteral("cisplatine"));
    findInGrid(grid, QStringLiteral("platine"));
    QCOMPARE(m_dm->tblMolecule->text(QStringLiteral("MO_NOM")), QStringLiteral("oxaliplatine"));
    // From the last match, the search starts again at the top.
    QCOMPARE(findInGrid(grid, QStringLiteral("platine")), first);
    // A failed search returns -1 and leaves the cursor alone: the next line still finds
    // carboplatine.
    QCOMPARE(findInGrid(grid, QStringLiteral("introuvable")), -1);
    QCOMPARE(m_dm->tblMolecule->text(QStringLiteral("MO_NOM")), QStringLiteral("carboplatine"));

    // Ctrl+F asks for the text.
    ScriptedPromptsGuard prompts;
    // Stands for the text the user would type in the search box. The key must lead to the same
    // search, this time from the grid.
    prompts->inputAnswers = {QStringLiteral("vincristine")};
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(prompts->asked.size(), 1);
    QCOMPARE(prompts->asked.at(0).title, QStringLiteral("Rechercher"));
    QCOMPARE(m_dm->tblMolecule->text(QStringLiteral("MO_NOM")), QStringLiteral("vincristine"));
}

// Pasting creates a record from the clipboard, attaches it to the current parent and stores it
// without any cell being edited.
void TestReferenceWindows::pastePoint()
{
    showNc();
    child<QTabWidget>(m_nc, "pgcMain")->setCurrentWidget(child<QWidget>(m_nc, "tsEtapes"));
    QVERIFY(m_dm->tblEtape->locateKey(4));
    QApplication::clipboard()->setText(QStringLiteral("  Joint de porte usé\r\n"));
    QTest::mouseClick(child<QPushButton>(m_nc, "btnCollerPoint"), Qt::LeftButton);
    // Browse straight after the click means the row is already posted. The text comes back without
    // its leading spaces and its line end.
    QCOMPARE(m_dm->tblPoint->state(), DataTable::Browse);
    QCOMPARE(m_dm->tblPoint->text(QStringLiteral("PO_NOM")), QStringLiteral("Joint de porte usé"));
    QCOMPARE(m_dm->tblPoint->integer(QStringLiteral("PO_ETAPE")), 4);

    // A leading tab is trimmed as well. The new description has to land under the point pasted
    // just before, because that point is still the current one.
    QApplication::clipboard()->setText(QStringLiteral("\tJoint arraché"));
    QTest::mouseClick(child<QPushButton>(m_nc, "btnCollerDescription"), Qt::LeftButton);
    QCOMPARE(m_dm->tblDescription->text(QStringLiteral("DE_NOM")), QStringLiteral("Joint arraché"));
    QCOMPARE(m_dm->tblDescription->integer(QStringLiteral("DE_POINT")),
             m_dm->tblPoint->currentKey());
}

// One confirmation covers stages, points and descriptions together. Services and decisions each
// have a question of their own.
void TestReferenceWindows::deleteAllStagesFromTheButton()
{
    showNc();
    child<QTabWidget>(m_nc, "pgcMain")->setCurrentWidget(child<QWidget>(m_nc, "tsEtapes"));
    ScriptedPromptsGuard prompts;
    prompts->questionAnswers = {false};
    QTest::mouseClick(child<QPushButton>(m_nc, "btnSupprimerToutesEtapes"), Qt::LeftButton);
    QCOMPARE(
        prompts->asked.at(0).text,
        QStringLiteral(
            "Voulez-vous réellement effacer toutes les étapes, les points et les descriptions ?"));
    // After "no" the 11 delivered stages are still there.
    QCOMPARE(scalar(m_dm->dbQualite(), QStringLiteral("Select count(*) from Etape")), 11);

    prompts->clear();
    prompts->questionAnswers = {true};
    QTest::mouseClick(child<QPushButton>(m_nc, "btnSupprimerToutesEtapes"), Qt::LeftButton);
    // The points and descriptions are counted separately, so rows left without a parent would be
    // noticed even though no grid could show them.
    QCOMPARE(scalar(m_dm->dbQualite(), QStringLiteral("Select count(*) from Etape")), 0);
    QCOMPARE(scalar(m_dm->dbQualite(), QStringLiteral("Select count(*) from Point")), 0);
    QCOMPARE(scalar(m_dm->dbQualite(), QStringLiteral("Select count(*) from Description")), 0);
    QCOMPARE(child<DataGrid>(m_nc, "dbgEtape")->model()->rowCount(), 0);
    // With no stage left there is nothing to attach a point to, and with no point nothing to
    // attach a description to. Both buttons must therefore be off.
    QVERIFY(!child<QPushButton>(m_nc, "btnAjouterPoint")->isEnabled());
    QVERIFY(!child<QPushButton>(m_nc, "btnCollerDescription")->isEnabled());

    // Services and decisions: their own question.
    prompts->clear();
    // The answers are used in order, one for each click. The record is not cleared between the
    // clicks, so index 0 is the services question and index 1 the decisions one.
    prompts->questionAnswers = {true, true};
    QTest::mouseClick(child<QPushButton>(m_nc, "btnToutSupprimerService"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(m_nc, "btnToutSupprimerDecision"), Qt::LeftButton);
    QCOMPARE(prompts->asked.at(0).text,
             QStringLiteral("Voulez-vous réellement effacer tous les services ?"));
    QCOMPARE(prompts->asked.at(1).text,
             QStringLiteral("Voulez-vous réellement effacer toutes les décisions ?"));
    QCOMPARE(scalar(m_dm->dbQualite(), QStringLiteral("Select count(*) from Service")), 0);
    QCOMPARE(scalar(m_dm->dbQualite(), QStringLiteral("Select count(*) from Decision")), 0);
}

// One record in use blocks the whole "delete all", and the message says how much is in use.
// Nothing may be removed in part.
void TestReferenceWindows::deleteAllInUseRefusedFromTheButtons()
{
    // Two non-conformities: five steps using two stages, two points, one
    // description and two decisions; two services.
    for (const char *sql :
         {"INSERT INTO NonConformite (NC_COMPTEUR, NC_NUMERO, NC_SERVICE) VALUES (1, 1, 2)",
          "INSERT INTO NonConformite (NC_COMPTEUR, NC_NUMERO, NC_SERVICE) VALUES (2, 2, 3)",
          "INSERT INTO Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, EN_DESCRIPTION, "
          "EN_DECISION) VALUES (1, 1, 1, 1, 1)",
          "INSERT INTO Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, EN_DESCRIPTION, "
          "EN_DECISION) VALUES (1, 1, 1, 1, 2)",
          "INSERT INTO Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, EN_DESCRIPTION, "
          "EN_DECISION) VALUES (2, 2, 2, 0, 2)"})
        QVERIFY(run(m_dm->dbQualite(), QString::fromLatin1(sql)));
    showNc();
    QTabWidget *pgcMain = child<QTabWidget>(m_nc, "pgcMain");
    const QSqlDatabase db = m_dm->dbQualite();
    // These totals are read before the clicks and compared afterwards, so the test need not know
    // how many rows were delivered.
    const qint64 points = scalar(db, QStringLiteral("Select count(*) from Point"));
    const qint64 descriptions = scalar(db, QStringLiteral("Select count(*) from Description"));
    const qint64 services = scalar(db, QStringLiteral("Select count(*) from Service"));

    // The message counts distinct records, not steps. The inserted steps use stages 1, 1, 2 (2
    // stages), points 1, 1, 2 (2 points), descriptions 1, 1, 0 (1, as 0 means none) and decisions
    // 1, 2, 2 (2 decisions). Singular and plural follow the count, as in "1 description".
    const QList<std::tuple<const char *, const char *, QString>> cases {
        {"tsEtapes", "btnSupprimerToutesEtapes",
         QStringLiteral("Vous ne pouvez pas tout supprimer : 2 étapes, 2 points et 1 description "
                        "sont utilisés dans la saisie de 2 non-conformités. Rien n'a été "
                        "supprimé.")},
        {"tsDecision", "btnToutSupprimerDecision",
         QStringLiteral("Vous ne pouvez pas tout supprimer : 2 décisions sont utilisées dans la "
                        "saisie de 2 non-conformités. Rien n'a été supprimé.")},
        {"tsService", "btnToutSupprimerService",
         QStringLiteral("Vous ne pouvez pas tout supprimer : 2 services sont utilisés dans la "
                        "saisie de 2 non-conformités. Rien n'a été supprimé.")}};
    for (const auto &[tab, button, message] : cases) {
        pgcMain->setCurrentWidget(child<QWidget>(m_nc, tab));
        // A new guard for each pass, so the record of prompts starts empty.
        ScriptedPromptsGuard prompts;
        // A "yes" is ready, so a question asked by mistake would go on to delete and be caught by
        // the counts at the end.
        prompts->questionAnswers = {true};
        QTest::mouseClick(child<QPushButton>(m_nc, button), Qt::LeftButton);
        // Refused before any question.
        QCOMPARE(prompts->asked.size(), 1);
        QCOMPARE(prompts->asked.at(0).kind, QStringLiteral("information"));
        QCOMPARE(prompts->asked.at(0).text, message);
    }
    QCOMPARE(scalar(db, QStringLiteral("Select count(*) from Etape")), 11);
    QCOMPARE(scalar(db, QStringLiteral("Select count(*) from Point")), points);
    QCOMPARE(scalar(db, QStringLiteral("Select count(*) from Description")), descriptions);
    QCOMPARE(scalar(db, QStringLiteral("Select count(*) from Decision")), 7);
    QCOMPARE(scalar(db, QStringLiteral("Select count(*) from Service")), services);
    QCOMPARE(child<DataGrid>(m_nc, "dbgEtape")->model()->rowCount(), 11);
}

// A new row that nobody filled in disappears when the focus leaves the grid, while a row with text
// is stored. Both cases are played here.
void TestReferenceWindows::untouchedNewRowDropped()
{
    showNc();
    child<QTabWidget>(m_nc, "pgcMain")->setCurrentWidget(child<QWidget>(m_nc, "tsMolecule"));
    const qint64 before
        = scalar(m_dm->dbQualite(), QStringLiteral("Select count(*) from Molecule"));
    auto *dbgMolecule = child<DataGrid>(m_nc, "dbgMolecule");
    const int rows = dbgMolecule->model()->rowCount();
    QTest::mouseClick(child<QPushButton>(m_nc, "btnAjouterMolecule"), Qt::LeftButton);
    QCOMPARE(m_dm->tblMolecule->state(), DataTable::Insert);
    // The new row exists in the model alone at this point. The database count is compared at the
    // end to show that it never got further.
    QCOMPARE(dbgMolecule->model()->rowCount(), rows + 1);
    // Focus to another control: the empty row goes.
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor);
    // Escape closes the cell editor without giving the row a value. The row is still untouched
    // when the focus moves on.
    if (QWidget *w = QApplication::focusWidget())
        QTest::keyClick(w, Qt::Key_Escape);
    // Another control of the same tab is enough to count as leaving the grid. The button is given
    // the focus, not clicked.
    child<QPushButton>(m_nc, "btnSupprimerMolecule")->setFocus();
    QCOMPARE(m_dm->tblMolecule->state(), DataTable::Browse);
    QCOMPARE(dbgMolecule->model()->rowCount(), rows);
    QCOMPARE(scalar(m_dm->dbQualite(), QStringLiteral("Select count(*) from Molecule")), before);

    // An item added to a category is not an administrator's item.
    child<QTabWidget>(m_nc, "pgcMain")->setCurrentWidget(child<QWidget>(m_nc, "tsEquipement"));
    QVERIFY(m_dm->tblCategorie->locateKey(7));
    QTest::mouseClick(child<QPushButton>(m_nc, "btnAjouterListe"), Qt::LeftButton);
    // Typed, then straight out of the cell editor.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Sas encombre"));
    // Two things must happen in this order: the open editor hands its text to the row, then the
    // row is posted. The other way round, the row would still look untouched and be dropped like
    // the one above.
    m_outside->setFocus();
    QCOMPARE(m_dm->tblParametre->state(), DataTable::Browse);
    QSqlQuery q(m_dm->dbQualite());
    QVERIFY(q.exec(QStringLiteral(
        "Select PA_CATEGORIE, PA_ADMIN from Parametres where PA_NOM='Sas encombre'")));
    QVERIFY(q.next());
    // The category comes from the current master row and was not typed anywhere.
    QCOMPARE(q.value(0).toInt(), 7);
    QCOMPARE(q.value(1).toInt(), 0);
}

// The same posting rule for a change to an existing row. The value is set on the table directly,
// so no cell editor takes part and the loss of focus alone does the work.
void TestReferenceWindows::leavingDecisionsPostsIt()
{
    showNc();
    child<QTabWidget>(m_nc, "pgcMain")->setCurrentWidget(child<QWidget>(m_nc, "tsDecision"));
    QVERIFY(m_dm->tblDecision->locateKey(7));
    child<DataGrid>(m_nc, "dbgDecision")->setFocus();
    m_dm->tblDecision->setValue(QStringLiteral("DE_NOM"), QStringLiteral("Prescripteur prévenu"));
    QCOMPARE(m_dm->tblDecision->state(), DataTable::Edit);
    m_outside->setFocus();
    QCOMPARE(m_dm->tblDecision->state(), DataTable::Browse);
    QCOMPARE(
        scalar(m_dm->dbQualite(),
               QStringLiteral("Select count(*) from Decision where DE_NOM='Prescripteur prévenu'")),
        1);
}

// Pins the labels of the production window, the way an amount is written, and the storing of a new
// post. These tables are read through dbMain(), not dbQualite() as in the tests above.
void TestReferenceWindows::productionTabsAndColumns()
{
    showProduction();
    QCOMPARE(m_prod->windowTitle(), QStringLiteral("Saisie des paramètres"));
    auto *pgcMain = child<QTabWidget>(m_prod, "pgcMain");
    QCOMPARE(pgcMain->count(), 3);
    QCOMPARE(pgcMain->tabText(0), QStringLiteral("Salaires"));
    QCOMPARE(pgcMain->tabText(1), QStringLiteral("Environnement"));
    QCOMPARE(pgcMain->tabText(2), QStringLiteral("Prévention"));
    auto *dbgSalaire = child<DataGrid>(m_prod, "dbgSalaire");
    QCOMPARE(shownTitles(dbgSalaire),
             (QStringList {QStringLiteral("N° Eng."), QStringLiteral("Poste"),
                           QStringLiteral("Public"), QStringLiteral("Privé"),
                           QStringLiteral("ESPIC"), QStringLiteral("Salaire Public"),
                           QStringLiteral("Salaire Privé"), QStringLiteral("Salaire ESPIC")}));
    QCOMPARE(shownTitles(child<DataGrid>(m_prod, "dbgEnvironnement")),
             (QStringList {QStringLiteral("N° Eng."), QStringLiteral("Désignation"),
                           QStringLiteral("Prix")}));
    QCOMPARE(shownTitles(child<DataGrid>(m_prod, "dbgPrevention")),
             QStringList {QStringLiteral("Désignation")});
    // Amounts the French way.
    const int column = m_dm->tblSalaire->columnOfField(QStringLiteral("SA_SALAIRE_PUBLIC"));
    QVERIFY(m_dm->tblSalaire->locateKey(1));
    const QModelIndex cell = m_dm->tblSalaire->index(m_dm->tblSalaire->currentRow(), column);
    // The delegate is taken from the grid and not built here. This shows both that the column has
    // one and how it writes the amount.
    auto *delegate = qobject_cast<QStyledItemDelegate *>(dbgSalaire->itemDelegateForColumn(column));
    QVERIFY(delegate);
    QCOMPARE(delegate->displayText(cell.data(Qt::DisplayRole), QLocale()),
             QStringLiteral("125 000,00 €"));

    // A new post, typed and left, is stored.
    QTest::mouseClick(child<QPushButton>(m_prod, "btnAjouterSalaire"), Qt::LeftButton);
    QCOMPARE(m_dm->tblSalaire->state(), DataTable::Insert);
    // The text is found in SA_POSTE further down although the first column shown is the number, so
    // the add button must open the editor on the post's name.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Logisticien"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor closes once the key is handled
    // The focus has to be back on the grid, because the next line relies on the grid losing it to
    // post the row.
    QCOMPARE(QApplication::focusWidget(), dbgSalaire);
    m_outside->setFocus();
    QCOMPARE(m_dm->tblSalaire->state(), DataTable::Browse);
    QCOMPARE(scalar(m_dm->dbMain(),
                    QStringLiteral("Select count(*) from Salaire where SA_POSTE='Logisticien'")),
             1);
}

// The rows cover a value below 0, one above 1e12 and one that is not a number, and both ways of
// finishing an entry: Return and a click elsewhere.
void TestReferenceWindows::amountsTakeTheEditorsLimits_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("clickAway"); // else Return
    QTest::addColumn<QString>("reason");
    // Plain literals are accepted for the QString columns because Qt Test converts them.
    QTest::newRow("negative salary, Return")
        << "tsSalaires" << "dbgSalaire" << "SA_SALAIRE_PUBLIC" << "-5" << false
        << "Valeur positive ou nulle attendue";
    QTest::newRow("negative salary, click on another field")
        << "tsSalaires" << "dbgSalaire" << "SA_SALAIRE_PRIVE" << "-5" << true
        << "Valeur positive ou nulle attendue";
    // 2000000000000 is twice the limit of 1e12. The expected text is built with formatCourt(), so
    // the test does not fix how the limit is written.
    QTest::newRow("price above the limit")
        << "tsEnvironnement" << "dbgEnvironnement" << "EN_PRIX" << "2000000000000" << false
        << QStringLiteral("Valeur maximale : ") + formatCourt(1e12);
    QTest::newRow("price that is not a number")
        << "tsEnvironnement" << "dbgEnvironnement" << "EN_PRIX" << "12a" << true
        << "Nombre attendu";
}

// An amount the editor's boxes would refuse is refused in the grids too:
// nothing stored, the cell stays in edition with the text and the reason.
void TestReferenceWindows::amountsTakeTheEditorsLimits()
{
    QFETCH(QString, tab);
    QFETCH(QString, grid);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, clickAway);
    QFETCH(QString, reason);
    showProduction();
    m_host->activateWindow();
    // hasFocus() is true only in the active window. Without this wait the check on the reopened
    // editor could time out for that reason alone.
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    child<QTabWidget>(m_prod, "pgcMain")->setCurrentWidget(child<QWidget>(m_prod, tab));
    auto *view = child<DataGrid>(m_prod, grid);
    DataTable *table = view->table();
    // table->value() reads the current row while the cell below is built for row 0. Going to the
    // first row makes both speak of the same record.
    table->first();
    const QString sqlTable = table->tableName();
    const QModelIndex cell = table->index(0, table->columnOfField(field));
    const QVariant before = table->value(field);
    view->setFocus();
    view->setCurrentIndex(cell);
    view->edit(cell);
    // For a cell being edited, indexWidget() returns its open editor.
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
    QVERIFY(editor);
    // Selecting the old amount makes the typed text replace it instead of being inserted into it.
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    if (clickAway)
        QTest::mouseClick(m_outside, Qt::LeftButton);
    else
        QTest::keyClick(editor, Qt::Key_Return);
    // The refusal may settle after the key or click has been handled, so the state is polled. The
    // editor must be open, hold the focus again even after a click on another field, and carry the
    // reason.
    QTRY_VERIFY(view->indexWidget(cell) && view->indexWidget(cell)->hasFocus()
                && view->indexWidget(cell)->toolTip() == reason);
    // Fetched again because the cell may have been given a new editor since the first one was
    // opened.
    editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
    QVERIFY(editor);
    QCOMPARE(editor->text(), typed);
    QCOMPARE(editor->toolTip(), reason);
    // The refused amount must not reach the table's row either, or the next loss of focus would
    // post it.
    QCOMPARE(table->value(field), before);
    // Escape gives the stored amount back; nothing was written.
    QTest::keyClick(editor, Qt::Key_Escape);
    // Closing the editor comes before leaving the grid, so that moving the focus has no pending
    // text to commit.
    QTRY_VERIFY(!view->indexWidget(cell));
    m_outside->setFocus();
    QCOMPARE(table->value(field), before);
    // Counts stored amounts outside 0 to 1e12 in the whole column. With -5 or 2000000000000 stored
    // the result would be 1 instead of 0.
    QCOMPARE(scalar(m_dm->dbMain(), QStringLiteral("Select count(*) from %1 where %2 < 0 or %2 > 1e12")
                                        .arg(sqlTable, field)),
             0);
}

void TestReferenceWindows::preventionTypeInUse_data()
{
    QTest::addColumn<bool>("gridKey");
    QTest::newRow("Supprimer") << false;
    QTest::newRow("the grid's delete key") << true;
}

// Plays one type in use and one that is free, by the button or by the grid key. The free one shows
// that the refusal depends on use and not on the route.
void TestReferenceWindows::preventionTypeInUse()
{
    QFETCH(bool, gridKey);
    showProduction();
    child<QTabWidget>(m_prod, "pgcMain")->setCurrentWidget(child<QWidget>(m_prod, "tsPrevention"));
    // Type 8 is selected for a prevention staff line of the example.
    QVERIFY(m_dm->tblTypePrevention->locateKey(8));
    ScriptedPromptsGuard prompts;
    // As in the non-conformity test, a "yes" is ready so that a question asked by mistake would
    // delete the type and fail the count.
    prompts->questionAnswers = {true};
    if (gridKey) {
        child<DataGrid>(m_prod, "dbgPrevention")->setFocus();
        QTest::keyClick(child<DataGrid>(m_prod, "dbgPrevention"), Qt::Key_Delete,
                        Qt::ControlModifier);
    } else {
        QTest::mouseClick(child<QPushButton>(m_prod, "btnSupprimerPrevention"), Qt::LeftButton);
    }
    QCOMPARE(prompts->asked.size(), 1);
    QCOMPARE(prompts->asked.at(0).kind, QStringLiteral("information"));
    QCOMPARE(prompts->asked.at(0).text,
             QStringLiteral("Vous ne pouvez supprimer cet élément, il est utilisé dans la saisie "
                            "des coûts de prévention !"));
    QCOMPARE(scalar(m_dm->dbMain(),
                    QStringLiteral("Select count(*) from TypePrevention where TP_COMPTEUR=8")),
             1);

    // A type nobody selected goes after the question.
    QVERIFY(m_dm->tblTypePrevention->locateKey(1));
    prompts->clear();
    prompts->questionAnswers = {true};
    if (gridKey)
        QTest::keyClick(child<DataGrid>(m_prod, "dbgPrevention"), Qt::Key_Delete,
                        Qt::ControlModifier);
    else
        QTest::mouseClick(child<QPushButton>(m_prod, "btnSupprimerPrevention"), Qt::LeftButton);
    QCOMPARE(prompts->asked.size(), 1);
    QCOMPARE(prompts->asked.at(0).text,
             QStringLiteral("Voullez-vous réellement effacer l'enregistrement ?"));
    QCOMPARE(scalar(m_dm->dbMain(),
                    QStringLiteral("Select count(*) from TypePrevention where TP_COMPTEUR=1")),
             0);
}

// Salaries and environment lines are deleted on a simple "yes". No use check stands in the way,
// unlike prevention types.
void TestReferenceWindows::salaryDeletedAfterQuestion()
{
    showProduction();
    // Post 7 is used by the example calculation: no check for salaries.
    QVERIFY(scalar(m_dm->dbMain(), QStringLiteral("Select count(*) from Personnel where PE_TYPE=7"))
            > 0);
    QVERIFY(m_dm->tblSalaire->locateKey(7));
    ScriptedPromptsGuard prompts;
    // Used in order: the first click is answered "no" and keeps post 7, the second "yes" and
    // deletes it. The record is not cleared in between, hence two prompts in all.
    prompts->questionAnswers = {false, true};
    QTest::mouseClick(child<QPushButton>(m_prod, "btnSupprimerSalaire"), Qt::LeftButton);
    QCOMPARE(
        scalar(m_dm->dbMain(), QStringLiteral("Select count(*) from Salaire where SA_COMPTEUR=7")),
        1);
    QTest::mouseClick(child<QPushButton>(m_prod, "btnSupprimerSalaire"), Qt::LeftButton);
    QCOMPARE(prompts->asked.size(), 2);
    QCOMPARE(prompts->asked.at(1).text,
             QStringLiteral("Voullez-vous réellement effacer l'enregistrement ?"));
    QCOMPARE(
        scalar(m_dm->dbMain(), QStringLiteral("Select count(*) from Salaire where SA_COMPTEUR=7")),
        0);

    child<QTabWidget>(m_prod, "pgcMain")
        ->setCurrentWidget(child<QWidget>(m_prod, "tsEnvironnement"));
    QVERIFY(m_dm->tblEnvironnement->locateKey(2));
    prompts->clear();
    prompts->questionAnswers = {true};
    QTest::mouseClick(child<QPushButton>(m_prod, "btnSupprimerEnvironnement"), Qt::LeftButton);
    QCOMPARE(prompts->asked.at(0).text,
             QStringLiteral("Voullez-vous réellement effacer l'enregistrement ?"));
    // The count covers the whole table, so it would also notice more than the selected line going.
    QCOMPARE(scalar(m_dm->dbMain(), QStringLiteral("Select count(*) from Environnement")), 2);
}

// Nothing in this test sets up shading, so finding one on the window means the window installed it
// itself.
void TestReferenceWindows::productionShadesItself()
{
    showProduction();
    QVERIFY(shadingOf(m_prod));
}

// Renders every tab to PNG files when OLMU_SCREENSHOT_DIR names a folder.
void TestReferenceWindows::screens()
{
    const QString dir = test::screenshotDir();
    if (dir.isEmpty())
        QSKIP("OLMU_SCREENSHOT_DIR is not set");
    showNc();
    m_outside->hide();
    // Stage 5 has points, so the detail grids of the stages tab have something to show.
    QVERIFY(m_dm->tblEtape->locateKey(5));
    auto *pgcMain = child<QTabWidget>(m_nc, "pgcMain");
    for (int i = 0; i < pgcMain->count(); ++i) {
        pgcMain->setCurrentIndex(i);
        // Lets the event loop lay out and paint the page before it is captured.
        QTest::qWait(50);
        QVERIFY(test::saveScreenshot(m_nc, dir, QStringLiteral("nc-%1").arg(i)));
    }
    // Sent to a grid of the first tab while the last one is in front. The tab is brought forward
    // afterwards, and the extra picture shows the revealed delete buttons.
    pressDeveloperKey(child<DataGrid>(m_nc, "dbgCategorie"), Qt::ControlModifier | Qt::AltModifier);
    pgcMain->setCurrentIndex(0);
    QTest::qWait(50);
    QVERIFY(test::saveScreenshot(m_nc, dir, QStringLiteral("nc-0-revealed")));
    // Hides the whole sheet, not just the window, so that the layout gives its space to the
    // production window. The first window stays alive until cleanup().
    m_nc->parentWidget()->hide();
    showProduction();
    for (int i = 0; i < child<QTabWidget>(m_prod, "pgcMain")->count(); ++i) {
        child<QTabWidget>(m_prod, "pgcMain")->setCurrentIndex(i);
        QTest::qWait(50);
        QVERIFY(test::saveScreenshot(m_prod, dir, QStringLiteral("prod-%1").arg(i)));
    }
}

// Creates the QApplication that widgets need and runs the slots. The .moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestReferenceWindows)
#include "tst_reference_windows.moc"
