// Bound widgets: typing reaches the table's buffer, an emptied number box
// becomes 0 when left, the grid follows the shared cursor.
#include "common/DataWidgets.h"

#include "common/CodedComboBox.h"
#include "common/DateBox.h"

#include <QCheckBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

using namespace olmu;

namespace {
// One connection name serves the whole class. DataTable and the plain queries both look the
// connection up by it, so they work on the same in-memory database and a query can check what a
// table has really written.
const QString Conn = QStringLiteral("test_datawidgets");
}

// QtTest runs init() before every test and before every row of a _data function, so no case sees
// what another one stored. The tests then follow one pattern: open a DataTable on the shared
// connection, bind a box or a grid to it, drive the widget with simulated keys and clicks, and
// compare the widget, the table's buffer and, where posting matters, the rows read back with SQL.
// Most of them need a shown window, because the boxes act when they gain or lose the focus.
class TestDataWidgets : public QObject
{
    Q_OBJECT
private slots:
    // Rebuilds the database from nothing. Tests that create a further table such as Ligne or Lien
    // rely on this: with several data rows, the second CREATE TABLE would otherwise fail because
    // the table exists.
    void init()
    {
        // The connection outlives each test, so it is added once and then fetched again. Passing
        // false fetches it without opening it, as it is closed and set up again just below.
        QSqlDatabase db = QSqlDatabase::contains(Conn) ? QSqlDatabase::database(Conn, false)
                                                       : QSqlDatabase::addDatabase("QSQLITE", Conn);
        // An SQLite :memory: database lives only as long as its connection. Closing it drops all
        // tables, and the open below starts with an empty one whose counters begin at 1 again.
        db.close();
        db.setDatabaseName(":memory:");
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE Calcul (CA_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "CA_TITRE TEXT, CA_FT_SURFACE FLOAT, CA_PREP_ETA INTEGER, CA_OK BOOLEAN)"));
        // These two rows are the base of the expected values further down: surfaces 80 and 100,
        // titles Un and Deux, and a count of 2 before anything is added.
        QVERIFY(q.exec("INSERT INTO Calcul (CA_TITRE, CA_FT_SURFACE, CA_PREP_ETA) VALUES "
                       "('Un', 80, 12000), ('Deux', 100, 500)"));
    }

    void numberBoxEmptiedBecomesZeroWhenLeft()
    {
        // The table is declared before the window, here and in the other tests, so that it is
        // destroyed after it: the bound widgets never outlive the table they point to.
        DataTable t(Conn, "Calcul");
        QVERIFY(t.open());
        QWidget w;
        auto *layout = new QVBoxLayout(&w);
        auto *edit = new NumberEdit(&w);
        edit->setFormat(NumberEdit::Currency);
        edit->bind(&t, "CA_FT_SURFACE");
        auto *other = new QLineEdit(&w);
        layout->addWidget(edit);
        layout->addWidget(other);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The box has two forms, the formatted one while the focus is elsewhere and the bare
        // number while it is being edited. Moving the focus away first makes the starting form
        // certain: "80,00 €", then "80" on entry.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(edit->text(), QStringLiteral("80,00 €"));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), QStringLiteral("80"));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(t.state(), DataTable::Edit); // posted later by the screen's rules
        QCOMPARE(t.number("CA_FT_SURFACE"), 0.0);
        // Zero and null are checked apart: emptying the box must store a real 0, and a comparison
        // with 0.0 does not by itself prove that the column holds a value.
        QVERIFY(!t.isNull("CA_FT_SURFACE"));
        QCOMPARE(edit->text(), QStringLiteral("0,00 €"));
    }

    // Out of range is refused, never brought back inside silently.
    void numberBoxKeepsItsRange()
    {
        DataTable t(Conn, "Calcul");
        QVERIFY(t.open());
        QWidget w;
        auto *layout = new QVBoxLayout(&w);
        auto *edit = new NumberEdit(&w);
        edit->setRange(0, 100);
        edit->bind(&t, "CA_FT_SURFACE");
        auto *other = new QLineEdit(&w);
        layout->addWidget(edit);
        layout->addWidget(other);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // One value on each side of the range 0 to 100. A box that clamped would store 0 for -5
        // and 100 for 150; the 80 expected both times shows that nothing was written.
        for (const char *typed : {"-5", "150"}) {
            edit->setFocus();
            QTRY_VERIFY(edit->hasFocus());
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            other->setFocus();
            QTRY_VERIFY(edit->hasFocus()); // the focus comes back
            QCOMPARE(t.number("CA_FT_SURFACE"), 80.0);
            // No message was given to setRange(), so the reason is made from the two bounds.
            QCOMPARE(edit->refusal(), QStringLiteral("Valeur entre 0 et 100"));
            // Escape ends the refusal and puts the stored 80 back. Without it the box would go on
            // holding the focus, and the second pass would start from a refused entry.
            QTest::keyClick(edit, Qt::Key_Escape);
            QCOMPARE(edit->text(), QStringLiteral("80"));
        }
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(t.number("CA_FT_SURFACE"), 80.0);
    }

    // Unlike the number box, a bound line edit writes to the buffer at each change of text: the
    // new title is in the table although the edit is never shown and never loses the focus.
    void typedTextReachesTheRowAndFollowsTheCursor()
    {
        DataTable t(Conn, "Calcul");
        QVERIFY(t.open());
        QLineEdit edit;
        bindLineEdit(&edit, &t, "CA_TITRE");
        QCOMPARE(edit.text(), QStringLiteral("Un"));
        // Filling a line edit leaves its cursor at the end, so the keys are added to "Un" and do
        // not replace it.
        QTest::keyClicks(&edit, " bis");
        QCOMPARE(t.text("CA_TITRE"), QStringLiteral("Un bis"));
        QVERIFY(t.next());
        QCOMPARE(edit.text(), QStringLiteral("Deux"));
        QVERIFY(t.first());
        QCOMPARE(edit.text(), QStringLiteral("Un bis")); // posted when the cursor moved
    }

    // A box bound to a short text column stops the typing at the column's
    // width, so that what is shown is what the file holds.
    void textBoxStopsAtTheColumnWidth_data()
    {
        // The declared type is put into the CREATE TABLE statement, which is where the width comes
        // from; the test itself sets no limit on the box.
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed"); // over the whole content
        QTest::addColumn<QString>("expected");
        // The typed word has 16 characters. VARCHAR(10) lets the first ten through, "Ordonnanci",
        // and the other six keys have no effect.
        QTest::newRow("short column cuts the typing")
            << "VARCHAR(10)" << "Un" << "Ordonnancier2026" << "Ordonnanci";
        QTest::newRow("memo column takes it all")
            << "TEXT" << "Un" << "Ordonnancier2026" << "Ordonnancier2026";
        // SQLite does not enforce the length of a VARCHAR, so a row can hold these 12 characters
        // in a column declared with 5. The limit must stop typing only: applied to the loaded
        // text, it would show "Hotte" and could then write the cut text back.
        QTest::newRow("longer stored text still shows whole")
            << "VARCHAR(5)" << "Hotte à flux" << "" << "Hotte à flux";
    }

    void textBoxStopsAtTheColumnWidth()
    {
        QFETCH(QString, declared);
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QSqlQuery q(QSqlDatabase::database(Conn));
        // A column type cannot be a bound parameter, so it is joined into the statement; the
        // stored text below is bound as usual.
        QVERIFY(q.exec("CREATE TABLE Ligne (LI_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "LI_NOM " + declared + ")"));
        QVERIFY(q.prepare("INSERT INTO Ligne (LI_NOM) VALUES (?)"));
        q.addBindValue(stored);
        QVERIFY(q.exec());
        DataTable t(Conn, "Ligne");
        QVERIFY(t.open());
        QWidget w;
        auto *layout = new QVBoxLayout(&w);
        auto *edit = new QLineEdit(&w);
        bindLineEdit(edit, &t, "LI_NOM");
        layout->addWidget(edit);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseDClick(edit, Qt::LeftButton); // focus
        QTRY_VERIFY(edit->hasFocus());
        if (!typed.isEmpty()) {
            // The old content is selected so that the typing replaces it. Otherwise the two
            // letters of "Un" would use up part of the ten allowed.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, typed);
        }
        QCOMPARE(edit->text(), expected);
        // The entry is still in the table's buffer here. ValideSaisie() has to succeed before the
        // SELECT, which reads the database and not the buffer. It must also return true for the
        // row where nothing was typed.
        QVERIFY(ValideSaisie(&t));
        QVERIFY(q.exec("SELECT LI_NOM FROM Ligne") && q.next());
        QCOMPARE(q.value(0).toString(), expected);
    }

    // The cell editor of a grid stops at the width of its column as well.
    void gridCellStopsAtTheColumnWidth()
    {
        QSqlQuery q(QSqlDatabase::database(Conn));
        QVERIFY(q.exec("CREATE TABLE Ligne (LI_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "LI_NOM VARCHAR(8))"));
        QVERIFY(q.exec("INSERT INTO Ligne (LI_NOM) VALUES ('Hotte')"));
        DataTable t(Conn, "Ligne");
        QVERIFY(t.open());
        DataGrid grid;
        grid.setTable(&t);
        grid.setColumns({"LI_NOM"}, {"Nom"});
        grid.setEditable(true);
        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setFocus();
        // F2 opens the editor of the current cell, so the cell has to be made current first.
        // columnOfField() turns the field name into the model's column number.
        grid.setCurrentIndex(t.index(0, t.columnOfField("LI_NOM")));
        QTest::keyClick(&grid, Qt::Key_F2);
        QLineEdit *editor = nullptr;
        // The editor is created by the grid as its child when editing starts. The search is inside
        // the condition so that each retry looks again, and the pointer is set once the check has
        // passed.
        QTRY_VERIFY((editor = grid.findChild<QLineEdit *>()) && editor->hasFocus());
        editor->selectAll();
        QTest::keyClicks(editor, "Isolateur principal");
        QCOMPARE(editor->text(), QStringLiteral("Isolateu"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(t.text("LI_NOM"), QStringLiteral("Isolateu")); // committed from the event loop
    }

    // Checks the link between grid and table both ways: a click moves the table's cursor, and
    // moving the table's cursor changes the grid's current row.
    void gridSelectionIsTheCurrentRow()
    {
        DataTable t(Conn, "Calcul");
        QVERIFY(t.open());
        DataGrid grid;
        grid.setTable(&t);
        grid.setColumns({"CA_TITRE"}, {"Calcul et simulations"});
        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // The second list given to setColumns() holds the titles, and they are read back here from
        // the table's own header data.
        QCOMPARE(t.headerData(t.columnOfField("CA_TITRE"), Qt::Horizontal).toString(),
                 QStringLiteral("Calcul et simulations"));
        // visualRect() answers in viewport coordinates, which is why the click is sent to the
        // viewport and not to the grid, whose origin lies outside its frame and headers.
        const QRect r = grid.visualRect(t.index(1, t.columnOfField("CA_TITRE")));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(t.currentRow(), 1);
        t.first();
        QCOMPARE(grid.currentIndex().row(), 0);
        QLabel *footer = grid.createFooter(&grid);
        QCOMPARE(footer->text(), QStringLiteral("2"));
        // The footer counts the appended row at once, before it is posted.
        t.append();
        QCOMPARE(footer->text(), QStringLiteral("3"));
    }

    void untouchedNewRowIsDroppedWhenTheFocusLeaves_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("stored");
        // The expected counts are the two rows of init(), and those two plus "Trois".
        QTest::newRow("untouched row dropped") << false << 2;
        QTest::newRow("typed row posted") << true << 3;
    }
    void untouchedNewRowIsDroppedWhenTheFocusLeaves()
    {
        QFETCH(bool, typed);
        QFETCH(int, stored);
        DataTable t(Conn, "Calcul");
        QVERIFY(t.open());
        QWidget w;
        auto *layout = new QVBoxLayout(&w);
        auto *grid = new DataGrid(&w);
        grid->setTable(&t);
        grid->setColumns({"CA_TITRE", "CA_PREP_ETA"});
        grid->setEditable(true);
        auto *other = new QLineEdit(&w);
        layout->addWidget(grid);
        layout->addWidget(other);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        // The new row comes after rows 0 and 1, and the grid must follow the table to row 2.
        // Nothing is in the database yet.
        t.append();
        QCOMPARE(grid->currentIndex().row(), 2);
        if (typed) {
            // Type into the cell editor, then leave from the editor itself.
            QTest::keyClicks(grid, "Trois");
            // Typing on the grid opens a cell editor that takes the focus. Waiting for that makes
            // the next step leave from the editor, a different path from leaving the grid itself.
            QTRY_VERIFY(QApplication::focusWidget() != grid);
        }
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        // Both cases end in Browse, by dropping the row or by posting it. The database and the
        // table are then counted separately, since a row could be gone from one and remain in the
        // other.
        QCOMPARE(t.state(), DataTable::Browse);
        QSqlQuery q(QSqlDatabase::database(Conn));
        QVERIFY(q.exec("SELECT count(*) FROM Calcul") && q.next());
        QCOMPARE(q.value(0).toInt(), stored);
        QCOMPARE(t.recordCount(), stored);
    }
    // Tab from a cell being edited keeps the entry and takes the focus past
    // the grid, forwards or backwards: the grid never holds the keyboard.
    void tabFromAnEditedCellLeavesTheGrid_data()
    {
        QTest::addColumn<bool>("forwards");
        QTest::newRow("Tab") << true;
        QTest::newRow("Shift+Tab") << false;
    }
    void tabFromAnEditedCellLeavesTheGrid()
    {
        QFETCH(bool, forwards);
        DataTable t(Conn, "Calcul");
        QVERIFY(t.open());
        QWidget w;
        auto *layout = new QVBoxLayout(&w);
        // Qt's default tab order is the order of creation, so before, grid and after must be
        // created in this sequence for Tab and Shift+Tab to reach the expected neighbour.
        auto *before = new QLineEdit(&w);
        auto *grid = new DataGrid(&w);
        grid->setTable(&t);
        grid->setColumns({"CA_TITRE", "CA_PREP_ETA"});
        grid->setEditable(true);
        auto *after = new QLineEdit(&w);
        layout->addWidget(before);
        layout->addWidget(grid);
        layout->addWidget(after);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        grid->setFocus();
        grid->setCurrentIndex(t.index(0, t.columnOfField("CA_TITRE")));
        QTest::keyClick(grid, Qt::Key_F2);
        QLineEdit *editor = nullptr;
        QTRY_VERIFY((editor = grid->findChild<QLineEdit *>()) && editor->hasFocus());
        editor->selectAll();
        QTest::keyClicks(editor, "Un bis");
        // A QPointer turns null when its object is deleted, so the closing of the editor can be
        // observed; the plain pointer would be left dangling.
        const QPointer<QLineEdit> open(editor);
        // Qt reports Shift+Tab as the separate key Backtab, hence the two different keys.
        if (forwards)
            QTest::keyClick(editor, Qt::Key_Tab);
        else
            QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY((forwards ? after : before)->hasFocus());
        QTRY_VERIFY(!open); // the cell is closed
        QSqlQuery q(QSqlDatabase::database(Conn));
        // Read from the database, because leaving the grid must post the row as well as commit the
        // cell. The ordering makes the first result the edited row.
        QVERIFY(q.exec("SELECT CA_TITRE FROM Calcul ORDER BY CA_COMPTEUR") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Un bis"));
    }

    // A box bound again follows its new table only: the old one neither
    // shows in it nor receives what is typed.
    void reboundBoxFollowsTheNewTableOnly_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shownBefore"); // row 1, through the first table
        QTest::addColumn<QString>("shownAfter"); // row 2, through the second
        QTest::addColumn<QVariant>("elsewhere"); // set in the first table afterwards
        QTest::addColumn<QString>("typed"); // empty: Delete
        QTest::addColumn<QVariant>("written");
        QTest::newRow("number box") << "LI_NOMBRE" << "10" << "20" << QVariant(99) << "7"
                                    << QVariant(7.0);
        QTest::newRow("date box") << "LI_DATE" << "01/01/2024" << "30/06/2024"
                                  << QVariant(QDate(2000, 1, 1)) << "05/02/2025"
                                  << QVariant(QDate(2025, 2, 5));
        // An empty typed text stands for the Delete key. The coded box then shows nothing and
        // writes an invalid QVariant, that is no value, where the number box of the first test
        // turns to 0.
        QTest::newRow("coded box") << "LI_CLE" << "Un" << "Deux" << QVariant(1) << QString()
                                   << QVariant();
    }

    void reboundBoxFollowsTheNewTableOnly()
    {
        QFETCH(QString, field);
        QFETCH(QString, shownBefore);
        QFETCH(QString, shownAfter);
        QFETCH(QVariant, elsewhere);
        QFETCH(QString, typed);
        QFETCH(QVariant, written);
        QSqlQuery q(QSqlDatabase::database(Conn));
        QVERIFY(q.exec("CREATE TABLE Lien (LI_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "LI_NOMBRE INTEGER, LI_DATE DATE, LI_CLE INTEGER)"));
        QVERIFY(q.exec("INSERT INTO Lien (LI_NOMBRE, LI_DATE, LI_CLE) VALUES "
                       "(10, '2024-01-01', 1), (20, '2024-06-30', 2)"));
        QVERIFY(q.exec("CREATE TABLE Item (IT_COMPTEUR INTEGER PRIMARY KEY, IT_NOM TEXT)"));
        QVERIFY(q.exec("INSERT INTO Item VALUES (1, 'Un'), (2, 'Deux')"));
        // Two tables over the same rows, each with its own cursor and buffer. They stand on
        // different rows, so the text in the box tells which one it follows: 10 from the first, 20
        // from the second.
        DataTable first(Conn, "Lien");
        DataTable second(Conn, "Lien");
        QVERIFY(first.open());
        QVERIFY(second.open());
        QVERIFY(second.setCurrentRow(1));

        QWidget w;
        auto *layout = new QVBoxLayout(&w);
        QWidget *box = nullptr;
        // These two functions hide which of the three box classes is under test, so the sequence
        // below is written once for all of them.
        std::function<void(DataTable *)> bind;
        std::function<QString()> shown;
        if (field == "LI_NOMBRE") {
            auto *edit = new NumberEdit(&w);
            bind = [edit, field](DataTable *t) { edit->bind(t, field); };
            shown = [edit] { return edit->text(); };
            box = edit;
        } else if (field == "LI_DATE") {
            auto *edit = new DateBox(&w);
            bind = [edit, field](DataTable *t) { edit->bind(t, field); };
            shown = [edit] { return edit->text(); };
            box = edit;
        } else {
            auto *combo = new CodedComboBox(&w);
            // The first column of the query is the code kept in LI_CLE, the second the text shown:
            // code 1 shows "Un", code 2 "Deux".
            combo->setList(CodedList::fromQuery(QSqlDatabase::database(Conn),
                                                "select IT_COMPTEUR, IT_NOM from Item"));
            bind = [combo, field](DataTable *t) { combo->bind(t, field); };
            shown = [combo] { return combo->displayText(); };
            box = combo;
        }
        auto *other = new QLineEdit(&w);
        layout->addWidget(box);
        layout->addWidget(other);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        bind(&first);
        QCOMPARE(shown(), shownBefore);
        // The second bind must replace the first one and not add to it; the rest of the test looks
        // for any link left over.
        bind(&second);
        QCOMPARE(shown(), shownAfter);

        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        if (typed.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Delete);
        } else {
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, typed);
        }
        // The first table changing meanwhile leaves what is being typed alone.
        QVERIFY(first.setValue(field, elsewhere));
        QCOMPARE(shown(), typed);
        // Cancelling puts the old value back in the first table, which is one more change the box
        // must not react to.
        first.cancel();
        QCOMPARE(shown(), typed);
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        // The entry reached the second table alone: it is in Edit with the new value, while the
        // first one is back in Browse.
        QCOMPARE(second.state(), DataTable::Edit);
        QCOMPARE(second.value(field), written);
        QCOMPARE(first.state(), DataTable::Browse);
    }
};

// The widgets need the application object that this macro creates. The .moc file is included after
// it because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestDataWidgets)
#include "tst_datawidgets.moc"
