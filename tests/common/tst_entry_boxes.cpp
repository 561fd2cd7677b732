// The number and date boxes typed into as a user does: a click selects the
// whole content, a refused entry is said at the field and never changed
// silently, a date is typed whole.
#include "common/DataWidgets.h"
#include "common/DateBox.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace olmu;

namespace {
// Shared by init(), which fills the database, and by each test's DataTable, which finds it under
// this name.
const QString Conn = QStringLiteral("tst_entry_boxes");

// A window with a status bar, the box under test and a neighbour to tab to.
struct Screen
{
    // Members are initialised in the order they are declared, so central has to stay ahead of
    // layout, which is built on it. The window takes ownership of central only in show().
    QMainWindow window;
    QWidget *central = new QWidget;
    QVBoxLayout *layout = new QVBoxLayout(central);
    // Null until show() has run; a test may use it only after that.
    QLineEdit *other = nullptr;

    // Creates the box under test inside the central widget, which owns it. To be called before
    // show(), so that the box comes ahead of the neighbour in the layout and in the tab order.
    template <typename Box>
    Box *add()
    {
        auto *box = new Box(central);
        layout->addWidget(box);
        return box;
    }
    // Returns false when the window does not become active or the neighbour does not get the
    // focus, and the callers stop there with QVERIFY.
    bool show()
    {
        // Created last, so that Tab from the box under test lands on it. The tests take its having
        // the focus as the sign that the box let the user go.
        other = new QLineEdit(central);
        other->setObjectName("other");
        layout->addWidget(other);
        window.setCentralWidget(central);
        window.statusBar(); // the hints show there
        window.resize(400, 200);
        window.show();
        window.activateWindow();
        // A widget has the focus only in an active window, so exposure alone would not be enough
        // for the focus checks that follow.
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        // The boxes are entered from elsewhere, as a user does.
        other->setFocus();
        return QTest::qWaitFor([this] { return other->hasFocus(); });
    }
};

// A click in the middle of the box, as the mouse falls.
void clickInto(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
}
} // namespace

// Each test takes a row of Fiche, binds one box to it, enters the box by mouse or keyboard and
// tries to leave it. An accepted entry lets the focus go and reaches the table; a refused one
// keeps the focus, leaves the table as it was and gives its reason until it is corrected or Escape
// is pressed. The dialog test uses a box without a table.
class TestEntryBoxes : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void clickSelectsTheWholeAmount_data();
    void clickSelectsTheWholeAmount();
    void refusedEntryIsSaidAndKept_data();
    void refusedEntryIsSaidAndKept();
    void correctedEntryIsStored();
    void enterDoesNotPassARefusedEntry();

    void dateTypedWhole_data();
    void dateTypedWhole();
    void emptyDateTypedAndCleared();
    void wrongDateRefused();
    void wrongDateHoldsTheTabsAndTheWindow();
    void calendarOpensOnTheBoxDateOrToday();
};

// Runs before each test and each data row, so an amount or a date stored by one case is never the
// starting point of the next.
void TestEntryBoxes::init()
{
    // Reuses the connection left by the test before, fetched without being opened, since it is
    // reset below.
    QSqlDatabase db = QSqlDatabase::contains(Conn) ? QSqlDatabase::database(Conn, false)
                                                   : QSqlDatabase::addDatabase("QSQLITE", Conn);
    // Closing throws the :memory: database away, which lets the CREATE TABLE below succeed each
    // time.
    db.close();
    db.setDatabaseName(":memory:");
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(q.exec("CREATE TABLE Fiche (FI_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "FI_MONTANT FLOAT, FI_POURCENTAGE FLOAT, FI_NOMBRE INTEGER, FI_DATE DATE)"));
    // The first row has a value in each field, and the tests start on it. The second has no date
    // and is reached with next() by the tests that need an empty date box.
    QVERIFY(q.exec("INSERT INTO Fiche (FI_MONTANT, FI_POURCENTAGE, FI_NOMBRE, FI_DATE) VALUES "
                   "(12000, 50, 4000, '2025-02-14'), (18000, 20, 10, null)"));
}

void TestEntryBoxes::clickSelectsTheWholeAmount_data()
{
    // The format travels as an int, which QFETCH can handle without the enum being registered as a
    // metatype; the test casts it back.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("currency") << int(NumberEdit::Currency) << "FI_MONTANT" << "15000" << 15000.0
                              << QStringLiteral("15 000,00 €");
    QTest::newRow("count") << int(NumberEdit::Integer) << "FI_NOMBRE" << "250" << 250.0
                           << QStringLiteral("250");
}

// "12 000,00 €" clicked in its middle and typed over: what is typed replaces it.
void TestEntryBoxes::clickSelectsTheWholeAmount()
{
    QFETCH(int, format);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    DataTable t(Conn, "Fiche");
    QVERIFY(t.open());
    Screen s;
    auto *edit = s.add<NumberEdit>();
    edit->setFormat(NumberEdit::Format(format));
    edit->setRange(0, 1e12);
    edit->bind(&t, field);
    QVERIFY(s.show());
    s.other->setFocus();
    QTRY_VERIFY(s.other->hasFocus());
    // Entering by a click must select everything. Otherwise the digits would be inserted into the
    // old amount: 15000 typed in the middle of 12000 would give a far larger number, still within
    // the range.
    clickInto(edit);
    QVERIFY(edit->hasFocus());
    // Compared with the box's own text and not with a fixed one, since the text can change its
    // form when the box is entered.
    QCOMPARE(edit->selectedText(), edit->text());
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Tab);
    QTRY_VERIFY(s.other->hasFocus());
    QCOMPARE(t.number(field), stored);
    QCOMPARE(edit->text(), shown);
}

void TestEntryBoxes::refusedEntryIsSaidAndKept_data()
{
    // The message is what the test passes to setRange(), the reason is what the box must say. They
    // differ when the message is empty and the box has to find its own words.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("shownAfterEscape");
    // The value is above the maximum of 100, and the message given with the range is used as the
    // reason.
    QTest::newRow("percentage above 100")
        << int(NumberEdit::Plain) << "FI_POURCENTAGE" << 100.0 << "Pourcentage entre 0 et 100"
        << "150" << "Pourcentage entre 0 et 100" << "50";
    // With a minimum of 0 and no message, a value below it gets a wording about the sign instead
    // of one quoting both bounds, the upper one being 1e12 here.
    QTest::newRow("negative amount")
        << int(NumberEdit::Currency) << "FI_MONTANT" << 1e12 << "" << "-5000"
        << "Valeur positive ou nulle attendue" << QStringLiteral("12 000,00 €");
    QTest::newRow("not a number") << int(NumberEdit::Currency) << "FI_MONTANT" << 1e12 << ""
                                  << "abc" << "Nombre attendu" << QStringLiteral("12 000,00 €");
    // 4000,7 lies within the range and is a number, but the Integer format refuses the fraction.
    // Rounding it to 4001 or cutting it to 4000 would change the entry silently.
    QTest::newRow("fraction of preparations")
        << int(NumberEdit::Integer) << "FI_NOMBRE" << 1e9 << "" << "4000,7"
        << "Nombre entier attendu" << QStringLiteral("4 000");
}

// The entry is neither stored nor changed: a red frame, the reason in the
// tooltip and on the status bar, the focus back in the box; Escape restores.
void TestEntryBoxes::refusedEntryIsSaidAndKept()
{
    QFETCH(int, format);
    QFETCH(QString, field);
    QFETCH(double, maximum);
    QFETCH(QString, message);
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    QFETCH(QString, shownAfterEscape);
    DataTable t(Conn, "Fiche");
    QVERIFY(t.open());
    // Kept from before the typing, so that the later comparisons show the buffer unchanged both
    // during the refusal and after Escape.
    const QVariant before = t.value(field);
    Screen s;
    auto *edit = s.add<NumberEdit>();
    edit->setFormat(NumberEdit::Format(format));
    edit->setRange(0, maximum, message);
    edit->bind(&t, field);
    QVERIFY(s.show());
    clickInto(edit);
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Tab);
    // The focus comes back to the box, which still shows what was typed.
    QTRY_VERIFY(edit->hasFocus());
    // The first check could pass before the Tab has had its full effect. The short wait lets
    // pending focus changes run, and the second check shows that the focus stays.
    QTest::qWait(20);
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->text(), typed);
    QCOMPARE(t.value(field).toDouble(), before.toDouble());
    QCOMPARE(edit->refusal(), reason);
    QCOMPARE(edit->toolTip(), reason);
    QCOMPARE(s.window.statusBar()->currentMessage(), reason);
    // The red frame is made with the box's own style sheet, which is why the sheet must be empty
    // again once the refusal is over.
    QVERIFY(edit->styleSheet().contains("border"));
    // A click elsewhere does not take the focus away either.
    clickInto(s.other);
    QTRY_VERIFY(edit->hasFocus());

    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(edit->refusal().isEmpty());
    QVERIFY(edit->styleSheet().isEmpty());
    // With the stored value back, Tab goes through, and on leaving the box returns to its
    // formatted text, for example "12 000,00 €".
    QTest::keyClick(edit, Qt::Key_Tab);
    QTRY_VERIFY(s.other->hasFocus());
    QCOMPARE(edit->text(), shownAfterEscape);
    QCOMPARE(t.value(field).toDouble(), before.toDouble());
}

// The other way out of a refusal: typing a good value over the wrong one, without Escape.
void TestEntryBoxes::correctedEntryIsStored()
{
    DataTable t(Conn, "Fiche");
    QVERIFY(t.open());
    Screen s;
    auto *edit = s.add<NumberEdit>();
    edit->setRange(0, 100, "Pourcentage entre 0 et 100");
    edit->bind(&t, "FI_POURCENTAGE");
    QVERIFY(s.show());
    clickInto(edit);
    QTest::keyClicks(edit, "150");
    QTest::keyClick(edit, Qt::Key_Tab);
    QTRY_VERIFY(edit->hasFocus());
    // When the focus comes back the refused text is selected as a whole. The next keys therefore
    // replace it; without the selection they would be added to "150".
    QCOMPARE(edit->selectedText(), QStringLiteral("150"));
    // The comma is the decimal sign, so this is stored as 75.5.
    QTest::keyClicks(edit, "75,5");
    QTest::keyClick(edit, Qt::Key_Tab);
    QTRY_VERIFY(s.other->hasFocus());
    QCOMPARE(t.number("FI_POURCENTAGE"), 75.5);
    QVERIFY(edit->refusal().isEmpty());
    // The tooltip that carried the reason must go with the refusal, or the box would still seem to
    // be in error.
    QCOMPARE(edit->toolTip(), QString());
}

// In a dialog, Enter in a refused box does not press the default button.
void TestEntryBoxes::enterDoesNotPassARefusedEntry()
{
    // The box is bound to no table here: it keeps its entry itself and gives it through value().
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new NumberEdit(&dialog);
    edit->setFormat(NumberEdit::Integer);
    edit->setRange(-32768, 32767);
    edit->setEmptyToZero(false);
    auto *ok = new QPushButton("Valider", &dialog);
    // In a QDialog, Enter in a line edit normally goes on to the default button. The refused box
    // has to keep the key to itself, or the dialog would be accepted with a wrong entry in it.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(edit);
    layout->addWidget(ok);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    clickInto(edit);
    // 2,6 is well inside the range, so only the Integer format can be the cause of the refusal.
    QTest::keyClicks(edit, "2,6");
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(edit->refusal(), QStringLiteral("Nombre entier attendu"));
    // validate() lets the calling code ask the same question without a key or a change of focus;
    // it stays false as long as the wrong entry stands.
    QVERIFY(!edit->validate());
    edit->selectAll();
    QTest::keyClicks(edit, "3");
    // The same key now passes: it clicks the default button, which accepts and hides the dialog
    // before keyClick() returns, so no waiting is needed.
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(edit->value().toDouble(), 3.0);
}

void TestEntryBoxes::dateTypedWhole_data()
{
    // Tells whether Ctrl+A is pressed after the click. Both ways must give the same date, since
    // the click alone already has to prepare the box for typing over.
    QTest::addColumn<bool>("selectFirst");
    QTest::addColumn<QString>("typed");
    QTest::newRow("click then type") << false << "05/02/2025";
    QTest::newRow("select all then type") << true << "05/02/2025";
    QTest::newRow("short form") << false << "5/2/2025";
    // Without separators the digits are read as two for the day, two for the month and four for
    // the year: 05, 02, 2025.
    QTest::newRow("digits only") << false << "05022025";
    // A year of two digits is completed to the present century here: 25 becomes 2025, not 1925.
    QTest::newRow("two-digit year") << false << "5/2/25";
}

// Over "14/02/2025": the day typed is the day stored, and shown.
void TestEntryBoxes::dateTypedWhole()
{
    QFETCH(bool, selectFirst);
    QFETCH(QString, typed);
    DataTable t(Conn, "Fiche");
    QVERIFY(t.open());
    Screen s;
    auto *box = s.add<DateBox>();
    box->bind(&t, "FI_DATE");
    QVERIFY(s.show());
    QCOMPARE(box->text(), QStringLiteral("14/02/2025"));
    // The click falls on the day.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    if (selectFirst)
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Tab);
    QTRY_VERIFY(s.other->hasFocus());
    // All five ways of typing give 5 February 2025. The day comes first; read the other way round,
    // 5/2 would be 2 May.
    QCOMPARE(t.value("FI_DATE").toDate(), QDate(2025, 2, 5));
    QCOMPARE(box->text(), QStringLiteral("05/02/2025"));
}

void TestEntryBoxes::emptyDateTypedAndCleared()
{
    DataTable t(Conn, "Fiche");
    QVERIFY(t.open());
    QVERIFY(t.next()); // its date is empty
    Screen s;
    auto *box = s.add<DateBox>();
    box->bind(&t, "FI_DATE");
    QVERIFY(s.show());
    // A null date is shown as an empty text, not as a default day.
    QCOMPARE(box->text(), QString());
    clickInto(box);
    QTest::keyClicks(box, "12/03/2024");
    QTest::keyClick(box, Qt::Key_Tab);
    QTRY_VERIFY(s.other->hasFocus());
    QCOMPARE(t.value("FI_DATE").toDate(), QDate(2024, 3, 12));
    // Cleared again.
    clickInto(box);
    // One Delete clears the whole date because the click has selected it; otherwise a single
    // character would go.
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_Tab);
    QTRY_VERIFY(s.other->hasFocus());
    // Clearing a date stores null, since a date has no neutral value like the 0 of an amount.
    QVERIFY(t.isNull("FI_DATE"));
    QCOMPARE(box->text(), QString());
}

void TestEntryBoxes::wrongDateRefused()
{
    DataTable t(Conn, "Fiche");
    QVERIFY(t.open());
    Screen s;
    auto *box = s.add<DateBox>();
    box->bind(&t, "FI_DATE");
    QVERIFY(s.show());
    clickInto(box);
    // Correct in form, but February has no 31st. It must be refused and not carried over to 3
    // March.
    QTest::keyClicks(box, "31/02/2025");
    QTest::keyClick(box, Qt::Key_Tab);
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(box->refusal(), QStringLiteral("Date invalide (jj/mm/aaaa)"));
    QCOMPARE(s.window.statusBar()->currentMessage(), box->refusal());
    // The stored date is checked while the wrong one is still in the box, then again after
    // leaving, so neither the refusal nor the Escape may write anything.
    QCOMPARE(t.value("FI_DATE").toDate(), QDate(2025, 2, 14));
    QTest::keyClick(box, Qt::Key_Escape);
    QCOMPARE(box->text(), QStringLiteral("14/02/2025"));
    QTest::keyClick(box, Qt::Key_Tab);
    QTRY_VERIFY(s.other->hasFocus());
    QCOMPARE(t.value("FI_DATE").toDate(), QDate(2025, 2, 14));
}

// A date box holding a wrong date keeps the user there: a click on another
// tab and closing the window are held back, the reason shown under the box,
// until Escape gives back the stored date.
void TestEntryBoxes::wrongDateHoldsTheTabsAndTheWindow()
{
    DataTable t(Conn, "Fiche");
    QVERIFY(t.open());
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *tabs = new QTabWidget;
    layout->addWidget(tabs);
    auto *first = new QWidget;
    auto *firstLayout = new QVBoxLayout(first);
    // Created without a parent; the layout and the tab widget take it over, and the window deletes
    // it at the end. The table, declared earlier, is still there at that moment.
    auto *box = new DateBox;
    box->bind(&t, "FI_DATE");
    firstLayout->addWidget(box);
    firstLayout->addStretch(1);
    tabs->addTab(first, "Dates");
    tabs->addTab(new QLineEdit, "Autre");
    window.resize(400, 250);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    clickInto(box);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "31/02/2025");
    QTabBar *bar = tabs->tabBar();
    // The rectangle is in the tab bar's own coordinates, so the click goes to the bar. The checks
    // follow without waiting: the page must not change even for a moment that the user could see.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(box->hasFocus());
    QCOMPARE(box->text(), QStringLiteral("31/02/2025"));
    QCOMPARE(box->refusal(), QStringLiteral("Date invalide (jj/mm/aaaa)"));
    // The bubble is found by its object name among the window's descendants, so renaming it or
    // making it a separate window would break this search.
    auto *bubble = window.findChild<QLabel *>("bulleRefus");
    QVERIFY(bubble && bubble->isVisible());
    QCOMPARE(bubble->text(), box->refusal());
    // close() returns false when the close event is ignored, which is how the box holds the window
    // back.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QCOMPARE(t.value("FI_DATE").toDate(), QDate(2025, 2, 14));

    QTest::keyClick(box, Qt::Key_Escape);
    QCOMPARE(box->text(), QStringLiteral("14/02/2025"));
    // The bubble is hidden and not deleted when the refusal ends; the pointer found earlier is
    // still used here.
    QVERIFY(!bubble->isVisible());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QCOMPARE(tabs->currentIndex(), 1);
}

void TestEntryBoxes::calendarOpensOnTheBoxDateOrToday()
{
    DataTable t(Conn, "Fiche");
    QVERIFY(t.open());
    Screen s;
    auto *box = s.add<DateBox>();
    box->bind(&t, "FI_DATE");
    QVERIFY(s.show());
    box->setFocus();
    // Alt+Down is the keyboard way to open the calendar; the second half of the test uses the
    // button instead.
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(box->calendar()->isVisible());
    QCOMPARE(box->calendar()->selectedDate(), QDate(2025, 2, 14));
    // The page shown is checked as well as the selected day, since a calendar can have a date
    // selected while another month is displayed.
    QCOMPARE(box->calendar()->monthShown(), 2);
    QTest::keyClick(box->calendar(), Qt::Key_Escape);
    QTRY_VERIFY(!box->calendar()->isVisible());

    // Moving the cursor refreshes the bound box, which now stands on the row without a date.
    QVERIFY(t.next()); // empty date
    QCOMPARE(box->text(), QString());
    const auto actions = box->actions();
    QVERIFY(!actions.isEmpty());
    // The test takes the box's first action to be the calendar button, so an action added ahead of
    // it would be triggered instead.
    actions.first()->trigger(); // the button at the right end
    QTRY_VERIFY(box->calendar()->isVisible());
    // An empty box gives the calendar no date to open on, so it must fall back to today and not to
    // the 14/02/2025 of its last opening.
    QCOMPARE(box->calendar()->selectedDate(), QDate::currentDate());
    QCOMPARE(box->calendar()->yearShown(), QDate::currentDate().year());
    // A day picked in it is stored and shown.
    const QDate picked = QDate::currentDate().addDays(QDate::currentDate().day() > 1 ? -1 : 1);
    // The day picked is next to today and in the same month: on the 15th it is the 14th, on the
    // 1st it is the 2nd. Being different from today, it shows that the choice was stored and not
    // the day the calendar opened on.
    box->calendar()->setSelectedDate(picked);
    // Selecting a day does not yet confirm it. Return does, and it is sent to the item view inside
    // the calendar, the child that handles the keys.
    QTest::keyClick(box->calendar()->findChild<QAbstractItemView *>(), Qt::Key_Return);
    QTRY_VERIFY(!box->calendar()->isVisible());
    QCOMPARE(t.value("FI_DATE").toDate(), picked);
    QCOMPARE(box->text(), picked.toString("dd/MM/yyyy"));
}

// Creates the application object that the widgets need and runs the private slots of the class in
// turn.
QTEST_MAIN(TestEntryBoxes)
#include "tst_entry_boxes.moc"
