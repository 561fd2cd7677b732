// Faults met in the non-conformity reference lists: an item in use deleted
// (blanking the findings that chose it), a row renamed by a click and a
// stray key, the standard-decision drop-down closing under the pointer.
#include "common/CodedComboBox.h"
#include "common/DataWidgets.h"
#include "common/Prompts.h"
#include "reference/ParametreNc_frm.h"
#include "storage/Datas_dmd.h"
#include "support/FindChild.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace olmu;
using olmu::test::child;

// Each test works on a fresh copy of the delivered files, with the form inside a real active
// window, because the behaviour checked here depends on focus, clicks and editors.
class TestReferenceGrids : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void itemInUseIsNotDeleted();
    void clickOnTheSelectedRowDoesNotRename_data();
    void clickOnTheSelectedRowDoesNotRename();
    void standardDecisionOpensWithOneClick();

private:
    // Asks the database, not the table objects, so a value still being edited in a grid does not
    // count as stored.
    qint64 scalar(const QString &sql);

    // Declared in the order of dependence. Members are destroyed in reverse, so the form goes
    // before the data it shows, and the data before its folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TdmdDatas> m_dm;
    std::unique_ptr<QWidget> m_host;
    // A field outside the form, owned by the host. Giving it the focus makes the grid lose it, as
    // when a user goes elsewhere.
    QLineEdit *m_outside = nullptr;
    TfrmParametreNc *m_nc = nullptr;
};

void TestReferenceGrids::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_dm = test::openDeliveredCopy(m_dir->path());
    QVERIFY(m_dm);
    m_host = std::make_unique<QWidget>();
    m_host->resize(1100, 720);
    auto *layout = new QVBoxLayout(m_host.get());
    m_outside = new QLineEdit(m_host.get());
    layout->addWidget(m_outside);
    auto *sheet = new QWidget(m_host.get());
    layout->addWidget(sheet, 1);
    m_nc = new TfrmParametreNc(m_dm.get(), sheet);
    m_host->show();
    m_host->activateWindow();
    // Keyboard focus works only in an active window; without this wait the focus checks could fail
    // at random.
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
}

void TestReferenceGrids::cleanup()
{
    // The host goes first because the form uses the tables, then the database is closed, then its
    // folder is deleted. m_nc belonged to the host and would dangle, so it is cleared.
    m_host.reset();
    m_nc = nullptr;
    m_dm.reset();
    m_dir.reset();
}

qint64 TestReferenceGrids::scalar(const QString &sql)
{
    QSqlQuery q(m_dm->dbQualite());
    // Ends the whole run on a wrong query, which could otherwise be read as a count of 0.
    if (!q.exec(sql) || !q.next())
        qFatal("%s", qPrintable(sql));
    return q.value(0).toLongLong();
}

// "Concentration insuffisante" chosen for the peracetic acid of a
// non-conformity: Ctrl+Alt+Z, then "Supprimer" refuses and asks nothing.
void TestReferenceGrids::itemInUseIsNotDeleted()
{
    QSqlQuery q(m_dm->dbQualite());
    QVERIFY(q.exec("insert into NonConformite (NC_NUMERO, NC_EQ_ACIDE) values (1, 2)"));
    child<QTabWidget>(m_nc, "pgcMain")->setCurrentWidget(child<QWidget>(m_nc, "tsEquipement"));
    // The key press is sent to the grid, and the deletion button is expected to be visible only
    // after it.
    child<DataGrid>(m_nc, "dbgCategorie")->setFocus();
    QTest::keyClick(child<DataGrid>(m_nc, "dbgCategorie"), Qt::Key_Z,
                    Qt::ControlModifier | Qt::AltModifier);
    auto *btnSupprimerListe = child<QPushButton>(m_nc, "btnSupprimerListe");
    QVERIFY(btnSupprimerListe->isVisible());
    // Category first, then item: the item list follows the current category, so item 2 can be
    // found only once category 1 is current.
    QVERIFY(m_dm->tblCategorie->locateKey(1));
    QVERIFY(m_dm->tblParametre->locateKey(2));
    QCOMPARE(m_dm->tblParametre->text("PA_NOM"), QStringLiteral("Concentration insuffisante"));
    ScriptedPromptsGuard prompts;
    // Yes is ready although the first click must not ask. If it did, item 2 would be deleted and
    // the count below would show it. The second click uses this answer.
    prompts->questionAnswers = {true};
    QTest::mouseClick(btnSupprimerListe, Qt::LeftButton);
    QCOMPARE(prompts->asked.size(), 1);
    QCOMPARE(prompts->asked.at(0).kind, QStringLiteral("information"));
    QCOMPARE(prompts->asked.at(0).text,
             QStringLiteral("Vous ne pouvez supprimer cet élément, il est utilisé dans la saisie "
                            "des non conformités !"));
    QCOMPARE(scalar("select count(*) from Parametres where PA_COMPTEUR = 2"), 1);
    // An item nobody chose is still deleted after the question.
    QVERIFY(m_dm->tblParametre->locateKey(3));
    // The recorded prompts add up, so the question for item 3 is the second entry, after the
    // refusal.
    QTest::mouseClick(btnSupprimerListe, Qt::LeftButton);
    QCOMPARE(prompts->asked.size(), 2);
    QCOMPARE(prompts->asked.at(1).kind, QStringLiteral("question"));
    QCOMPARE(scalar("select count(*) from Parametres where PA_COMPTEUR = 3"), 0);
}

void TestReferenceGrids::clickOnTheSelectedRowDoesNotRename_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::newRow("drugs") << 4 << "dbgMolecule" << "Molecule" << "MO_NOM";
    QTest::newRow("services") << 3 << "dbgService" << "Service" << "SE_NOM";
}

// A second click on the selected row, then a stray key: nothing is
// renamed. Double click, F2 or typing on purpose still edit.
void TestReferenceGrids::clickOnTheSelectedRowDoesNotRename()
{
    QFETCH(int, tab);
    QFETCH(QString, grid);
    QFETCH(QString, table);
    QFETCH(QString, field);
    child<QTabWidget>(m_nc, "pgcMain")->setCurrentIndex(tab);
    // The name comes from the data row, hence findChild with a null check.
    auto *g = m_nc->findChild<DataGrid *>(grid);
    QVERIFY(g && g->isVisible());
    DataTable *t = g->table();
    t->first();
    const QString before = t->text(field);
    const QModelIndex cell = t->index(0, t->columnOfField(field));
    // visualRect() is in viewport coordinates, which is why the clicks go to the viewport and not
    // to the grid.
    const QPoint at = g->visualRect(cell).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    // Longer than the double-click interval, or the two clicks would count as a double click,
    // which does edit. The same pause after the second click leaves time for an editor opened with
    // a delay to appear.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QVERIFY(g->viewport()->findChildren<QLineEdit *>().isEmpty()); // no editor opened
    // Stray keys that type nothing.
    QTest::keyClick(g, Qt::Key_Delete);
    QTest::keyClick(g, Qt::Key_Backspace);
    m_outside->setFocus();
    QTRY_VERIFY(m_outside->hasFocus());
    // Quotes are doubled for SQL, so a name such as l'eau becomes l''eau. A count of 1 means that
    // the row still has its former name.
    QCOMPARE(scalar(QStringLiteral("select count(*) from %1 where %2 = '%3'")
                        .arg(table, field, QString(before).replace("'", "''"))),
             1);

    // F2 still edits.
    g->setFocus();
    g->setCurrentIndex(cell);
    QTest::keyClick(g, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    // The outside field is a QLineEdit too, so the type is not enough: the editor must also lie
    // inside the grid.
    QVERIFY(editor && g->viewport()->isAncestorOf(editor));
    editor->selectAll();
    QTest::keyClicks(editor, "Renomme");
    QTest::keyClick(editor, Qt::Key_Return);
    // Leaving the grid before the query gives the edited row its chance to be posted.
    m_outside->setFocus();
    QTRY_VERIFY(m_outside->hasFocus());
    QCOMPARE(scalar(QStringLiteral("select count(*) from %1 where %2 = 'Renomme'").arg(table, field)),
             1);
}

// One click on a "Décision standard" cell opens its list, which stays open
// (the list is a window of its own: going there is not leaving the grid).
void TestReferenceGrids::standardDecisionOpensWithOneClick()
{
    child<QTabWidget>(m_nc, "pgcMain")->setCurrentWidget(child<QWidget>(m_nc, "tsEtapes"));
    // Stage, point, description: each list follows the one before, so the keys must be located in
    // this order.
    QVERIFY(m_dm->tblEtape->locateKey(1));
    QVERIFY(m_dm->tblPoint->locateKey(2));
    QVERIFY(m_dm->tblDescription->locateKey(4));
    DataGrid *g = child<DataGrid>(m_nc, "dbgDescription");
    DataTable *t = m_dm->tblDescription;
    const QModelIndex cell = t->index(t->currentRow(), t->columnOfField("DE_DECISION"));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
    auto *box = g->viewport()->findChild<CodedComboBox *>();
    QVERIFY(box);
    QTRY_VERIFY(box->view()->isVisible());
    // Lets pending focus events run. A list that opens and closes at once would pass the first
    // visibility check and fail the second.
    QTest::qWait(50);
    QVERIFY(box->view()->isVisible());
    QVERIFY(g->viewport()->findChild<CodedComboBox *>() == box); // still editing
    const int row = box->findText(QStringLiteral("Préparation refaite"));
    QVERIFY(row >= 0);
    // The choice is made in the list itself, by current row and Return, so it takes the path of a
    // user and not a direct change of the box.
    box->view()->setCurrentIndex(box->view()->model()->index(row, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
    QTRY_VERIFY(!box->view()->isVisible());
    m_outside->setFocus();
    QTRY_VERIFY(m_outside->hasFocus());
    // The cell displays a name, but the column stores the code of the decision: 4 for "Préparation
    // refaite".
    QCOMPARE(scalar("select DE_DECISION from Description where DE_COMPTEUR = 4"), 4);
}

// The grids and the form are widgets, so a full QApplication is required.
QTEST_MAIN(TestReferenceGrids)
#include "tst_reference_grids.moc"
