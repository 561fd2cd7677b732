// Bound widgets: typing reaches the table's buffer, an emptied number box
// becomes 0 when left, the grid follows the shared cursor.
#include "common/DataWidgets.h"

#include <QCheckBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace olmu;

namespace {
const QString Conn = QStringLiteral("test_datawidgets");
}

class TestDataWidgets : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QSqlDatabase db = QSqlDatabase::contains(Conn) ? QSqlDatabase::database(Conn, false)
                                                       : QSqlDatabase::addDatabase("QSQLITE", Conn);
        db.close();
        db.setDatabaseName(":memory:");
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE Calcul (CA_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "CA_TITRE TEXT, CA_FT_SURFACE FLOAT, CA_PREP_ETA INTEGER, CA_OK BOOLEAN)"));
        QVERIFY(q.exec("INSERT INTO Calcul (CA_TITRE, CA_FT_SURFACE, CA_PREP_ETA) VALUES "
                       "('Un', 80, 12000), ('Deux', 100, 500)"));
    }

    void numberBoxEmptiedBecomesZeroWhenLeft()
    {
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
        for (const char *typed : {"-5", "150"}) {
            edit->setFocus();
            QTRY_VERIFY(edit->hasFocus());
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            other->setFocus();
            QTRY_VERIFY(edit->hasFocus()); // the focus comes back
            QCOMPARE(t.number("CA_FT_SURFACE"), 80.0);
            QCOMPARE(edit->refusal(), QStringLiteral("Valeur entre 0 et 100"));
            QTest::keyClick(edit, Qt::Key_Escape);
            QCOMPARE(edit->text(), QStringLiteral("80"));
        }
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(t.number("CA_FT_SURFACE"), 80.0);
    }

    void typedTextReachesTheRowAndFollowsTheCursor()
    {
        DataTable t(Conn, "Calcul");
        QVERIFY(t.open());
        QLineEdit edit;
        bindLineEdit(&edit, &t, "CA_TITRE");
        QCOMPARE(edit.text(), QStringLiteral("Un"));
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
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed"); // over the whole content
        QTest::addColumn<QString>("expected");
        QTest::newRow("short column cuts the typing")
            << "VARCHAR(10)" << "Un" << "Ordonnancier2026" << "Ordonnanci";
        QTest::newRow("memo column takes it all")
            << "TEXT" << "Un" << "Ordonnancier2026" << "Ordonnancier2026";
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
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, typed);
        }
        QCOMPARE(edit->text(), expected);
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
        grid.setCurrentIndex(t.index(0, t.columnOfField("LI_NOM")));
        QTest::keyClick(&grid, Qt::Key_F2);
        QLineEdit *editor = nullptr;
        QTRY_VERIFY((editor = grid.findChild<QLineEdit *>()) && editor->hasFocus());
        editor->selectAll();
        QTest::keyClicks(editor, "Isolateur principal");
        QCOMPARE(editor->text(), QStringLiteral("Isolateu"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(t.text("LI_NOM"), QStringLiteral("Isolateu")); // committed from the event loop
    }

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
        QCOMPARE(t.headerData(t.columnOfField("CA_TITRE"), Qt::Horizontal).toString(),
                 QStringLiteral("Calcul et simulations"));
        const QRect r = grid.visualRect(t.index(1, t.columnOfField("CA_TITRE")));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(t.currentRow(), 1);
        t.first();
        QCOMPARE(grid.currentIndex().row(), 0);
        QLabel *footer = grid.createFooter(&grid);
        QCOMPARE(footer->text(), QStringLiteral("2"));
        t.append();
        QCOMPARE(footer->text(), QStringLiteral("3"));
    }

    void untouchedNewRowIsDroppedWhenTheFocusLeaves_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("stored");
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
        t.append();
        QCOMPARE(grid->currentIndex().row(), 2);
        if (typed) {
            // Type into the cell editor, then leave from the editor itself.
            QTest::keyClicks(grid, "Trois");
            QTRY_VERIFY(QApplication::focusWidget() != grid);
        }
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(t.state(), DataTable::Browse);
        QSqlQuery q(QSqlDatabase::database(Conn));
        QVERIFY(q.exec("SELECT count(*) FROM Calcul") && q.next());
        QCOMPARE(q.value(0).toInt(), stored);
        QCOMPARE(t.recordCount(), stored);
    }
};

QTEST_MAIN(TestDataWidgets)
#include "tst_datawidgets.moc"
