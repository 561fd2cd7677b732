// The register's windows driven as a user does: the register tab, the entry
// window, the step window and the periods tab.
#include "support/ChooseItem.h"
#include "common/CodedComboBox.h"
#include "common/DateBox.h"
#include "common/Prompts.h"
#include "common/ShadeForm.h"
#include "register/NonConformitePage.h"
#include "register/RegisterWidgets.h"
#include "register/Registre.h"
#include "register/SaisieEtape_frm.h"
#include "register/SaisieNc_frm.h"
#include "storage/GCode.h"
#include "support/FindChild.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <functional>

using namespace olmu;
using olmu::test::child;

namespace {

// Runs `f` on the modal window once it is open (the caller then opens it).
void whenModal(std::function<void(QWidget *)> f)
{
    // A zero-delay timer fires when an event loop next runs. The click that follows opens the
    // window and stays in that window's own loop until it closes, so `f` runs in the middle of the
    // click. Armed after the click, it would run too late. `f` is copied into the timer because
    // this function returns long before it fires.
    QTimer::singleShot(0, [f] {
        QWidget *w = QApplication::activeModalWidget();
        // Without a modal window `f` is skipped, and the variables it should have filled keep
        // their starting values. The comparisons after the click then report the failure.
        if (!w) {
            qWarning("no modal window");
            return;
        }
        f(w);
    });
}

using test::choose;

// Lists the rows of the box in display order, which is not the same as the text it displays: a box
// can show a stored value that is absent from its rows, as stepMaskedRowsNeverOffered() checks.
QStringList items(const QComboBox *box)
{
    QStringList n;
    for (int i = 0; i < box->count(); ++i)
        n << box->itemText(i);
    return n;
}

} // namespace

// Qt Test runs each private slot as a test, with init() before it and cleanup() after it, so every
// test starts from its own copy of the delivered database and may write to it freely. The usual
// path is to insert rows by SQL, show the page or a window, act with simulated keys and clicks,
// then read the result back from the DataTable or by a fresh query. Helpers sit under plain
// `private` so that they are not run as tests.
class TestNonConformite : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buttonsFollowTheRegister();
    void addNumbersAndOpensEntryWindow();
    void deleteAsksThenRemovesSteps();
    void renumberButton();
    void searchBoxesOnEachKey();
    void searchByPrescriptionBookSorts();
    void registerGridColumns();

    void entryWindowLayout();
    void autreShownWhenListCloses();
    void autreShownAtOpening();
    void parameterListsFromCategories();
    void closeBoxStoresLikeFermer();
    void stepAddedThroughStepWindow();
    void stepButtonsAndDeletion();
    void stepWindowShadesEntryWindow();

    void stepCascade();
    void stepMaskedRowsNeverOffered();
    void stepModifyKeepsDecisionAndClearsZero();
    void stepDescriptionAutre();
    void stepGridShowsAutreText();
    void entryDateConfirmed();
    void stepEscapeCancels();

    void periodsRecomputedWhenShown();
    void periodEditedInGrid();
    void periodStartAfterEndRefused();
    void periodButtons();
    void periodDetailOpensEntryWindow();
    void shownPeriodsLeaveTheFileFree();

    void largeRegisterOpensAndScrolls();

private:
    // Returns the key (NC_COMPTEUR) of the new row, not its number. Steps refer to their
    // non-conformity by this key, in EN_NC.
    qint64 insertNc(int numero, const QDate &date, const QString &ordonnancier = {});
    // Non-conformity 1 with one step whose description is "Autre", text "Détail".
    void insertStepAutre();
    // Finds the key of a row of a reference list from its name, so that the tests need not rely on
    // the key values of the delivered data.
    qint64 keyOf(const QString &table, const QString &keyField, const QString &nameField,
                 const QString &name);
    void exec(const QString &sql);
    void showPage();
    // The page on "Périodes d'observation", the focus in the period grid.
    GrillePeriodes *showPeriodGrid();

    // Members are destroyed in reverse order: the page, which holds a plain pointer to the data
    // module, then the data module, then the folder with its database files. Keep this order when
    // adding members.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TdmdDatas> m_dm;
    std::unique_ptr<NonConformitePage> m_page;
};

void TestNonConformite::init()
{
    // The folder must exist before the copy is made, and must outlive the connections opened on
    // the files inside it.
    m_dir = std::make_unique<QTemporaryDir>();
    m_dm = test::openDeliveredCopy(m_dir->path());
    // A failure in init() makes Qt Test skip the test function, so the tests can use m_dm without
    // checking it.
    QVERIFY(m_dm);
}

void TestNonConformite::cleanup()
{
    // Explicit resets, in the order of use: the page looks at m_dm, and m_dm keeps files open in
    // m_dir. Removing the folder first would act on files still in use.
    m_page.reset();
    m_dm.reset();
    m_dir.reset();
}

void TestNonConformite::exec(const QString &sql)
{
    // Writes straight to the quality file, past the DataTable objects. Rows changed this way are
    // seen by the tables only after a refresh(), which showPage() does for the register and the
    // periods.
    test::execOrDie(m_dm->dbQualite(), sql);
}

qint64 TestNonConformite::insertNc(int numero, const QDate &date, const QString &ordonnancier)
{
    return test::insertNc(m_dm->dbQualite(), numero, date, ordonnancier);
}

qint64 TestNonConformite::keyOf(const QString &table, const QString &keyField,
                                const QString &nameField, const QString &name)
{
    return test::keyOf(m_dm->dbQualite(), table, keyField, nameField, name);
}

void TestNonConformite::showPage()
{
    // The tests insert their rows by SQL before calling this, after the tables were opened by
    // init(). Both are read again so that the page starts on the current content.
    m_dm->tblNonConformite->refresh();
    m_dm->tblPeriodeQualite->refresh();
    m_page = std::make_unique<NonConformitePage>(m_dm.get());
    // A set size keeps column widths and visible rows the same from run to run. Tests that click
    // at a cell's rectangle or add up column widths depend on the layout being done, hence the
    // wait for exposure below.
    m_page->resize(1000, 650);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

// ---- register -------------------------------------------------------------------

void TestNonConformite::buttonsFollowTheRegister()
{
    // While this guard lives, questions are answered from `questionAnswers` and recorded in
    // `asked`, so no message box blocks the test.
    ScriptedPromptsGuard prompts;
    showPage();
    auto *btnModifierNc = child<QPushButton>(m_page, "btnModifierNc");
    // Empty from start-up on: nothing to modify or delete.
    QVERIFY(!btnModifierNc->isEnabled());
    auto *btnSupprimerNc = child<QPushButton>(m_page, "btnSupprimerNc");
    QVERIFY(!btnSupprimerNc->isEnabled());
    QVERIFY(child<QPushButton>(m_page, "btnAjouterNc")->isEnabled());

    // The new record is left untouched and closed with "Fermer", which keeps it. The register then
    // holds one row, and that is what enables the two other buttons.
    whenModal([&](QWidget *w) {
        child<QPushButton>(static_cast<TfrmSaisieNc *>(w), "btnFermer")->click();
    });
    QTest::mouseClick(child<QPushButton>(m_page, "btnAjouterNc"), Qt::LeftButton);
    QVERIFY(!m_page->saisieNc()); // destroyed on closing
    QVERIFY(btnModifierNc->isEnabled());
    QVERIFY(btnSupprimerNc->isEnabled());

    // One answer for the one question expected. Deleting the only row brings the register back to
    // empty, and the buttons must follow in that direction too.
    prompts->questionAnswers = {true};
    QTest::mouseClick(btnSupprimerNc, Qt::LeftButton);
    QCOMPARE(m_dm->tblNonConformite->recordCount(), 0);
    QVERIFY(!btnModifierNc->isEnabled());
    QVERIFY(!btnSupprimerNc->isEnabled());
}

void TestNonConformite::addNumbersAndOpensEntryWindow()
{
    // The gap is deliberate. The new number must be the highest plus one, 5 + 1 = 6; counting the
    // rows would give 4 and filling the gap would give 3.
    for (int n : {1, 2, 5})
        insertNc(n, QDate(2024, 1, n));
    showPage();
    QString numero, caption;
    QDate date;
    bool modal = false;
    // The values are copied out while the window is open, since it is destroyed when it closes.
    // They are compared after the click, where a failed check ends the test itself and not just
    // the lambda.
    whenModal([&](QWidget *w) {
        auto *frm = static_cast<TfrmSaisieNc *>(w);
        caption = frm->windowTitle();
        modal = frm->isModal();
        numero = child<NumberEdit>(frm, "edtNC_NUMERO")->text();
        // Read from the table and not from the date box: today's date is already in the record
        // when the window opens.
        date = m_dm->tblNonConformite->value("NC_DATE").toDate();
        QTest::keyClicks(child<QLineEdit>(frm, "edtNC_PERSONNE"), "Mme Durand");
        // Closes without "Fermer", so the query below also proves that the typed name is stored
        // this way.
        frm->close();
    });
    QTest::mouseClick(child<QPushButton>(m_page, "btnAjouterNc"), Qt::LeftButton);
    QCOMPARE(caption, QStringLiteral("Saisie non-conformité"));
    QVERIFY(modal);
    QCOMPARE(numero, QStringLiteral("6"));
    QCOMPARE(date, QDate::currentDate());
    // A separate query reads what is really in the file, where a date is ISO text, rather than
    // what the DataTable holds in memory.
    QSqlQuery q(m_dm->dbQualite());
    q.exec("select NC_NUMERO, NC_PERSONNE, NC_DATE from NonConformite where NC_NUMERO = 6");
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QStringLiteral("Mme Durand"));
    QCOMPARE(q.value(2).toString(), QDate::currentDate().toString(Qt::ISODate));
}

void TestNonConformite::deleteAsksThenRemovesSteps()
{
    const qint64 a = insertNc(1, QDate(2024, 1, 1));
    insertNc(2, QDate(2024, 1, 2));
    // Three steps hang on the first non-conformity, so that deleting it has dependent rows to
    // remove.
    for (int i = 0; i < 3; ++i)
        exec(QStringLiteral("insert into Etape_NonConformite (EN_NC) values (%1)").arg(a));
    showPage();
    ScriptedPromptsGuard prompts;
    // Answers are used in order: the first click is refused and must leave both rows, the second
    // is accepted. The click acts on the current row, number 1 after opening.
    prompts->questionAnswers = {false, true};
    QTest::mouseClick(child<QPushButton>(m_page, "btnSupprimerNc"), Qt::LeftButton);
    QCOMPARE(prompts->asked.size(), 1);
    QCOMPARE(prompts->asked.at(0).text,
             QStringLiteral("Voulez-vous réellement effacer l'enregistrement ?"));
    QCOMPARE(m_dm->tblNonConformite->recordCount(), 2);
    QTest::mouseClick(child<QPushButton>(m_page, "btnSupprimerNc"), Qt::LeftButton);
    QCOMPARE(m_dm->tblNonConformite->recordCount(), 1);
    QSqlQuery q(m_dm->dbQualite());
    q.exec(QStringLiteral("select count(*) from Etape_NonConformite where EN_NC = %1").arg(a));
    q.next();
    QCOMPARE(q.value(0).toInt(), 0);
    // After the deletion the table stands on the remaining row, number 2, and not on an invalid
    // position.
    QCOMPARE(m_dm->tblNonConformite->integer("NC_NUMERO"), qint64(2));
}

void TestNonConformite::renumberButton()
{
    // Numbers and dates are both out of step with the order of entry, so the result shows which
    // order renumbering follows.
    insertNc(7, QDate(2024, 3, 10));
    insertNc(3, QDate(2024, 3, 2));
    insertNc(9, QDate(2024, 3, 5));
    showPage();
    ScriptedPromptsGuard prompts;
    prompts->questionAnswers = {false, true};
    QTest::mouseClick(child<QToolButton>(m_page, "btnNumerotation"), Qt::LeftButton);
    QCOMPARE(prompts->asked.at(0).text,
             QStringLiteral("Voulez-vous réellement renuméroter toutes les fiches ?"));
    // After "No" nothing has changed: the register is still sorted by number, with 3 first out of
    // 3, 7 and 9.
    QCOMPARE(m_dm->tblNonConformite->valueAt(0, "NC_NUMERO").toInt(), 3);
    QTest::mouseClick(child<QToolButton>(m_page, "btnNumerotation"), Qt::LeftButton);
    DataTable *nc = m_dm->tblNonConformite;
    // Renumbering follows the key, which is the order of entry: 7 becomes 1, 3 becomes 2 and 9
    // becomes 3. Row 0 still has its date of 10 March, the latest of the three, so the dates play
    // no part.
    QCOMPARE(nc->orderBy(), QStringLiteral("NC_COMPTEUR"));
    QCOMPARE(nc->currentRow(), 0);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(nc->valueAt(row, "NC_NUMERO").toInt(), row + 1);
    QCOMPARE(nc->valueAt(0, "NC_DATE").toDate(), QDate(2024, 3, 10));
    // Reads through the grid's model, to check that the view was told of the new numbers as well
    // as the table.
    QCOMPARE(child<DataGrid>(m_page, "dbgGrilleNc")
                 ->model()
                 ->index(2, nc->columnOfField("NC_NUMERO"))
                 .data()
                 .toString(),
             QStringLiteral("3"));
}

void TestNonConformite::searchBoxesOnEachKey()
{
    for (int n : {5, 1, 12, 3})
        insertNc(n, QDate(2024, 1, 1));
    // The register now holds 1, 3, 5 and 13. No row is numbered 12, which gives the search a
    // number it cannot find while "1" and "13" both exist.
    exec("update NonConformite set NC_NUMERO = 13 where NC_NUMERO = 12");
    showPage();
    DataTable *nc = m_dm->tblNonConformite;
    // Starts on another sort and on the last row, so that both the change of order and the move to
    // the right row can be seen.
    nc->setOrderBy("NC_COMPTEUR");
    nc->last();
    auto *edtRec = child<QLineEdit>(m_page, "edtRec");
    edtRec->setFocus();
    // Each key starts a search on the whole text of the box. "1" finds number 1, "12" finds
    // nothing, Backspace returns to "1", then "13" finds number 13.
    QTest::keyClick(edtRec, Qt::Key_1);
    QCOMPARE(nc->orderBy(), QStringLiteral("NC_NUMERO"));
    QCOMPARE(nc->integer("NC_NUMERO"), qint64(1));
    QTest::keyClick(edtRec, Qt::Key_2); // no 12: the row of 1 stays
    QCOMPARE(nc->integer("NC_NUMERO"), qint64(1));
    QTest::keyClick(edtRec, Qt::Key_Backspace);
    QTest::keyClick(edtRec, Qt::Key_3);
    QCOMPARE(nc->integer("NC_NUMERO"), qint64(13));
    // The grid follows.
    QCOMPARE(child<DataGrid>(m_page, "dbgGrilleNc")->currentIndex().row(), nc->currentRow());
    // Letters are refused by the number box.
    QTest::keyClick(edtRec, Qt::Key_A);
    QCOMPARE(edtRec->text(), QStringLiteral("13"));
}

void TestNonConformite::searchByPrescriptionBookSorts()
{
    // The values differ in case and hold a quote and a percent sign, the characters that matter if
    // the typed text ends up in an SQL expression.
    insertNc(1, QDate(2024, 1, 1), "ZZ-9");
    insertNc(2, QDate(2024, 1, 1), "AB-2014");
    insertNc(3, QDate(2024, 1, 1), "a%b");
    insertNc(4, QDate(2024, 1, 1), "A'B");
    showPage();
    DataTable *nc = m_dm->tblNonConformite;
    auto *edtOrdonancier = child<QLineEdit>(m_page, "edtOrdonancier");
    edtOrdonancier->setFocus();
    // The first key alone is enough to sort the register by the searched column; the header's sort
    // arrow must then point to the same column.
    QTest::keyClick(edtOrdonancier, Qt::Key_A);
    QCOMPARE(nc->orderBy(), QStringLiteral("NC_ORDONNANCIER"));
    QTest::keyClick(edtOrdonancier, Qt::Key_B);
    QCOMPARE(nc->text("NC_ORDONNANCIER"), QStringLiteral("AB-2014"));
    QHeaderView *h = child<DataGrid>(m_page, "dbgGrilleNc")->horizontalHeader();
    QCOMPARE(h->sortIndicatorSection(), nc->columnOfField("NC_ORDONNANCIER"));
    edtOrdonancier->clear();
    // The search ignores case ("a'" finds "A'B") and takes the quote as an ordinary character.
    QTest::keyClicks(edtOrdonancier, "a'");
    QCOMPARE(nc->text("NC_ORDONNANCIER"), QStringLiteral("A'B"));
    edtOrdonancier->clear();
    // The percent sign is taken literally. As a wildcard it would accept every value that starts
    // with "a", and not single out "a%b".
    QTest::keyClicks(edtOrdonancier, "a%");
    QCOMPARE(nc->text("NC_ORDONNANCIER"), QStringLiteral("a%b"));
    edtOrdonancier->clear();
    // No value starts with a percent sign, so the current row stays. A wildcard would have matched
    // the first row of the register instead.
    QTest::keyClicks(edtOrdonancier, "%");
    QCOMPARE(nc->text("NC_ORDONNANCIER"), QStringLiteral("a%b")); // no match: stays
}

void TestNonConformite::registerGridColumns()
{
    exec("insert into Utilisateur (UT_NOM) values ('Agent test')");
    const qint64 user = keyOf("Utilisateur", "UT_COMPTEUR", "UT_NOM", "Agent test");
    const qint64 a = insertNc(1, QDate(2024, 3, 4), "OR-1");
    // NC_SAISI_PAR holds the key of a user, not a name. The grid must show the name through the
    // lookup field NC_SAISI_PAR_LK.
    exec(QStringLiteral("update NonConformite set NC_SAISI_PAR = %1, NC_PERSONNE = 'M. Martin' "
                        "where NC_COMPTEUR = %2")
             .arg(user)
             .arg(a));
    showPage();
    DataGrid *grid = child<DataGrid>(m_page, "dbgGrilleNc");
    QAbstractItemModel *model = grid->model();
    QHeaderView *h = grid->horizontalHeader();
    QStringList titles, cells;
    // Goes through the header by visual position and maps each to its model column, skipping
    // hidden ones, so the lists hold what the user sees from left to right.
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (grid->isColumnHidden(c))
            continue;
        titles << model->headerData(c, Qt::Horizontal).toString();
        cells << model->index(0, c).data().toString();
    }
    QCOMPARE(
        titles,
        (QStringList {"Numéro", "Date", "N° Ordonnancier", "Personne déclarante", "Saisie par"}));
    // The date stored as 4 March 2024 appears day first, and the last cell is the user's name and
    // not the key.
    QCOMPARE(cells, (QStringList {"1", "04/03/2024", "OR-1", "M. Martin", "Agent test"}));
    // A name changed in the reference list shows when the tab is shown again.
    exec(QStringLiteral("update Utilisateur set UT_NOM = 'Agent renommé' where UT_COMPTEUR = %1")
             .arg(user));
    // Called directly in place of leaving the tab and coming back. The register row itself did not
    // change, only the name its key leads to, so the lookup has to be read again.
    m_page->tsNonConformiteShow();
    QCOMPARE(m_dm->tblNonConformite->text("NC_SAISI_PAR_LK"), QStringLiteral("Agent renommé"));
    // Hints.
    QCOMPARE(child<QToolButton>(m_page, "btnNumerotation")->statusTip(),
             QStringLiteral("Renumérote toutes fiches saisies"));
    QCOMPARE(child<QLineEdit>(m_page, "edtRec")->statusTip(),
             QStringLiteral("Recherche la non-conformité suivant son numéro"));
    // Columns fill the grid's width.
    int total = 0;
    // Only visible columns count towards the width. The check below allows two pixels, since
    // sharing a width among columns leaves rounding.
    for (int c = 0; c < model->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            total += h->sectionSize(c);
    QVERIFY(qAbs(total - grid->viewport()->width()) <= 2);
}

// ---- entry window ------------------------------------------------------------------

void TestNonConformite::entryWindowLayout()
{
    insertNc(1, QDate(2024, 1, 1));
    showPage();
    // Built on the stack and shown with show(), so the call returns at once and the test can
    // examine the window line by line. The tests that open it by a button need whenModal()
    // instead.
    TfrmSaisieNc frm(m_dm.get(), m_page.get());
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    // The exact size matters to the checks at the end of this test, which look for texts that do
    // not fit at this size.
    QCOMPARE(frm.size(), QSize(687, 490));
    auto *pgcSaisieNc = child<QTabWidget>(&frm, "pgcSaisieNc");
    QCOMPARE(pgcSaisieNc->count(), 4);
    QStringList tabs;
    for (int i = 0; i < 4; ++i)
        tabs << pgcSaisieNc->tabText(i);
    QCOMPARE(tabs, (QStringList {"Description", "Equipement", "Environnement", "Etapes"}));
    QCOMPARE(pgcSaisieNc->currentIndex(), 0);
    auto *pgcEquipement = child<QTabWidget>(&frm, "pgcEquipement");
    QCOMPARE(pgcEquipement->tabText(0), QStringLiteral("Isolateur"));
    QCOMPARE(pgcEquipement->tabText(1), QStringLiteral("Hotte"));
    // Nine lists are filled from the parameter categories; parametre() gives access to one of them
    // by its field name.
    QCOMPARE(frm.parametres().size(), 9);
    QVERIFY(child<NumberEdit>(&frm, "edtNC_NUMERO")->isReadOnly());
    // Hints show in the window's own status bar.
    QStatusTipEvent hover(
        child<QPushButton>(&frm, "btnFermer")->statusTip()); // what hovering the button sends
    // Sends the event by hand, so the test does not depend on where the real mouse pointer is.
    QApplication::sendEvent(child<QPushButton>(&frm, "btnFermer"), &hover);
    QCOMPARE(frm.statusBar()->currentMessage(),
             QStringLiteral("Sauvegarde les modifications et ferme la fenêtre"));
    // "Saisie par" is reached by Tab like every field.
    QVERIFY(child<CodedComboBox>(&frm, "cbbNC_SAISI_PAR")->focusPolicy() & Qt::TabFocus);
    // Every label fits its text at this size.
    for (int i = 0; i < pgcSaisieNc->count(); ++i) {
        // Every tab is combined with both equipment sub-tabs, because only visible widgets are
        // checked and those on a hidden page would be passed over. processEvents() lets the layout
        // of the new page settle before anything is measured.
        pgcSaisieNc->setCurrentIndex(i);
        for (int j = 0; j < 2; ++j) {
            pgcEquipement->setCurrentIndex(j);
            QApplication::processEvents();
            for (QLabel *l : frm.findChildren<QLabel *>()) {
                // Hidden labels, such as those of the "autre" boxes, are skipped along with the
                // empty ones.
                if (!l->isVisible() || l->text().isEmpty())
                    continue;
                QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text()));
            }
            for (QWidget *w : frm.findChildren<QWidget *>()) {
                if (!w->isVisible()
                    || !(qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w)))
                    continue;
                // Input fields are held to their minimum size hint, not to the full size hint
                // asked of labels: they may be narrower than they would like, but not cramped.
                QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(w->objectName()));
            }
        }
    }
    frm.close();
}

void TestNonConformite::autreShownWhenListCloses()
{
    insertNc(1, QDate(2024, 1, 1));
    showPage();
    TfrmSaisieNc frm(m_dm.get(), m_page.get());
    // The equipment tab is selected first, since isVisible() is false for every widget on a tab
    // that is not shown, and the checks below would mean nothing.
    child<QTabWidget>(&frm, "pgcSaisieNc")->setCurrentIndex(1);
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    CodedComboBox *acide = frm.parametre("NC_EQ_ACIDE");
    QLineEdit *autre = frm.findChild<QLineEdit *>("edtNC_EQ_ACIDE_AUTRE");
    QLabel *label = frm.findChild<QLabel *>("labNC_EQ_ACIDE_AUTRE");
    QVERIFY(autre && label);
    QVERIFY(!autre->isVisible());
    QCOMPARE(label->text(), QStringLiteral("précisez (autre) :"));
    // "Autre" is the one entry that calls for a free text, so the box and its label appear
    // together.
    choose(acide, "Autre");
    QVERIFY(autre->isVisible());
    QVERIFY(label->isVisible());
    autre->setFocus();
    QTest::keyClicks(autre, "Bidon fissure");
    // Choosing another entry hides the box without emptying it. The query below finds the new
    // choice and the text "Bidon fissure" both stored. The step window behaves differently: see
    // stepDescriptionAutre().
    choose(acide, "Concentration insuffisante");
    QVERIFY(!autre->isVisible());
    child<QPushButton>(&frm, "btnFermer")->click();
    QSqlQuery q(m_dm->dbQualite());
    q.exec("select NC_EQ_ACIDE, NC_EQ_ACIDE_AUTRE from NonConformite");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toLongLong(),
             keyOf("Parametres", "PA_COMPTEUR", "PA_NOM", "Concentration insuffisante"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("Bidon fissure"));
}

void TestNonConformite::autreShownAtOpening()
{
    QSqlQuery q(m_dm->dbQualite());
    // The category is part of the condition because "Autre" also appears in other parameter lists;
    // the name alone could give the key of another list's row.
    q.exec("select PA_COMPTEUR from Parametres where PA_CATEGORIE = 7 and PA_NOM = 'Autre'");
    QVERIFY(q.next());
    const qint64 zacAutre = q.value(0).toLongLong();
    const qint64 a = insertNc(1, QDate(2024, 1, 1));
    // The choice and its text are stored before the window exists, so the box has to be shown by
    // the opening itself and not by a list closing.
    exec(QStringLiteral("update NonConformite set NC_EN_ZAC = %1, NC_EN_ZAC_AUTRE = 'Sas' where "
                        "NC_COMPTEUR = %2")
             .arg(zacAutre)
             .arg(a));
    showPage();
    TfrmSaisieNc frm(m_dm.get(), m_page.get());
    child<QTabWidget>(&frm, "pgcSaisieNc")->setCurrentIndex(2);
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    QLineEdit *zac = frm.findChild<QLineEdit *>("edtNC_EN_ZAC_AUTRE");
    // The box is visible with its stored text although no list was touched.
    QVERIFY(zac->isVisible());
    QCOMPARE(zac->text(), QStringLiteral("Sas"));
    QCOMPARE(frm.parametre("NC_EN_ZAC")->displayText(), QStringLiteral("Autre"));
    // The other companions stay hidden.
    QVERIFY(!frm.findChild<QLineEdit *>("edtNC_EN_MAINTENANCE_AUTRE")->isVisible());
    // The text box accepts at most 20 characters.
    QCOMPARE(frm.findChild<QLineEdit *>("edtNC_EN_ELIMINATION_AUTRE")->maxLength(), 20);
    frm.close();
}

void TestNonConformite::parameterListsFromCategories()
{
    // Four rows for three rules: a null or empty name is not offered, category 6 feeds the three
    // maintenance lists, and a row of category 3 appears in none of the nine lists.
    exec("insert into Parametres (PA_NOM, PA_CATEGORIE) values (null, 1), ('', 1), "
         "('Contrat résilié', 6), ('Item orphelin', 3)");
    insertNc(1, QDate(2024, 1, 1));
    showPage();
    TfrmSaisieNc frm(m_dm.get(), m_page.get());
    const QStringList acide = items(frm.parametre("NC_EQ_ACIDE"));
    // Five entries, with no blank line added by the two nameless rows.
    QCOMPARE(acide.size(), 5);
    QVERIFY(!acide.contains(QString()));
    QVERIFY(acide.contains("Autre"));
    for (const char *f : {"NC_EQ_MAINTENANCE", "NC_HO_MAINTENANCE", "NC_EN_MAINTENANCE"})
        QVERIFY2(items(frm.parametre(f)).contains("Contrat résilié"), f);
    for (const TfrmSaisieNc::Parametre &p : frm.parametres())
        QVERIFY2(!items(p.combo).contains("Item orphelin"), qPrintable(p.field));
    QCOMPARE(items(child<CodedComboBox>(&frm, "cbbNC_SAISI_PAR")).size(), 5);
    QVERIFY(items(child<CodedComboBox>(&frm, "cbbNC_MOLECULE")).contains("épirubicine"));
    // French order: "épirubicine" before "éribuline" and "étoposide", after "durvalumab".
    const QStringList mol = items(child<CodedComboBox>(&frm, "cbbNC_MOLECULE"));
    // A plain comparison of character codes would put "é" after every unaccented letter, so
    // "épirubicine" would come after "fludarabine". Its place between "durvalumab" and
    // "fludarabine" shows that accents are sorted as in French.
    QVERIFY(mol.indexOf("durvalumab") < mol.indexOf("épirubicine"));
    QVERIFY(mol.indexOf("épirubicine") < mol.indexOf("fludarabine"));
}

void TestNonConformite::closeBoxStoresLikeFermer()
{
    insertNc(1, QDate(2024, 1, 1));
    showPage();
    // Changes are made on two different tabs, one by typing and one by choosing from a list, to
    // show that closing stores the whole record and not just the visible page.
    whenModal([&](QWidget *w) {
        auto *frm = static_cast<TfrmSaisieNc *>(w);
        child<QTabWidget>(frm, "pgcSaisieNc")->setCurrentIndex(1);
        QLineEdit *iso = frm->findChild<QLineEdit *>("edtNC_EQ_ISOLATEUR");
        iso->setFocus();
        QTest::keyClicks(iso, "Isolateur 2");
        child<QTabWidget>(frm, "pgcSaisieNc")->setCurrentIndex(0);
        choose(child<CodedComboBox>(frm, "cbbNC_SERVICE"), "Urologie");
        // Runs inside the window's own event loop; closing it ends that loop and lets the double
        // click below return.
        frm->close(); // the close box
    });
    // A double click on the register does what "Modifier" does.
    DataGrid *grid = child<DataGrid>(m_page, "dbgGrilleNc");
    // visualRect() gives coordinates within the viewport, so the mouse events below go to
    // grid->viewport() and not to the grid.
    const QRect cell = grid->visualRect(
        grid->model()->index(0, m_dm->tblNonConformite->columnOfField("NC_DATE")));
    // A plain click comes first, as with a real user, to make the row current. The double click
    // then opens the window and returns only once the lambda has closed it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // Browse means that no edit is left pending: the record was posted by the closing.
    QCOMPARE(m_dm->tblNonConformite->state(), DataTable::Browse);
    QSqlQuery q(m_dm->dbQualite());
    q.exec("select NC_EQ_ISOLATEUR, NC_SERVICE from NonConformite");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Isolateur 2"));
    QCOMPARE(q.value(1).toLongLong(), keyOf("Service", "SE_COMPTEUR", "SE_NOM", "Urologie"));
}

void TestNonConformite::stepAddedThroughStepWindow()
{
    insertNc(1, QDate(2024, 1, 1));
    showPage();
    QStringList row;
    QString stepCaption;
    // Two windows are nested. The outer lambda runs in the entry window, arms a second
    // whenModal(), then clicks "Ajouter"; the step window is then the active modal one, and the
    // inner lambda gets it.
    whenModal([&](QWidget *w) {
        auto *frm = static_cast<TfrmSaisieNc *>(w);
        child<QTabWidget>(frm, "pgcSaisieNc")->setCurrentIndex(3);
        whenModal([&](QWidget *s) {
            auto *step = static_cast<TfrmSaisieEtape *>(s);
            stepCaption = step->windowTitle();
            // The order counts: the stage fills the list of points, and the point fills the list
            // of descriptions. Chosen in another order, the entries would not be there yet.
            choose(child<CodedComboBox>(step, "cbbEN_ETAPE"), "Prescription");
            choose(child<CodedComboBox>(step, "cbbEN_POINT"), "Protocole");
            choose(child<CodedComboBox>(step, "cbbEN_DESCRIPTION"), "Protocole erroné");
            choose(child<CodedComboBox>(step, "cbbEN_DECISION"), "Préparation détruite");
            child<NumberEdit>(step, "edtEN_GR_PATIENT")->setFocus();
            QTest::keyClicks(child<NumberEdit>(step, "edtEN_GR_PATIENT"), "3");
            QTest::keyClicks(child<NumberEdit>(step, "edtEN_GR_PROCESS"), "1");
            // The key is sent straight to this box, whichever one has the focus. Return validates
            // the window and so ends its loop.
            QTest::keyClick(child<NumberEdit>(step, "edtEN_GR_PATIENT"),
                            Qt::Key_Return); // Enter validates
        });
        QTest::mouseClick(child<QPushButton>(frm, "btnAjouter"), Qt::LeftButton);
        // The click on "Ajouter" has returned, so the step window is closed and the grid must
        // already show the new step.
        QAbstractItemModel *model = child<DataGrid>(frm, "dbgEtapes")->model();
        QHeaderView *h = child<DataGrid>(frm, "dbgEtapes")->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (!child<DataGrid>(frm, "dbgEtapes")->isColumnHidden(c))
                row << model->index(0, c).data().toString();
        }
        // Ends the entry window's loop; without it the click on "Modifier" below would not return.
        child<QPushButton>(frm, "btnFermer")->click();
    });
    QTest::mouseClick(child<QPushButton>(m_page, "btnModifierNc"), Qt::LeftButton);
    QCOMPARE(stepCaption, QStringLiteral("Saisie étape"));
    QCOMPARE(
        row,
        (QStringList {"Prescription", "Protocole", "Protocole erroné", "Préparation détruite"}));
    QSqlQuery q(m_dm->dbQualite());
    q.exec("select EN_GR_PATIENT, EN_GR_PERSONNEL, EN_GR_PROCESS from Etape_NonConformite");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 3);
    // Nothing was typed for this level. toInt() gives 0 for a null as well as for a stored zero.
    QCOMPARE(q.value(1).toInt(), 0);
    QCOMPARE(q.value(2).toInt(), 1);
}

void TestNonConformite::stepButtonsAndDeletion()
{
    const qint64 a = insertNc(1, QDate(2024, 1, 1));
    insertNc(2, QDate(2024, 1, 2));
    // Only number 1 gets a step, so that moving from one non-conformity to the other must change
    // the state of the buttons.
    exec(QStringLiteral("insert into Etape_NonConformite (EN_NC, EN_ETAPE) values (%1, 1)").arg(a));
    showPage();
    DataTable *nc = m_dm->tblNonConformite;
    nc->last(); // number 2, no step
    {
        // The window is built but not shown, as isEnabled() needs no visible window. The inner
        // block destroys it before the register moves to another row and a second window is built
        // on it.
        TfrmSaisieNc frm(m_dm.get(), m_page.get());
        QVERIFY(!child<QPushButton>(&frm, "btnModifier")->isEnabled());
        QVERIFY(!child<QPushButton>(&frm, "btnSupprimer")->isEnabled());
        QVERIFY(child<QPushButton>(&frm, "btnAjouter")->isEnabled());
        frm.close();
    }
    // The steps follow the current row of the register, so the row must be chosen before the
    // window is created.
    nc->first();
    TfrmSaisieNc frm(m_dm.get(), m_page.get());
    child<QTabWidget>(&frm, "pgcSaisieNc")->setCurrentIndex(3);
    frm.show();
    QVERIFY(child<QPushButton>(&frm, "btnModifier")->isEnabled());
    QVERIFY(child<QPushButton>(&frm, "btnSupprimer")->isEnabled());
    QCOMPARE(child<QPushButton>(&frm, "btnSupprimer")->statusTip(),
             QStringLiteral("Supprime l'étape sélectionnée"));
    ScriptedPromptsGuard prompts;
    // "No" keeps the step and "Yes" removes it. With the last step gone, both buttons must be
    // disabled again.
    prompts->questionAnswers = {false, true};
    QTest::mouseClick(child<QPushButton>(&frm, "btnSupprimer"), Qt::LeftButton);
    QCOMPARE(m_dm->tblEtapeNc->recordCount(), 1);
    QTest::mouseClick(child<QPushButton>(&frm, "btnSupprimer"), Qt::LeftButton);
    QCOMPARE(prompts->asked.at(1).text,
             QStringLiteral("Voulez-vous réellement effacer l'enregistrement ?"));
    QCOMPARE(m_dm->tblEtapeNc->recordCount(), 0);
    QVERIFY(!child<QPushButton>(&frm, "btnModifier")->isEnabled());
    QVERIFY(!child<QPushButton>(&frm, "btnSupprimer")->isEnabled());
    frm.close();
}

void TestNonConformite::stepWindowShadesEntryWindow()
{
    insertNc(1, QDate(2024, 1, 1));
    showPage();
    bool entryShaded = false;
    bool entryHasShading = false;
    whenModal([&](QWidget *w) {
        auto *frm = static_cast<TfrmSaisieNc *>(w);
        // The entry window has a shading object from its opening; what changes is whether a shade
        // is active on it.
        entryHasShading = shadingOf(frm) != nullptr;
        whenModal([&](QWidget *s) {
            // Must be read here, while the step window is open, since the shade is tied to that
            // window being in front.
            entryShaded = shadingOf(frm) && shadingOf(frm)->shaderForm();
            child<QPushButton>(static_cast<TfrmSaisieEtape *>(s), "btnAnnuler")->click();
        });
        QTest::mouseClick(child<QPushButton>(frm, "btnAjouter"), Qt::LeftButton);
        child<QPushButton>(frm, "btnFermer")->click();
    });
    QTest::mouseClick(child<QPushButton>(m_page, "btnModifierNc"), Qt::LeftButton);
    QVERIFY(entryHasShading);
    QVERIFY(entryShaded);
    QCOMPARE(m_dm->tblEtapeNc->recordCount(), 0); // "Annuler" wrote nothing
}

// ---- step window ------------------------------------------------------------------

void TestNonConformite::stepCascade()
{
    insertNc(1, QDate(2024, 1, 1));
    m_dm->tblNonConformite->refresh();
    // ModeSaisieEtape() returns a reference to a setting shared by all step windows: "A" adds a
    // step, "M" modifies the current one. It outlives the test, so it is set before each step
    // window created directly.
    ModeSaisieEtape() = "A";
    TfrmSaisieEtape step(m_dm.get());
    step.show();
    QVERIFY(QTest::qWaitForWindowExposed(&step));
    QCOMPARE(step.size(), QSize(645, 342));
    auto *cbbEN_ETAPE = child<CodedComboBox>(&step, "cbbEN_ETAPE");
    QVERIFY(!cbbEN_ETAPE->hasValue());
    auto *cbbEN_POINT = child<CodedComboBox>(&step, "cbbEN_POINT");
    // The list of points is empty until a stage has been chosen.
    QCOMPARE(cbbEN_POINT->count(), 0);
    // The focus is given through the event loop, so the check is repeated for a while and not made
    // once.
    QTRY_COMPARE(QApplication::focusWidget(), cbbEN_ETAPE);
    choose(cbbEN_ETAPE, "Prescription");
    // The exact list is compared: the points of the chosen stage only, in alphabetical order.
    QCOMPARE(items(cbbEN_POINT),
             (QStringList {"Données du patient", "Dose prescrite", "Protocole"}));
    choose(cbbEN_POINT, "Protocole");
    QCOMPARE(items(child<CodedComboBox>(&step, "cbbEN_DESCRIPTION")),
             (QStringList {"Cycle ou jour de cure erroné", "Protocole erroné"}));
    // Changing the stage after the point makes the former choice impossible, as "Protocole" is not
    // a point of "Transport".
    choose(cbbEN_ETAPE, "Transport");
    // The former point is emptied; the list holds the new stage's points.
    QCOMPARE(cbbEN_POINT->displayText(), QString());
    QCOMPARE(items(cbbEN_POINT), (QStringList {"Acheminement", "Conditions"}));
    step.close();
}

void TestNonConformite::stepMaskedRowsNeverOffered()
{
    const qint64 a = insertNc(1, QDate(2024, 1, 1));
    // The keys are taken before the rows are masked, and kept to compare with what is stored at
    // the end.
    const qint64 stage = keyOf("Etape", "ET_COMPTEUR", "ET_NOM", "Transport");
    const qint64 point = keyOf("Point", "PO_COMPTEUR", "PO_NOM", "Conditions");
    const qint64 desc = keyOf("Description", "DE_COMPTEUR", "DE_NOM", "Casse");
    exec(QStringLiteral("insert into Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, "
                        "EN_DESCRIPTION, EN_DECISION) values (%1, %2, %3, %4, 2)")
             .arg(a)
             .arg(stage)
             .arg(point)
             .arg(desc));
    // The step is recorded first and its three values masked afterwards: an old record may refer
    // to entries that are no longer offered.
    exec("update Etape set ET_MASQUER = 1 where ET_NOM = 'Transport'");
    exec("update Point set PO_MASQUER = 1 where PO_NOM = 'Conditions'");
    exec("update Description set DE_MASQUER = 1 where DE_NOM = 'Casse'");
    m_dm->tblNonConformite->refresh();
    ModeSaisieEtape() = "M";
    {
        TfrmSaisieEtape step(m_dm.get());
        step.show();
        QVERIFY(QTest::qWaitForWindowExposed(&step));
        QVERIFY(!items(child<CodedComboBox>(&step, "cbbEN_ETAPE")).contains("Transport"));
        QVERIFY(!items(child<CodedComboBox>(&step, "cbbEN_POINT")).contains("Conditions"));
        // "Acheminement" is the point of the same stage that is not masked. Its presence shows
        // that the list was filled for the masked stage, and is not merely empty.
        QVERIFY(items(child<CodedComboBox>(&step, "cbbEN_POINT")).contains("Acheminement"));
        QVERIFY(!items(child<CodedComboBox>(&step, "cbbEN_DESCRIPTION")).contains("Casse"));
        // The masked names are still displayed for the existing step, although they cannot be
        // chosen from the lists.
        QCOMPARE(child<CodedComboBox>(&step, "cbbEN_ETAPE")->displayText(),
                 QStringLiteral("Transport"));
        QCOMPARE(child<CodedComboBox>(&step, "cbbEN_POINT")->displayText(),
                 QStringLiteral("Conditions"));
        QCOMPARE(child<CodedComboBox>(&step, "cbbEN_DESCRIPTION")->displayText(),
                 QStringLiteral("Casse"));
        // In "M" mode the focus starts on "Valider", where in "A" mode it starts on the stage.
        QTRY_COMPARE(QApplication::focusWidget(), child<QPushButton>(&step, "btnValider"));
        // Validating without a change is the risky case: a value missing from its list could be
        // written back as empty. The checks below compare the stored keys with the original ones.
        QTest::mouseClick(child<QPushButton>(&step, "btnValider"), Qt::LeftButton);
    }
    // The stored keys are kept.
    DataTable *steps = m_dm->tblEtapeNc;
    QCOMPARE(steps->integer("EN_ETAPE"), stage);
    QCOMPARE(steps->integer("EN_POINT"), point);
    QCOMPARE(steps->integer("EN_DESCRIPTION"), desc);
}

void TestNonConformite::stepModifyKeepsDecisionAndClearsZero()
{
    const qint64 a = insertNc(1, QDate(2024, 1, 1));
    // The description key is 0, which stands for no description and must show as an empty box.
    // Decision 3 is "Préparation recyclée".
    exec(QStringLiteral("insert into Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, "
                        "EN_DESCRIPTION, EN_DECISION, EN_GR_PATIENT) values (%1, 1, 1, 0, 3, 4)")
             .arg(a));
    m_dm->tblNonConformite->refresh();
    ModeSaisieEtape() = "M";
    TfrmSaisieEtape step(m_dm.get());
    step.show();
    QVERIFY(QTest::qWaitForWindowExposed(&step));
    QCOMPARE(child<CodedComboBox>(&step, "cbbEN_DESCRIPTION")->displayText(), QString());
    auto *cbbEN_DECISION = child<CodedComboBox>(&step, "cbbEN_DECISION");
    QCOMPARE(cbbEN_DECISION->displayText(), QStringLiteral("Préparation recyclée"));
    auto *edtEN_GR_PATIENT = child<NumberEdit>(&step, "edtEN_GR_PATIENT");
    QCOMPARE(edtEN_GR_PATIENT->text(), QStringLiteral("4"));
    cbbEN_DECISION->setFocus();
    // Delete empties the box on screen, yet the decision stored after validation is still 3: an
    // emptied decision does not overwrite the recorded one.
    QTest::keyClick(cbbEN_DECISION, Qt::Key_Delete);
    QCOMPARE(cbbEN_DECISION->displayText(), QString());
    edtEN_GR_PATIENT->setFocus();
    edtEN_GR_PATIENT->selectAll();
    // Beyond the 16-bit column: refused, not cut down silently.
    QTest::keyClicks(edtEN_GR_PATIENT, "99999");
    QTest::mouseClick(child<QPushButton>(&step, "btnValider"), Qt::LeftButton);
    QVERIFY(step.isVisible());
    QVERIFY(!edtEN_GR_PATIENT->refusal().isEmpty());
    QTRY_VERIFY(edtEN_GR_PATIENT->hasFocus());
    // Typed without selecting the old text first. That 32767 is accepted, the highest value
    // allowed, also shows that it replaced the refused text and was not added after it.
    QTest::keyClicks(edtEN_GR_PATIENT, "32767");
    QTest::mouseClick(child<QPushButton>(&step, "btnValider"), Qt::LeftButton);
    QVERIFY(!step.isVisible());
    DataTable *steps = m_dm->tblEtapeNc;
    QCOMPARE(steps->integer("EN_DECISION"), qint64(3));
    QCOMPARE(steps->integer("EN_DESCRIPTION"), qint64(0));
    QCOMPARE(steps->integer("EN_GR_PATIENT"), qint64(32767));
}

void TestNonConformite::insertStepAutre()
{
    const qint64 a = insertNc(1, QDate(2024, 1, 1));
    const qint64 point = keyOf("Point", "PO_COMPTEUR", "PO_NOM", "Protocole");
    // The row is added under the point "Protocole" because descriptions are offered by point: the
    // step's stage, point and description have to agree for the window to show them.
    exec(QStringLiteral("insert into Description (DE_NOM, DE_POINT, DE_MASQUER) values ('Autre', "
                        "%1, 0)")
             .arg(point));
    const qint64 autre = keyOf("Description", "DE_COMPTEUR", "DE_NOM", "Autre");
    exec(QStringLiteral("insert into Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, "
                        "EN_DESCRIPTION, EN_DESCRIPTION_AUTRE) values (%1, 1, %2, %3, 'Détail')")
             .arg(a)
             .arg(point)
             .arg(autre));
}

void TestNonConformite::stepDescriptionAutre()
{
    insertStepAutre();
    m_dm->tblNonConformite->refresh();
    ModeSaisieEtape() = "M";
    TfrmSaisieEtape step(m_dm.get());
    step.show();
    QVERIFY(QTest::qWaitForWindowExposed(&step));
    auto *edtAutre = child<QLineEdit>(&step, "edtAutre");
    QVERIFY(edtAutre->isVisible());
    QVERIFY(child<QLabel>(&step, "labAutre")->isVisible());
    QCOMPARE(child<QLabel>(&step, "labAutre")->text(), QStringLiteral("Précisez (autre) :"));
    QCOMPARE(edtAutre->text(), QStringLiteral("Détail"));
    // The box is hidden at once but keeps its text, so going back to "Autre" before validating
    // would not lose it. The stored text is emptied by "Valider".
    choose(child<CodedComboBox>(&step, "cbbEN_DESCRIPTION"), "Protocole erroné");
    QVERIFY(!edtAutre->isVisible());
    QCOMPARE(edtAutre->text(), QStringLiteral("Détail"));
    QTest::mouseClick(child<QPushButton>(&step, "btnValider"), Qt::LeftButton);
    // A description other than "Autre" empties the companion text.
    QVERIFY(m_dm->tblEtapeNc->isNull("EN_DESCRIPTION_AUTRE"));
}

// The step grid of the entry window shows "Autre : " and the typed text.
void TestNonConformite::stepGridShowsAutreText()
{
    insertStepAutre();
    showPage();
    m_dm->tblNonConformite->refresh();
    m_dm->tblEtapeNc->refresh();
    TfrmSaisieNc frm(m_dm.get(), m_page.get());
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    child<QTabWidget>(&frm, "pgcSaisieNc")->setCurrentIndex(3);
    DataGrid *grid = child<DataGrid>(&frm, "dbgEtapes");
    const QModelIndex cell
        = grid->model()->index(0, m_dm->tblEtapeNc->columnOfField("EN_DESCRIPTION_LK"));
    QStyleOptionViewItem o;
    // The text is put together by the column's delegate, so the test asks the delegate for what it
    // would paint. A column with another delegate gives null here and fails the check below.
    auto *d = qobject_cast<DelegueDescription *>(grid->itemDelegateForColumn(cell.column()));
    QVERIFY(d);
    d->initStyleOption(&o, cell);
    QCOMPARE(o.text, QStringLiteral("Autre : Détail"));
    frm.close();
}

// A date typed with two digits takes the century nearest today; a date in
// the future, or none, is kept only when confirmed.
void TestNonConformite::entryDateConfirmed()
{
    insertNc(1, QDate(2024, 1, 1));
    showPage();
    m_dm->tblNonConformite->refresh();
    ScriptedPromptsGuard prompts;
    TfrmSaisieNc frm(m_dm.get(), m_page.get());
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    auto *date = child<DateBox>(&frm, "edtNC_DATE");
    // Tells whether the focus really moved on after an accepted date, as opposed to being kept in
    // the date box after a refused one.
    auto *saisiPar = child<QWidget>(&frm, "cbbNC_SAISI_PAR"); // next after the date
    // Replaces the whole date and leaves the box with Tab, since leaving is what starts the check.
    // processEvents() then lets anything posted by that check run before the test looks at the
    // result.
    auto type = [&](const char *text) {
        date->setFocus();
        date->selectAll();
        QTest::keyClicks(date, text);
        QTest::keyClick(date, Qt::Key_Tab);
        QCoreApplication::processEvents();
    };
    // 1999 is nearer to today than 2099, and a past date raises no question.
    type("5/3/99");
    QVERIFY(prompts->asked.isEmpty());
    QCOMPARE(m_dm->tblNonConformite->value("NC_DATE").toDate(), QDate(1999, 3, 5));
    // A fixed reference day makes these two results independent of the day the test runs. From
    // 2026, 2030 is 4 years away and 1930 is 96; 1999 is 27 years away and 2099 is 73. The second
    // line also shows that six digits without separators are read as day, month, year.
    QCOMPARE(DateBox::parse(QStringLiteral("5/3/30"), QDate(2026, 12, 14)), QDate(2030, 3, 5));
    QCOMPARE(DateBox::parse(QStringLiteral("050399"), QDate(2026, 12, 14)), QDate(1999, 3, 5));

    // A date in the future ("70" is nearer 2070 than 1970): asked; No gives
    // back the date held, the focus kept.
    prompts->questionAnswers = {false};
    type("5/3/70");
    QCOMPARE(prompts->asked.size(), 1);
    QCOMPARE(prompts->asked.at(0).kind, QStringLiteral("question"));
    QCOMPARE(prompts->asked.at(0).text,
             QStringLiteral("La date du 05/03/2070 est postérieure à aujourd'hui (%1). Garder "
                            "cette date ?")
                 .arg(formatDate(QDate::currentDate())));
    QCOMPARE(m_dm->tblNonConformite->value("NC_DATE").toDate(), QDate(1999, 3, 5));
    QCOMPARE(date->text(), QStringLiteral("05/03/1999"));
    QTRY_VERIFY(date->hasFocus());
    // Yes keeps it.
    const QDate future = QDate::currentDate().addDays(3);
    prompts->clear();
    prompts->questionAnswers = {true};
    // Four digits for the year, so the century rule plays no part and only the question about a
    // future date is tested.
    type(qPrintable(future.toString(QStringLiteral("dd/MM/yyyy"))));
    QCOMPARE(prompts->asked.size(), 1);
    QCOMPARE(m_dm->tblNonConformite->value("NC_DATE").toDate(), future);
    QTRY_VERIFY(saisiPar->hasFocus());

    // Emptied: asked too.
    prompts->clear();
    prompts->questionAnswers = {false};
    date->setFocus();
    date->selectAll();
    // The empty box is treated as a date to confirm, not as an error. "No" brings back the date
    // held before, here the future one accepted just above.
    QTest::keyClick(date, Qt::Key_Delete);
    QTest::keyClick(date, Qt::Key_Tab);
    QCOMPARE(prompts->asked.size(), 1);
    QCOMPARE(prompts->asked.at(0).text,
             QStringLiteral("La date de la non-conformité est vide : elle ne sera comptée dans "
                            "aucune période d'observation. Laisser la date vide ?"));
    QCOMPARE(m_dm->tblNonConformite->value("NC_DATE").toDate(), future);
    frm.close();
}

void TestNonConformite::stepEscapeCancels()
{
    const qint64 a = insertNc(1, QDate(2024, 1, 1));
    exec(QStringLiteral("insert into Etape_NonConformite (EN_NC, EN_ETAPE, EN_GR_PATIENT) values "
                        "(%1, 1, 2)")
             .arg(a));
    m_dm->tblNonConformite->refresh();
    ModeSaisieEtape() = "M";
    TfrmSaisieEtape step(m_dm.get());
    step.show();
    QVERIFY(QTest::qWaitForWindowExposed(&step));
    auto *edtEN_GR_PATIENT = child<NumberEdit>(&step, "edtEN_GR_PATIENT");
    edtEN_GR_PATIENT->setFocus();
    edtEN_GR_PATIENT->selectAll();
    // The typed 9 replaces the 2 on screen only. Escape must drop it, which the stored value and
    // the Browse state show further down.
    QTest::keyClicks(edtEN_GR_PATIENT, "9");
    QTest::keyClick(edtEN_GR_PATIENT, Qt::Key_Escape);
    QVERIFY(!step.isVisible());
    QCOMPARE(step.result(), int(QDialog::Rejected));
    QCOMPARE(m_dm->tblEtapeNc->integer("EN_GR_PATIENT"), qint64(2));
    QCOMPARE(m_dm->tblEtapeNc->state(), DataTable::Browse);
}

// ---- periods ----------------------------------------------------------------------

void TestNonConformite::periodsRecomputedWhenShown()
{
    // The dates run every five days from 1 to 31 March: 1, 6, 11, 16, 21, 26 and 31. All seven
    // count, so the first and last day both belong to the period.
    for (int i = 0; i < 7; ++i)
        insertNc(i + 1, QDate(2024, 3, 1 + i * 5));
    exec("insert into Periode (PE_DEBUT, PE_FIN, PE_NB_PREP, PE_TERMINEE) values "
         "('2024-03-01', '2024-03-31', 1500, 0), ('2024-04-01', '2024-04-30', 10, 1)");
    showPage();
    // Showing this tab is what starts the calculation; the periods were inserted without their
    // computed columns.
    child<QTabWidget>(m_page, "pgcNonConformite")
        ->setCurrentWidget(child<QWidget>(m_page, "tsPeriodeNc"));
    DataTable *p = m_dm->tblPeriodeQualite;
    QCOMPARE(p->currentRow(), 1); // ends on the last period
    QCOMPARE(p->valueAt(0, "PE_NB_NC").toInt(), 7);
    // 7 non-conformities for 1500 preparations is 7 × 100 / 1500 = 0.4667 %, rounded to three
    // decimals.
    QCOMPARE(p->valueAt(0, "PE_PCT_NC").toDouble(), 0.467);
    QVERIFY(p->valueAt(1, "PE_NB_NC").isNull()); // finished: untouched
    QAbstractItemModel *model = child<GrillePeriodes>(m_page, "dbgCategorie")->model();
    QCOMPARE(model->index(0, p->columnOfField("PE_NB_PREP")).data().toString(),
             QStringLiteral("1500"));
    // What the grid paints: French formats.
    auto shown = [&](const char *field) {
        const QModelIndex idx = model->index(0, p->columnOfField(field));
        auto *d = static_cast<DelegueCellule *>(
            child<GrillePeriodes>(m_page, "dbgCategorie")->itemDelegateForColumn(idx.column()));
        QStyleOptionViewItem o;
        d->initStyleOption(&o, idx);
        return o.text;
    };
    QCOMPARE(shown("PE_NB_PREP"), QStringLiteral("1 500"));
    QCOMPARE(shown("PE_PCT_NC"), QStringLiteral("0,467"));
    QCOMPARE(shown("PE_DEBUT"), QStringLiteral("01/03/2024"));
    // The current period is April, which has no non-conformity. Moving to March must refresh both
    // the count and the detail list.
    QCOMPARE(child<QLabel>(m_page, "labNcEnregistrement")->text(),
             QStringLiteral("0 enregistrement(s)"));
    p->first();
    QCOMPARE(child<QLabel>(m_page, "labNcEnregistrement")->text(),
             QStringLiteral("7 enregistrement(s)"));
    QCOMPARE(child<QTableView>(m_page, "dbgNcDetail")->model()->rowCount(), 7);
}

// Once "Périodes d'observation" has been shown, with a period's list of
// non-conformities longer than a screenful, the window holds no lock on the
// quality file: another program can write to it while the user is idle.
void TestNonConformite::shownPeriodsLeaveTheFileFree()
{
    // One recursive statement creates 600 rows, far more than the list can show at once, so a list
    // that reads only what it displays would leave its query unfinished.
    exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 600) "
         "insert into NonConformite (NC_NUMERO, NC_DATE) select i, '2024-03-15' from n");
    exec("insert into Periode (PE_DEBUT, PE_FIN, PE_NB_PREP, PE_TERMINEE) values "
         "('2024-03-01', '2024-03-31', 1500, 0)");
    showPage();
    child<QTabWidget>(m_page, "pgcNonConformite")
        ->setCurrentWidget(child<QWidget>(m_page, "tsPeriodeNc"));
    m_dm->tblPeriodeQualite->first();
    QCOMPARE(child<QLabel>(m_page, "labNcEnregistrement")->text(),
             QStringLiteral("600 enregistrement(s)"));
    // Lets the event loop run, so that reading postponed by the window has a chance to happen
    // before the lock is tested.
    QTest::qWait(50); // idle

    const QString name = QStringLiteral("autre-programme");
    {
        // A second connection to the same file plays the other program, since SQLite applies its
        // locks between connections even within one process.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(m_dm->qualityFilePath());
        QVERIFY(other.open());
        QSqlQuery q(other);
        // No waiting: a lock held by the window fails at once instead of being hidden by a retry.
        QVERIFY(q.exec(QStringLiteral("PRAGMA busy_timeout=0")));
        // BEGIN IMMEDIATE claims the right to write, and fails if another connection holds it.
        // With a rollback journal an unfinished read blocks only the COMMIT, so both statements
        // are checked and report their error.
        QVERIFY2(q.exec(QStringLiteral("BEGIN IMMEDIATE")), qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("update Periode set PE_NB_PREP = 1600")));
        QVERIFY2(q.exec(QStringLiteral("COMMIT")), qPrintable(q.lastError().text()));
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    // The list still shows every row.
    QCOMPARE(child<QTableView>(m_page, "dbgNcDetail")->model()->rowCount(), 600);
}

// Goes through showPage(), so rows inserted by SQL before the call are included, and the periods
// are computed by the change of tab. The keys sent by the tests need the grid to have the focus.
GrillePeriodes *TestNonConformite::showPeriodGrid()
{
    showPage();
    child<QTabWidget>(m_page, "pgcNonConformite")
        ->setCurrentWidget(child<QWidget>(m_page, "tsPeriodeNc"));
    GrillePeriodes *grid = child<GrillePeriodes>(m_page, "dbgCategorie");
    grid->setFocus();
    return grid;
}

void TestNonConformite::periodEditedInGrid()
{
    insertNc(1, QDate(2024, 3, 5));
    // The period is finished and has no number of preparations: showing the tab leaves it alone,
    // but an edit by hand must still compute it.
    exec("insert into Periode (PE_DEBUT, PE_FIN, PE_NB_PREP, PE_TERMINEE) values "
         "('2024-03-01', '2024-03-31', null, 1)");
    DataTable *p = m_dm->tblPeriodeQualite;
    GrillePeriodes *grid = showPeriodGrid();
    // The table is itself the grid's model, so an index made from `p` can be given directly to the
    // grid.
    grid->setCurrentIndex(p->index(0, p->columnOfField("PE_NB_PREP")));
    QTest::keyClick(grid, Qt::Key_1); // opens the cell's editor with "1"
    QVERIFY(grid->enEdition());
    // The editor is a separate widget that takes the focus when it opens. Later keys go to it and
    // not to the grid.
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid);
    QTest::keyClicks(editor, "600");
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor closes through the event loop, after the key has been handled, so its end is
    // waited for.
    QTRY_VERIFY(!grid->enEdition());
    // Enter moved to the next cell and the period was recomputed, finished or not.
    QCOMPARE(grid->currentIndex().column(), p->columnOfField("PE_NB_NC"));
    QCOMPARE(p->integer("PE_NB_PREP"), qint64(1600));
    QCOMPARE(p->integer("PE_NB_NC"), qint64(1));
    // 1 non-conformity for 1600 preparations is 100 / 1600 = 0.0625 %, rounded to 0.063.
    QCOMPARE(p->number("PE_PCT_NC"), 0.063);
    QCOMPARE(p->state(), DataTable::Browse);
    // Computed cells open no editor.
    QTest::keyClicks(grid, "5");
    QVERIFY(!grid->enEdition());
    QCOMPARE(p->integer("PE_NB_NC"), qint64(1));
}

// A start after the end is refused in the grid: nothing stored, the cell
// stays in edition with its text, marked, until corrected or Escape.
void TestNonConformite::periodStartAfterEndRefused()
{
    exec("insert into Periode (PE_DEBUT, PE_FIN, PE_NB_PREP, PE_TERMINEE) values "
         "('2024-03-01', '2024-03-31', 100, 0)");
    DataTable *p = m_dm->tblPeriodeQualite;
    GrillePeriodes *grid = showPeriodGrid();
    const QModelIndex fin = p->index(0, p->columnOfField("PE_FIN"));
    grid->setCurrentIndex(fin);
    // Opens the editor on the stored text. Typing a first key, as in periodEditedInGrid(), would
    // start from that key instead.
    grid->edit(fin);
    QVERIFY(grid->enEdition());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "15/02/2024");
    QTest::keyClick(editor, Qt::Key_Return);
    // Reopened on the same cell, the text kept, the reason given.
    const QString raison = QStringLiteral("La date de début (01/03/2024) est postérieure à "
                                          "la date de fin (15/02/2024)");
    // The refused editor closes and a new one opens on the same cell, so the test waits for the
    // reason to appear as the tooltip of whichever editor is there.
    QTRY_VERIFY(grid->indexWidget(fin) && grid->indexWidget(fin)->toolTip() == raison);
    QVERIFY(grid->enEdition());
    QCOMPARE(grid->currentIndex(), fin);
    // The earlier pointer belongs to the editor that was closed, so the new one is fetched before
    // any key is sent.
    editor = qobject_cast<QLineEdit *>(grid->indexWidget(fin));
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("15/02/2024"));
    // The refused date is only in the editor; the table still holds 31 March.
    QCOMPARE(p->value("PE_FIN").toDate(), QDate(2024, 3, 31));
    // Escape gives the stored date back.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!grid->enEdition());
    QCOMPARE(p->value("PE_FIN").toDate(), QDate(2024, 3, 31));

    // The start after the end: refused the same way.
    const QModelIndex debut = p->index(0, p->columnOfField("PE_DEBUT"));
    grid->setCurrentIndex(debut);
    grid->edit(debut);
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "01/04/2024");
    // Leaves with Tab where the first case used Return: both ways out must be held back by the
    // refusal.
    QTest::keyClick(editor, Qt::Key_Tab);
    QTRY_VERIFY(grid->indexWidget(debut) && !grid->indexWidget(debut)->toolTip().isEmpty());
    QCOMPARE(grid->currentIndex(), debut);
    QVERIFY(grid->enEdition());
    QCOMPARE(p->value("PE_DEBUT").toDate(), QDate(2024, 3, 1));
    // Corrected, it is stored.
    editor = qobject_cast<QLineEdit *>(grid->indexWidget(debut));
    QVERIFY(editor);
    editor->selectAll();
    // 2 March is before the end of 31 March, so this time the date is accepted. The query below
    // checks that the end was not touched by the refused attempts.
    QTest::keyClicks(editor, "02/03/2024");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(p->value("PE_DEBUT").toDate(), QDate(2024, 3, 2));
    QSqlQuery q(m_dm->dbQualite());
    QVERIFY(q.exec("select PE_DEBUT, PE_FIN from Periode"));
    QVERIFY(q.next());
    QCOMPARE(q.value(1).toString(), QStringLiteral("2024-03-31"));
}

void TestNonConformite::periodButtons()
{
    showPage();
    child<QTabWidget>(m_page, "pgcNonConformite")
        ->setCurrentWidget(child<QWidget>(m_page, "tsPeriodeNc"));
    DataTable *p = m_dm->tblPeriodeQualite;
    auto *btnSupprimerQualitePeriode = child<QPushButton>(m_page, "btnSupprimerQualitePeriode");
    QVERIFY(!btnSupprimerQualitePeriode->isEnabled());
    // Each click adds a period at once, without a window: it starts today and is not finished. Two
    // of them are needed for the plural of the question below.
    QTest::mouseClick(child<QPushButton>(m_page, "btnAjouterQualitePeriode"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(m_page, "btnAjouterQualitePeriode"), Qt::LeftButton);
    QCOMPARE(p->recordCount(), 2);
    QCOMPARE(p->value("PE_DEBUT").toDate(), QDate::currentDate());
    QVERIFY(!p->boolean("PE_TERMINEE"));
    QVERIFY(btnSupprimerQualitePeriode->isEnabled());
    // "Terminer" asks first, saying how many periods it closes.
    ScriptedPromptsGuard prompts;
    // Used in order by the two clicks: the refusal must leave both periods open, and the
    // acceptance finishes both in one go.
    prompts->questionAnswers = {false, true};
    auto *btnTerminer = child<QPushButton>(m_page, "btnTerminer");
    QTest::mouseClick(btnTerminer, Qt::LeftButton);
    QCOMPARE(prompts->asked.size(), 1);
    QCOMPARE(prompts->asked.at(0).kind, QStringLiteral("question"));
    QCOMPARE(prompts->asked.at(0).text,
             QStringLiteral("Voulez-vous réellement terminer les 2 périodes en cours ? Elles ne "
                            "seront plus prises en compte lors des calculs."));
    QVERIFY(!p->valueAt(0, "PE_TERMINEE").toBool());
    QVERIFY(!p->valueAt(1, "PE_TERMINEE").toBool());
    QTest::mouseClick(btnTerminer, Qt::LeftButton);
    QVERIFY(p->valueAt(0, "PE_TERMINEE").toBool());
    QVERIFY(p->valueAt(1, "PE_TERMINEE").toBool());
    // Finishing every period leaves the user on the row that was current before.
    QCOMPARE(p->currentRow(), 1);
    prompts->clear();
    // With nothing left to finish there is no question, just an information message, so no answer
    // is prepared.
    QTest::mouseClick(btnTerminer, Qt::LeftButton);
    QCOMPARE(prompts->asked.size(), 1);
    QCOMPARE(prompts->asked.at(0).kind, QStringLiteral("information"));
    QCOMPARE(prompts->asked.at(0).text, QStringLiteral("Toutes les périodes sont déjà terminées."));
    prompts->clear();
    prompts->questionAnswers = {false, true};
    QTest::mouseClick(btnSupprimerQualitePeriode, Qt::LeftButton);
    QCOMPARE(prompts->asked.at(0).text,
             QStringLiteral("Voulez-vous réellement effacer la période ?"));
    QCOMPARE(p->recordCount(), 2);
    QTest::mouseClick(btnSupprimerQualitePeriode, Qt::LeftButton);
    QCOMPARE(p->recordCount(), 1);
    // Leaving the sub-tab stores a pending edit.
    p->setValue("PE_NB_PREP", 40);
    child<QTabWidget>(m_page, "pgcNonConformite")
        ->setCurrentWidget(child<QWidget>(m_page, "tsSaisieNc"));
    QCOMPARE(p->state(), DataTable::Browse);
    QSqlQuery q(m_dm->dbQualite());
    q.exec("select PE_NB_PREP from Periode");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 40);
}

void TestNonConformite::periodDetailOpensEntryWindow()
{
    // 1 February lies outside the period, so the detail list starts with two rows, numbers 2 and
    // 3.
    insertNc(1, QDate(2024, 2, 1));
    insertNc(2, QDate(2024, 3, 2), "OR-2");
    insertNc(3, QDate(2024, 3, 9), "OR-3");
    exec("insert into Periode (PE_DEBUT, PE_FIN, PE_NB_PREP, PE_TERMINEE) values "
         "('2024-03-01', '2024-03-31', 100, 0)");
    showPage();
    child<QTabWidget>(m_page, "pgcNonConformite")
        ->setCurrentWidget(child<QWidget>(m_page, "tsPeriodeNc"));
    QCOMPARE(child<QLabel>(m_page, "labNcEnregistrement")->text(),
             QStringLiteral("2 enregistrement(s)"));
    QTableView *detail = child<QTableView>(m_page, "dbgNcDetail");
    // The second row of the detail list is number 3, though it is the third row of the register.
    // The window must open on the record itself and not on the same row position.
    detail->setCurrentIndex(detail->model()->index(1, 0));
    QString numero;
    whenModal([&](QWidget *w) {
        auto *frm = static_cast<TfrmSaisieNc *>(w);
        numero = child<NumberEdit>(frm, "edtNC_NUMERO")->text();
        // Moved out of the period: the detail follows when the window closes.
        QVERIFY(QTest::qWaitForWindowExposed(frm));
        QTest::mouseClick(child<DateBox>(frm, "edtNC_DATE"), Qt::LeftButton);
        // 2 April is after the end of the period. "Fermer" is clicked with the cursor still in the
        // date box, so the typed date must be taken in by the closing.
        QTest::keyClicks(child<DateBox>(frm, "edtNC_DATE"), "02/04/2024");
        child<QPushButton>(frm, "btnFermer")->click();
    });
    const QRect cell = detail->visualRect(detail->model()->index(1, 1));
    QTest::mouseClick(detail->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(detail->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(numero, QStringLiteral("3"));
    // The register behind the other tab has moved to the same record, since the entry window edits
    // the register's current row.
    QCOMPARE(m_dm->tblNonConformite->text("NC_ORDONNANCIER"), QStringLiteral("OR-3"));
    QCOMPARE(child<QLabel>(m_page, "labNcEnregistrement")->text(),
             QStringLiteral("1 enregistrement(s)"));
}

// Not a timed test: reports how long opening, scrolling and searching a
// register of 100 000 rows take, and checks they reach the right rows.
// A register of 100 000 rows opens, scrolls to its end and is searched
// through the page like a small one.
void TestNonConformite::largeRegisterOpensAndScrolls()
{
    // Created by one statement inside SQLite, much quicker than 100 000 separate inserts. The
    // dates repeat every 1500 days and the users go from 1 to 5, so lookups have something to
    // resolve on each row.
    exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
         "insert into NonConformite (NC_NUMERO, NC_DATE, NC_ORDONNANCIER, NC_PERSONNE, "
         "NC_SAISI_PAR) select i, date('2020-01-01', '+' || (i % 1500) || ' days'), "
         "'OR-' || i, 'Déclarant ' || (i % 97), 1 + i % 5 from n");
    showPage();
    DataGrid *grid = child<DataGrid>(m_page, "dbgGrilleNc");
    // The full count is expected at once, not a first batch that grows while scrolling.
    QCOMPARE(grid->model()->rowCount(), 100000);
    grid->setFocus();
    for (int i = 0; i < 50; ++i) {
        QTest::keyClick(grid, Qt::Key_PageDown);
        // repaint() draws immediately, where update() would merge the requests, so each page
        // scrolled is really read and painted.
        grid->viewport()->repaint();
    }
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    grid->viewport()->repaint();
    QCOMPARE(m_dm->tblNonConformite->integer("NC_NUMERO"), qint64(100000));
    child<QLineEdit>(m_page, "edtOrdonancier")->setFocus();
    // Seven keys make seven searches over the whole register. The last text also begins "OR-50000"
    // and others, and the shortest, "OR-5000", comes first in the order of the column.
    QTest::keyClicks(child<QLineEdit>(m_page, "edtOrdonancier"), "or-5000");
    QCOMPARE(m_dm->tblNonConformite->text("NC_ORDONNANCIER"), QStringLiteral("OR-5000"));
}

// Creates the QApplication that widgets need and runs the test slots. The .moc file is included
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestNonConformite)
#include "tst_nonconformite.moc"
