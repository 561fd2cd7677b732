// Faults a user met in the register's windows, driven as a user does: dates
// typed in the entry window, steps whose point belongs to another stage,
// gravity scores changed silently, finished periods recomputed by a click.
#include "support/ChooseItem.h"
#include "common/CodedComboBox.h"
#include "common/DataWidgets.h"
#include "common/DateBox.h"
#include "common/Prompts.h"
#include "register/NonConformitePage.h"
#include "register/RegisterWidgets.h"
#include "register/SaisieEtape_frm.h"
#include "register/SaisieNc_frm.h"
#include "storage/GCode.h"
#include "support/FindChild.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;
using olmu::test::child;

namespace {

using test::choose;

// Clicks at half the height of w. A negative x means half the width, so the default click on a box
// 200 pixels wide lands at x = 100. Zero and above are real positions, which lets a date test aim
// at the left end of the text.
void clickInto(QWidget *w, int x = -1)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(x < 0 ? w->width() / 2 : x, w->height() / 2));
}

} // namespace

// Each test builds its own data, drives a real window with mouse and key events, then reads the
// result back. Rows are inserted by SQL, behind the data sets, so a test refreshes the table it
// needs before it opens a window on it.
class TestRegisterEntry : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each test function and around each row of a _data
    // function, so no row sees what an earlier one stored.
    void init();
    void cleanup();

    // Qt Test ties a _data slot to its test by name alone: rename one and the other must follow.
    void entryDateTypedOverTheDay_data();
    void entryDateTypedOverTheDay();
    void emptySampleDateTypedAndCleared();
    void escapeAsksBeforeKeepingChanges_data();
    void escapeAsksBeforeKeepingChanges();
    void textBoxesShowTheirLimit();

    void otherStageEmptiesPointAndDescription();
    void otherPointEmptiesDescription();
    void unknownStoredKeyShownAsUnknown();
    void fractionalGravityRefused();
    void descriptionProposesItsStandardDecision();

    void finishedPeriodNotRecomputedByAClick();
    void untickingFinishedAsksFirst();

private:
    qint64 insertNc(int numero, const QDate &date);
    qint64 keyOf(const QString &table, const QString &keyField, const QString &nameField,
                 const QString &name);
    void exec(const QString &sql);
    QVariant stored(const QString &sql);

    // Members are destroyed in reverse order, so m_dm goes before the folder it works in. Keep
    // this order if fields are added.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TdmdDatas> m_dm;
};

void TestRegisterEntry::init()
{
    // The folder must exist before the copy is opened in it. If the check below fails, Qt Test
    // does not run the test function, so the tests can use m_dm without testing it for null.
    m_dir = std::make_unique<QTemporaryDir>();
    m_dm = test::openDeliveredCopy(m_dir->path());
    QVERIFY(m_dm);
}

void TestRegisterEntry::cleanup()
{
    // The data module is released first because destroying QTemporaryDir deletes the folder, and
    // some systems refuse to remove files that are still open.
    m_dm.reset();
    m_dir.reset();
}

void TestRegisterEntry::exec(const QString &sql)
{
    test::execOrDie(m_dm->dbQualite(), sql);
}

// Asks the database rather than the data set behind the window, so a value seen here was really
// written and is not just held in memory. The queries on NonConformite need no where clause since
// each of these tests inserts a single row there.
QVariant TestRegisterEntry::stored(const QString &sql)
{
    return test::storedValue(m_dm->dbQualite(), sql);
}

qint64 TestRegisterEntry::insertNc(int numero, const QDate &date)
{
    return test::insertNc(m_dm->dbQualite(), numero, date);
}

// Finds a key by its label, so that the tests do not depend on the numbers given to the rows of
// the delivered database.
qint64 TestRegisterEntry::keyOf(const QString &table, const QString &keyField,
                                const QString &nameField, const QString &name)
{
    return test::keyOf(m_dm->dbQualite(), table, keyField, nameField, name);
}

// ---- entry window ---------------------------------------------------------------

void TestRegisterEntry::entryDateTypedOverTheDay_data()
{
    // All four rows must end as 05/02/2025: the entry may start from a click or a full selection,
    // lack its leading zeros, or have no separators at all.
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("typed");
    QTest::newRow("clicked into, typed") << false << "05/02/2025";
    QTest::newRow("all selected, typed") << true << "05/02/2025";
    QTest::newRow("without zeros") << false << "5/2/2025";
    QTest::newRow("digits only") << false << "05022025";
}

// The date typed reads differently with day and month swapped, so the comparison with 5 February
// at the end also proves the day-first order.
void TestRegisterEntry::entryDateTypedOverTheDay()
{
    QFETCH(bool, selectAll);
    QFETCH(QString, typed);
    insertNc(1, QDate(2025, 2, 14));
    m_dm->tblNonConformite->refresh();
    TfrmSaisieNc frm(m_dm.get());
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    DateBox *date = child<DateBox>(&frm, "edtNC_DATE");
    QCOMPARE(date->text(), QStringLiteral("14/02/2025"));
    // Without Ctrl+A the typing starts from the clicked day and has to run on over month and year,
    // replacing 14/02/2025 instead of inserting into it.
    clickInto(date, 10); // on the day
    if (selectAll)
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(date, typed);
    QTest::keyClick(date, Qt::Key_Tab);
    // The text is compared only once the box has lost the focus, as short forms such as 5/2/2025
    // need to be complete by then, not at each key.
    QTRY_VERIFY(!date->hasFocus());
    QCOMPARE(date->text(), QStringLiteral("05/02/2025"));
    child<QPushButton>(&frm, "btnFermer")->click();
    QCOMPARE(stored("select NC_DATE from NonConformite").toDate(), QDate(2025, 2, 5));
}

void TestRegisterEntry::escapeAsksBeforeKeepingChanges_data()
{
    // The column keep is the answer given to the question. In the last row no question is
    // expected, so its value there only fills the column.
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("keep");
    QTest::newRow("changes kept") << true << true;
    QTest::newRow("changes given back") << true << false;
    QTest::newRow("nothing changed") << false << false;
}

// Escape never stores silently: with changes not yet stored it asks whether
// to keep them; without, the window just closes.
void TestRegisterEntry::escapeAsksBeforeKeepingChanges()
{
    QFETCH(bool, change);
    QFETCH(bool, keep);
    insertNc(1, QDate(2025, 2, 14));
    m_dm->tblNonConformite->refresh();
    ScriptedPromptsGuard prompts;
    // The scripted answer replaces the user's, so no dialog waits for a click. What was asked is
    // recorded in asked and checked further down.
    prompts->questionAnswers = {keep};
    TfrmSaisieNc frm(m_dm.get());
    frm.show();
    // Keys are sent below to QApplication::focusWidget(), which is null while no window of the
    // application is active. Being exposed is therefore not enough here.
    frm.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    auto *personne = child<QLineEdit>(&frm, "edtNC_PERSONNE");
    auto *date = child<DateBox>(&frm, "edtNC_DATE");
    if (change) {
        clickInto(personne);
        // The name is left by the click on the date, while the date is still being typed when
        // Escape comes. Both a finished box and an unfinished one must follow the answer.
        QTest::keyClicks(personne, QStringLiteral("Dupont"));
        clickInto(date, 10);
        QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(date, QStringLiteral("05/02/2025")); // not left yet
    } else {
        // Gives the focus to a box without changing it, so that Escape has a receiver and takes
        // the same path as in the other rows.
        clickInto(personne);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!frm.isVisible());
    QCOMPARE(prompts->asked.size(), change ? 1 : 0);
    if (change)
        QCOMPARE(prompts->asked.first().text,
                 QStringLiteral("Voulez-vous conserver les modifications de cette "
                                "non-conformité ?"));
    // Whatever the answer, the shared table must not stay in edit state once the window is gone.
    QVERIFY(!m_dm->tblNonConformite->isEditing());
    // This local hides the member function of the same name, hence this->stored below. Only the
    // row true/true expects Dupont and 5 February; the others expect an empty name and 14
    // February.
    const bool stored = change && keep;
    QCOMPARE(this->stored("select NC_PERSONNE from NonConformite").toString(),
             stored ? QStringLiteral("Dupont") : QString());
    QCOMPARE(this->stored("select NC_DATE from NonConformite").toDate(),
             stored ? QDate(2025, 2, 5) : QDate(2025, 2, 14));
    // The record in memory is checked as well: giving changes back must undo them there too, not
    // merely leave the database untouched.
    QCOMPARE(m_dm->tblNonConformite->text(QStringLiteral("NC_PERSONNE")),
             stored ? QStringLiteral("Dupont") : QString());
}

// A box that stops the typing says why: its limit shows under it at the key
// that goes beyond, and in its tooltip.
void TestRegisterEntry::textBoxesShowTheirLimit()
{
    insertNc(1, QDate(2025, 2, 14));
    m_dm->tblNonConformite->refresh();
    TfrmSaisieNc frm(m_dm.get());
    frm.show();
    frm.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    auto *ordonnancier = child<QLineEdit>(&frm, "edtNC_ORDONNANCIER");
    QCOMPARE(ordonnancier->maxLength(), 20);
    QCOMPARE(ordonnancier->toolTip(), QStringLiteral("20 caractères au plus"));
    clickInto(ordonnancier);
    // Exactly 20 characters fill the box without going beyond the limit, so no message may show
    // yet. The X that follows is the 21st: it is refused and brings the message up.
    QTest::keyClicks(ordonnancier, QStringLiteral("12345678901234567890"));
    // Looked up again at each call because the label may not exist before the first refused key.
    // That is why the first check accepts a missing label as well as a hidden one.
    auto limite = [&frm] { return frm.findChild<QLabel *>(QStringLiteral("bulleLimite")); };
    QVERIFY(!limite() || !limite()->isVisible());
    QTest::keyClick(ordonnancier, Qt::Key_X);
    QCOMPARE(ordonnancier->text(), QStringLiteral("12345678901234567890"));
    QVERIFY(limite() && limite()->isVisible());
    QCOMPARE(limite()->text(), QStringLiteral("20 caractères au plus"));
    // The bottom edge of the box, in window coordinates. The label's top must be within 4 pixels
    // of it, which ties the message to this box and not to another place in the window.
    const QPoint sous = ordonnancier->mapTo(&frm, QPoint(0, ordonnancier->height()));
    QVERIFY(qAbs(limite()->y() - sous.y()) <= 4);
    QTest::keyClick(ordonnancier, Qt::Key_Backspace);
    QVERIFY(!limite()->isVisible());
}

void TestRegisterEntry::emptySampleDateTypedAndCleared()
{
    insertNc(1, QDate(2025, 2, 14));
    m_dm->tblNonConformite->refresh();
    {
        // The block destroys this window before the database is read and before a second window
        // opens on the same row.
        TfrmSaisieNc frm(m_dm.get());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        // The sample date is on the third tab. Widgets on a page that is not current are not
        // visible and could not be clicked, hence the check on isVisible().
        child<QTabWidget>(&frm, "pgcSaisieNc")->setCurrentIndex(2);
        DateBox *date = child<DateBox>(&frm, "edtNC_EN_DATE");
        QVERIFY(date->isVisible());
        QCOMPARE(date->text(), QString());
        // Its calendar opens on today, not in 1900.
        clickInto(date);
        QTest::keyClick(date, Qt::Key_F4);
        QTRY_VERIFY(date->calendar()->isVisible());
        QCOMPARE(date->calendar()->selectedDate(), QDate::currentDate());
        QTest::keyClick(date->calendar(), Qt::Key_Escape);
        QTRY_VERIFY(!date->calendar()->isVisible());
        // The focus is put back on the box explicitly, so the typing does not depend on where it
        // went when the calendar closed.
        date->setFocus();
        QTest::keyClicks(date, "03/01/2025");
        // click() does not move the focus as a mouse press could, so the date is still being typed
        // when the window closes. Closing has to store it all the same.
        child<QPushButton>(&frm, "btnFermer")->click();
    }
    QCOMPARE(stored("select NC_EN_DATE from NonConformite").toDate(), QDate(2025, 1, 3));
    m_dm->tblNonConformite->refresh();
    {
        TfrmSaisieNc frm(m_dm.get());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        child<QTabWidget>(&frm, "pgcSaisieNc")->setCurrentIndex(2);
        DateBox *date = child<DateBox>(&frm, "edtNC_EN_DATE");
        QCOMPARE(date->text(), QStringLiteral("03/01/2025"));
        clickInto(date);
        // One Delete, with nothing selected by the test, must clear the whole date. It has to be
        // stored as null, not as some default day.
        QTest::keyClick(date, Qt::Key_Delete);
        child<QPushButton>(&frm, "btnFermer")->click();
    }
    QVERIFY(stored("select NC_EN_DATE from NonConformite").isNull());
}

// ---- step window ----------------------------------------------------------------

void TestRegisterEntry::otherStageEmptiesPointAndDescription()
{
    insertNc(1, QDate(2024, 1, 1));
    m_dm->tblNonConformite->refresh();
    // The mode is set through a reference that lives outside the window, so each step test sets
    // its own before building one. With "A", validating adds a row to Etape_NonConformite, which
    // is empty at this point.
    ModeSaisieEtape() = "A";
    {
        TfrmSaisieEtape step(m_dm.get());
        step.show();
        QVERIFY(QTest::qWaitForWindowExposed(&step));
        // The order matters: the points offered depend on the stage, and the descriptions on the
        // point.
        choose(child<CodedComboBox>(&step, "cbbEN_ETAPE"), "Prescription");
        choose(child<CodedComboBox>(&step, "cbbEN_POINT"), "Protocole");
        choose(child<CodedComboBox>(&step, "cbbEN_DESCRIPTION"), "Protocole erroné");
        choose(child<CodedComboBox>(&step, "cbbEN_ETAPE"), "Transport");
        QCOMPARE(child<CodedComboBox>(&step, "cbbEN_POINT")->displayText(), QString());
        QVERIFY(!child<CodedComboBox>(&step, "cbbEN_POINT")->hasValue());
        QCOMPARE(child<CodedComboBox>(&step, "cbbEN_DESCRIPTION")->displayText(), QString());
        // With no point left there is nothing to describe, so the list itself must be empty, not
        // just the choice. After a change of point within one stage, as in the next test, the list
        // is filled instead.
        QCOMPARE(child<CodedComboBox>(&step, "cbbEN_DESCRIPTION")->count(), 0);
        QTest::mouseClick(child<QPushButton>(&step, "btnValider"), Qt::LeftButton);
    }
    QCOMPARE(stored("select EN_ETAPE from Etape_NonConformite").toLongLong(),
             keyOf("Etape", "ET_COMPTEUR", "ET_NOM", "Transport"));
    // toLongLong() also gives 0 for a null column, so this accepts either way of storing no point.
    // What it excludes is the key of Protocole, left over from the former stage.
    QCOMPARE(stored("select EN_POINT from Etape_NonConformite").toLongLong(), qint64(0));
    QCOMPARE(stored("select EN_DESCRIPTION from Etape_NonConformite").toLongLong(), qint64(0));
}

void TestRegisterEntry::otherPointEmptiesDescription()
{
    insertNc(1, QDate(2024, 1, 1));
    m_dm->tblNonConformite->refresh();
    ModeSaisieEtape() = "A";
    TfrmSaisieEtape step(m_dm.get());
    step.show();
    QVERIFY(QTest::qWaitForWindowExposed(&step));
    choose(child<CodedComboBox>(&step, "cbbEN_ETAPE"), "Prescription");
    choose(child<CodedComboBox>(&step, "cbbEN_POINT"), "Protocole");
    auto *cbbEN_DESCRIPTION = child<CodedComboBox>(&step, "cbbEN_DESCRIPTION");
    choose(cbbEN_DESCRIPTION, "Protocole erroné");
    // Same stage, other point: the old description must go, but the new point offers its own, so
    // the list may not be empty.
    choose(child<CodedComboBox>(&step, "cbbEN_POINT"), "Dose prescrite");
    QVERIFY(!cbbEN_DESCRIPTION->hasValue());
    QCOMPARE(cbbEN_DESCRIPTION->displayText(), QString());
    QVERIFY(!cbbEN_DESCRIPTION->list().entries().isEmpty());
    step.close();
}

// A stored point whose row is gone reads "(inconnu)", not an empty box.
void TestRegisterEntry::unknownStoredKeyShownAsUnknown()
{
    const qint64 nc = insertNc(1, QDate(2024, 1, 1));
    const qint64 stage = keyOf("Etape", "ET_COMPTEUR", "ET_NOM", "Transport");
    // No point is expected to have the key 99999, which stands for a deleted row. The description
    // is 0, so one record shows both cases: a key without its row, and no key at all.
    exec(QStringLiteral("insert into Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, "
                        "EN_DESCRIPTION) values (%1, %2, 99999, 0)")
             .arg(nc)
             .arg(stage));
    m_dm->tblNonConformite->refresh();
    ModeSaisieEtape() = "M";
    TfrmSaisieEtape step(m_dm.get());
    step.show();
    QVERIFY(QTest::qWaitForWindowExposed(&step));
    QCOMPARE(child<CodedComboBox>(&step, "cbbEN_ETAPE")->displayText(),
             QStringLiteral("Transport"));
    QCOMPARE(child<CodedComboBox>(&step, "cbbEN_POINT")->displayText(),
             QStringLiteral("(inconnu)"));
    // The replacement text must not touch the key behind it, otherwise merely opening a step could
    // lose the stored value.
    QCOMPARE(child<CodedComboBox>(&step, "cbbEN_POINT")->key(), qint64(99999));
    QCOMPARE(child<CodedComboBox>(&step, "cbbEN_DESCRIPTION")->displayText(),
             QString()); // 0 is no description
    step.close();
}

void TestRegisterEntry::fractionalGravityRefused()
{
    insertNc(1, QDate(2024, 1, 1));
    m_dm->tblNonConformite->refresh();
    ModeSaisieEtape() = "A";
    {
        TfrmSaisieEtape step(m_dm.get());
        step.show();
        QVERIFY(QTest::qWaitForWindowExposed(&step));
        clickInto(child<NumberEdit>(&step, "edtEN_GR_PATIENT"));
        // Rounding would store 3 and cutting would store 2, both scores the user never typed. The
        // window has to refuse 2,6 and stay open.
        QTest::keyClicks(child<NumberEdit>(&step, "edtEN_GR_PATIENT"), "2,6");
        QTest::mouseClick(child<QPushButton>(&step, "btnValider"), Qt::LeftButton);
        // Not validated: the reason is said, the focus is on the score.
        QVERIFY(step.isVisible());
        QCOMPARE(child<NumberEdit>(&step, "edtEN_GR_PATIENT")->refusal(),
                 QStringLiteral("Nombre entier attendu"));
        QCOMPARE(step.statusBar()->currentMessage(), QStringLiteral("Nombre entier attendu"));
        QTRY_VERIFY(child<NumberEdit>(&step, "edtEN_GR_PATIENT")->hasFocus());
        QCOMPARE(stored("select count(*) from Etape_NonConformite").toInt(), 0);
        // The test does not clear the box first. For this key to give 3 and not 2,63, which would
        // be refused again, the refused text must be ready to be replaced when the focus returns.
        QTest::keyClicks(child<NumberEdit>(&step, "edtEN_GR_PATIENT"), "3");
        QTest::keyClick(child<NumberEdit>(&step, "edtEN_GR_PATIENT"), Qt::Key_Return);
        QVERIFY(!step.isVisible());
    }
    QCOMPARE(stored("select EN_GR_PATIENT from Etape_NonConformite").toInt(), 3);
}

void TestRegisterEntry::descriptionProposesItsStandardDecision()
{
    insertNc(1, QDate(2024, 1, 1));
    // The key and the name come from two queries with the same order and limit, so that both
    // describe the same decision.
    const QVariant decision = stored("select DE_COMPTEUR from Decision order by DE_NOM limit 1");
    const QString decisionName
        = stored("select DE_NOM from Decision order by DE_NOM limit 1").toString();
    // The link is written before the window is built, so the window finds it when the description
    // is chosen.
    exec(QStringLiteral("update Description set DE_DECISION = %1 where DE_NOM = 'Protocole erroné'")
             .arg(decision.toLongLong()));
    m_dm->tblNonConformite->refresh();
    ModeSaisieEtape() = "A";
    TfrmSaisieEtape step(m_dm.get());
    step.show();
    QVERIFY(QTest::qWaitForWindowExposed(&step));
    choose(child<CodedComboBox>(&step, "cbbEN_ETAPE"), "Prescription");
    choose(child<CodedComboBox>(&step, "cbbEN_POINT"), "Protocole");
    auto *cbbEN_DECISION = child<CodedComboBox>(&step, "cbbEN_DECISION");
    QVERIFY(!cbbEN_DECISION->hasValue());
    auto *cbbEN_DESCRIPTION = child<CodedComboBox>(&step, "cbbEN_DESCRIPTION");
    choose(cbbEN_DESCRIPTION, "Protocole erroné");
    QCOMPARE(cbbEN_DECISION->displayText(), decisionName);
    // A decision already chosen is left as it is.
    QString other = cbbEN_DECISION->itemText(0);
    // Picks a decision that differs from the standard one: the first item, or the second if the
    // first is the standard one itself.
    if (other == decisionName)
        other = cbbEN_DECISION->itemText(1);
    QVERIFY(other != decisionName);
    choose(cbbEN_DECISION, other);
    // Moving to another description and back makes the choice of Protocole erroné happen a second
    // time. The proposal must then give way to the user's decision.
    choose(cbbEN_DESCRIPTION, "Cycle ou jour de cure erroné");
    choose(cbbEN_DESCRIPTION, "Protocole erroné");
    QCOMPARE(cbbEN_DECISION->displayText(), other);
    step.close();
}

// ---- periods --------------------------------------------------------------------

void TestRegisterEntry::finishedPeriodNotRecomputedByAClick()
{
    // Both dates fall in March, so a recount of the period would find 2. The kept figures say 7 of
    // 1500, which is 0.467 %, so any silent recount shows at once.
    insertNc(1, QDate(2024, 3, 5));
    insertNc(2, QDate(2024, 3, 6));
    // A finished period whose figures were kept: 7 non-conformities, 0.467 %.
    exec("insert into Periode (PE_DEBUT, PE_FIN, PE_NB_PREP, PE_NB_NC, PE_PCT_NC, PE_TERMINEE) "
         "values ('2024-03-01', '2024-03-31', 1500, 7, 0.467, 1)");
    m_dm->tblNonConformite->refresh();
    m_dm->tblPeriodeQualite->refresh();
    NonConformitePage page(m_dm.get());
    page.resize(1000, 650);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *pgcNonConformite = child<QTabWidget>(&page, "pgcNonConformite");
    pgcNonConformite->setCurrentWidget(child<QWidget>(&page, "tsPeriodeNc"));
    DataTable *p = m_dm->tblPeriodeQualite;
    GrillePeriodes *grid = child<GrillePeriodes>(&page, "dbgCategorie");
    // Gives the centre of a cell of the first row in viewport coordinates, which is why the clicks
    // go to grid->viewport() and not to the grid. It is worked out at each call, so it follows any
    // change of layout.
    auto cell = [&](const char *field) {
        return grid->visualRect(p->index(0, p->columnOfField(field))).center();
    };
    // Each of the first three cells clicked, then left by a click on the next.
    for (const char *field : {"PE_DEBUT", "PE_FIN", "PE_NB_PREP"}) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell(field));
        // The second click falls on a cell that is already current, so the test covers both
        // selecting a cell and clicking into it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell(field));
    }
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell("PE_NB_NC"));
    // Changing tab is one more way to leave a cell, and it must not trigger the recount either.
    pgcNonConformite->setCurrentWidget(child<QWidget>(&page, "tsSaisieNc"));
    QCOMPARE(stored("select PE_NB_NC from Periode").toInt(), 7);
    QCOMPARE(stored("select PE_PCT_NC from Periode").toDouble(), 0.467);

    // A real change of its end date does recompute it.
    pgcNonConformite->setCurrentWidget(child<QWidget>(&page, "tsPeriodeNc"));
    grid->setFocus();
    grid->setCurrentIndex(p->index(0, p->columnOfField("PE_FIN")));
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    // Makes sure F2 really opened a date editor. Otherwise the keys below would go to whatever has
    // the focus, and the failure would be hard to read.
    QVERIFY(qobject_cast<DateBox *>(editor));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    // The period now runs from 1 to 5 March. It holds number 1, dated on its last day, but not
    // number 2 of 6 March, so the recount gives 1, distinct from the kept 7 and from the 2 of the
    // whole month.
    QTest::keyClicks(editor, "05/03/2024");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!grid->enEdition());
    // Leaves the changed cell, as a user would, before the new figure is read from the data set.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell("PE_NB_PREP"));
    QCOMPARE(p->integer("PE_NB_NC"), qint64(1));
}

void TestRegisterEntry::untickingFinishedAsksFirst()
{
    exec("insert into Periode (PE_DEBUT, PE_FIN, PE_NB_PREP, PE_TERMINEE) "
         "values ('2024-03-01', '2024-03-31', 100, 1)");
    m_dm->tblPeriodeQualite->refresh();
    NonConformitePage page(m_dm.get());
    page.resize(1000, 650);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    child<QTabWidget>(&page, "pgcNonConformite")
        ->setCurrentWidget(child<QWidget>(&page, "tsPeriodeNc"));
    DataTable *p = m_dm->tblPeriodeQualite;
    GrillePeriodes *grid = child<GrillePeriodes>(&page, "dbgCategorie");
    const QPoint box = grid->visualRect(p->index(0, p->columnOfField("PE_TERMINEE"))).center();
    ScriptedPromptsGuard prompts;
    // The answers are used in order: the first click is refused and the box stays ticked, the
    // second is accepted and unticks it.
    prompts->questionAnswers = {false, true};
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box);
    QCOMPARE(prompts->asked.size(), 1);
    QCOMPARE(prompts->asked.at(0).kind, QStringLiteral("question"));
    QVERIFY(p->boolean("PE_TERMINEE"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box);
    QCOMPARE(prompts->asked.size(), 2);
    QVERIFY(!p->boolean("PE_TERMINEE"));
    // Ticking again asks nothing.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box);
    QCOMPARE(prompts->asked.size(), 2);
    QVERIFY(p->boolean("PE_TERMINEE"));
}

// Supplies main() with the application object that widgets need. The .moc file is included below
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestRegisterEntry)
#include "tst_register_entry.moc"
