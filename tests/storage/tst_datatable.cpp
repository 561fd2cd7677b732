// The table objects: cursor, states, master-detail, filters, orders, locate,
// look-ups, lazy loading.
#include "storage/DataTable.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;

namespace {
// Name under which the connection is registered with Qt. The helpers, init and the tables under
// test all reach the same database through this name, so a row written by one is visible to the
// others.
const QString Conn = QStringLiteral("test_datatable");

// Runs a set-up statement on the shared connection. A failure aborts the whole run with the
// statement printed, because tests running on a half-built schema would only give misleading
// results. The statement is passed as an argument to "%s", so a percent sign in it is printed as
// it stands.
void exec(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(Conn));
    if (!q.exec(sql))
        qFatal("%s", qPrintable(sql));
}

// Returns the first column of the first row as an integer, so it serves for plain values as well
// as for counts: movingPostsThePendingEdit uses it to read CA_PREP_ETA back as 1234. It asks
// SQLite directly and bypasses DataTable, which is how the tests tell a stored value from one that
// is still in the edit buffer.
qint64 count(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(Conn));
    q.exec(sql);
    q.next();
    return q.value(0).toLongLong();
}
} // namespace

// Tests of DataTable against a real SQLite file. init rebuilds the same few rows before each test,
// so expected keys, row numbers and counts can be written as constants. Changing a row in init
// therefore means checking the numbers in the tests that read that table.
class TestDataTable : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function, and before each data row of a data-driven one,
    // so no test sees what another has written.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The connection is registered once and then reused. Passing false fetches it without
        // opening it, since the file behind it is about to be replaced.
        QSqlDatabase db = QSqlDatabase::contains(Conn) ? QSqlDatabase::database(Conn, false)
                                                       : QSqlDatabase::addDatabase("QSQLITE", Conn);
        // The connection has to be closed before the file is removed: an open file cannot be
        // deleted on some platforms, and elsewhere the connection would go on using the deleted
        // one.
        db.close();
        QFile::remove(m_dir.filePath("t.db"));
        db.setDatabaseName(m_dir.filePath("t.db"));
        QVERIFY(db.open());
        exec("CREATE TABLE Calcul (CA_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT, CA_TITRE TEXT, "
             "CA_PREP_ETA INTEGER, CA_FT_SURFACE FLOAT, CA_VEROUILLE INTEGER)");
        exec("CREATE TABLE Materiel (MA_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT, MA_CALCUL "
             "INTEGER, "
             "MA_TYPE VARCHAR(1), MA_NOM TEXT, MA_CT_ACQUISITION FLOAT)");
        exec("CREATE TABLE Utilisateur (UT_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT, UT_NOM "
             "TEXT)");
        exec("CREATE TABLE NonConformite (NC_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT, "
             "NC_NUMERO INTEGER, NC_DATE DATE, NC_ORDONNANCIER VARCHAR(20), NC_SAISI_PAR INTEGER, "
             "NC_ANTICIPATION BOOLEAN DEFAULT 0)");
        exec("INSERT INTO Calcul (CA_TITRE, CA_PREP_ETA) VALUES ('Réel', 1000), ('Simulation', "
             "2000)");
        // Calculation 1 gets three lines and calculation 2 gets one. The master-detail tests rely
        // on this 3 to 1 split to see which master row the detail follows.
        exec("INSERT INTO Materiel (MA_CALCUL, MA_TYPE, MA_NOM) VALUES (1,'A','Automate 1'),"
             "(1,'I','Isolateur 1'),(1,'I','Isolateur 2'),(2,'H','Hotte 1')");
        exec("INSERT INTO Utilisateur (UT_NOM) VALUES ('Pharmacien'), ('Préparateur')");
        // The numbers are deliberately not in key order: keys 1, 2, 3, 4 hold numbers 3, 1, 2, 5.
        // The last column covers the look-up cases: user 2, user 1, the value 0, and 99, which
        // matches no user. The NULL and the mixed case of the third column serve the locate tests.
        exec("INSERT INTO NonConformite (NC_NUMERO, NC_DATE, NC_ORDONNANCIER, NC_SAISI_PAR) VALUES "
             "(3,'2026-03-10','ab-2014',2),(1,'2026-03-02','Z-1',1),(2,'2026-03-05','AB-2013',0),"
             "(5,'2026-03-06',NULL,99)");
    }

    void cleanup() { QSqlDatabase::database(Conn, false).close(); }

    void opensWithTypedValuesAndFirstRowCurrent()
    {
        DataTable t(Conn, "NonConformite");
        // Ordering by number puts key 2 first, so reading number 1 below shows that the order is
        // applied and that the cursor stands on the first row of that order.
        t.setOrderBy("NC_NUMERO");
        QVERIFY(t.open());
        QCOMPARE(t.recordCount(), 4);
        QCOMPARE(t.currentRow(), 0);
        QCOMPARE(t.keyField(), QStringLiteral("NC_COMPTEUR"));
        QCOMPARE(t.value("NC_NUMERO").toLongLong(), 1);
        QCOMPARE(t.value("NC_DATE").toDate(), QDate(2026, 3, 2));
        // SQLite has no boolean storage and keeps the default as the integer 0. The value has to
        // come out as a Bool because the column is declared BOOLEAN.
        QCOMPARE(t.value("NC_ANTICIPATION").typeId(), int(QMetaType::Bool));
        QCOMPARE(t.state(), DataTable::Browse);
    }

    void modelIsConsistent()
    {
        DataTable t(Conn, "NonConformite");
        t.addLookup("NC_SAISI_PAR_LK", "NC_SAISI_PAR", Conn, "Utilisateur", "UT_COMPTEUR",
                    "UT_NOM");
        // The tester is attached before the table opens, so it checks the model's signals and
        // indexes through the opening, the insertion, the removal, the new order and the filter.
        // Any inconsistency it finds is reported as a test failure.
        QAbstractItemModelTester tester(&t, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(t.open());
        t.append();
        t.setValue("NC_NUMERO", 9);
        QVERIFY(t.post());
        QVERIFY(t.remove());
        t.setOrderBy("NC_ORDONNANCIER");
        // The appended row 9 has been removed again, so numbers 3, 1, 2 and 5 remain and the
        // filter leaves three of them.
        t.setFilter("NC_NUMERO > ?", {1});
        QCOMPARE(t.recordCount(), 3);
    }

    void editPostAndCancel()
    {
        DataTable t(Conn, "Calcul");
        QVERIFY(t.open());
        // No call to start editing is needed: setting a value in browse state enters Edit. Until
        // the post, text returns the buffered title while the database still holds the old one.
        t.setValue("CA_TITRE", "Réel modifié");
        QCOMPARE(t.state(), DataTable::Edit);
        QCOMPARE(t.text("CA_TITRE"), QStringLiteral("Réel modifié"));
        QCOMPARE(count("SELECT count(*) FROM Calcul WHERE CA_TITRE='Réel modifié'"), 0);
        QVERIFY(ValideSaisie(&t));
        QCOMPARE(t.state(), DataTable::Browse);
        QCOMPARE(count("SELECT count(*) FROM Calcul WHERE CA_TITRE='Réel modifié'"), 1);

        // The second edit starts from the posted title, so cancel must go back to "Réel modifié"
        // and not to the title the row had when the table was opened.
        t.setValue("CA_TITRE", "Abandon");
        t.cancel();
        QCOMPARE(t.text("CA_TITRE"), QStringLiteral("Réel modifié"));
        // ValideSaisie does nothing in browse state.
        QVERIFY(ValideSaisie(&t));
        QCOMPARE(count("SELECT count(*) FROM Calcul WHERE CA_TITRE='Abandon'"), 0);
    }

    void movingPostsThePendingEdit()
    {
        DataTable t(Conn, "Calcul");
        QVERIFY(t.open());
        t.setValue("CA_PREP_ETA", 1234);
        // The move itself posts the buffer. It returns true and leaves the table in browse state,
        // and the value is stored on row 1, the row that was left.
        QVERIFY(t.next());
        QCOMPARE(t.state(), DataTable::Browse);
        QCOMPARE(count("SELECT CA_PREP_ETA FROM Calcul WHERE CA_COMPTEUR=1"), 1234);
    }

    void appendTakesDefaultsAndNewKey()
    {
        DataTable t(Conn, "Calcul");
        t.setDefaultValue("CA_VEROUILLE", 0);
        QVERIFY(t.open());
        t.append();
        QCOMPARE(t.state(), DataTable::Insert);
        // The row being inserted already counts, two stored plus one pending, although it has no
        // key before post.
        QCOMPARE(t.recordCount(), 3);
        QCOMPARE(t.currentKey(), 0); // not stored yet
        // Default values filled in by append do not count as a modification. Only a value set
        // afterwards does.
        QVERIFY(!t.isModified());
        t.setValue("CA_TITRE", "Nouvelle");
        QVERIFY(t.isModified());
        QVERIFY(t.post());
        QCOMPARE(t.currentKey(), 3);
        QCOMPARE(t.text("CA_TITRE"), QStringLiteral("Nouvelle"));
        QCOMPARE(count("SELECT CA_VEROUILLE FROM Calcul WHERE CA_COMPTEUR=3"), 0);
        // Keys are never reused after a deletion.
        QVERIFY(t.remove());
        // This row is posted without any value set by the caller, and it is still stored. Its key
        // is 4 although key 3 is free again, because AUTOINCREMENT remembers the highest key ever
        // given.
        t.append();
        QVERIFY(t.post());
        QCOMPARE(t.currentKey(), 4);
    }

    void masterDetailFollowsTheMaster()
    {
        DataTable master(Conn, "Calcul");
        DataTable detail(Conn, "Materiel");
        // The link names the detail column that holds the master's key. It does two jobs: it
        // restricts the rows read, and it fills that column when a row is appended.
        detail.setMaster(&master, "MA_CALCUL");
        QVERIFY(master.open());
        QVERIFY(detail.open());
        QCOMPARE(detail.recordCount(), 3);
        QVERIFY(master.next());
        QCOMPARE(detail.recordCount(), 1);
        QCOMPARE(detail.text("MA_NOM"), QStringLiteral("Hotte 1"));
        // A row appended to the detail takes the master key.
        detail.append();
        detail.setValue("MA_NOM", "Hotte 2");
        QVERIFY(detail.post());
        QCOMPARE(count("SELECT MA_CALCUL FROM Materiel WHERE MA_NOM='Hotte 2'"), 2);
        QCOMPARE(detail.recordCount(), 2);
        // A master being inserted has no key yet: the detail is empty.
        master.append();
        QCOMPARE(detail.recordCount(), 0);
        QVERIFY(master.post());
        QCOMPARE(detail.recordCount(), 0);
        // The master's post gave it key 3. The detail must link its new row to that key and not to
        // the absent key of the moment when the master was being inserted.
        detail.append();
        QVERIFY(detail.post());
        QCOMPARE(count("SELECT count(*) FROM Materiel WHERE MA_CALCUL=3"), 1);
    }

    void detailPendingEditIsPostedWhenMasterMoves()
    {
        DataTable master(Conn, "Calcul");
        DataTable detail(Conn, "Materiel");
        detail.setMaster(&master, "MA_CALCUL");
        QVERIFY(master.open());
        QVERIFY(detail.open());
        // The edit is left pending on purpose. When the master moves, the detail changes to other
        // rows, so the edit has to be stored before that or it would be lost.
        detail.setValue("MA_NOM", "Renommé");
        QVERIFY(master.next());
        QCOMPARE(count("SELECT count(*) FROM Materiel WHERE MA_NOM='Renommé'"), 1);
    }

    void filterWithBoundValue()
    {
        DataTable master(Conn, "Calcul");
        DataTable detail(Conn, "Materiel");
        detail.setMaster(&master, "MA_CALCUL");
        QVERIFY(master.open());
        QVERIFY(detail.open());
        // The filter is added to the master link and does not replace it. Once it is cleared the
        // count returns to 3, the lines of calculation 1, and not to the 4 lines of the whole
        // table.
        detail.setFilter("MA_TYPE = ?", {"I"});
        QCOMPARE(detail.recordCount(), 2);
        // A quote in a value cannot change the statement.
        detail.setFilter("MA_TYPE = ?", {"I' OR '1'='1"});
        QCOMPARE(detail.recordCount(), 0);
        detail.clearFilter();
        QCOMPARE(detail.recordCount(), 3);
    }

    // Each row gives the order of the table, the search, and the NC_NUMERO expected on the row
    // found. The options travel as a plain int and are turned back into LocateOptions in the test.
    void locate_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("expectedNumero"); // 0: not found, cursor unchanged
        const int ci = DataTable::CaseInsensitive;
        const int partialCi = DataTable::Partial | DataTable::CaseInsensitive;
        QTest::newRow("exact number") << "NC_NUMERO"
                                      << "NC_NUMERO" << QVariant(3) << 0 << 3;
        QTest::newRow("number missing") << "NC_NUMERO"
                                        << "NC_NUMERO" << QVariant(12) << 0 << 0;
        // Both "AB-2013" (number 2) and "ab-2014" (number 3) match the prefix. The first one in
        // the table's order wins, hence 2.
        QTest::newRow("prefix any case, first in order")
            << "NC_ORDONNANCIER"
            << "NC_ORDONNANCIER" << QVariant("ab") << partialCi << 2;
        // With case respected "AB-2013" no longer matches, so the same search ends on "ab-2014",
        // number 3.
        QTest::newRow("prefix case sensitive")
            << "NC_ORDONNANCIER"
            << "NC_ORDONNANCIER" << QVariant("ab") << int(DataTable::Partial) << 3;
        QTest::newRow("exact any case") << "NC_NUMERO"
                                        << "NC_ORDONNANCIER" << QVariant("z-1") << ci << 1;
        // If the value were used as a LIKE pattern without escaping, "%" would match every row
        // that has a text here. Taken literally, it matches none.
        QTest::newRow("percent is literal") << "NC_NUMERO"
                                            << "NC_ORDONNANCIER" << QVariant("%") << partialCi << 0;
        QTest::newRow("quote is literal") << "NC_NUMERO"
                                          << "NC_ORDONNANCIER" << QVariant("a'b") << partialCi << 0;
    }
    void locate()
    {
        QFETCH(QString, order);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(int, options);
        QFETCH(int, expectedNumero);
        DataTable t(Conn, "NonConformite");
        t.setOrderBy(order);
        QVERIFY(t.open());
        // Starting from the last row shows that the search is not limited to what follows the
        // cursor: in number order the cursor is on 5, and the rows sought, 3 and 1, lie before it.
        t.last();
        const int before = t.currentRow();
        const bool found = t.locate(field, value, DataTable::LocateOptions(options));
        QCOMPARE(found, expectedNumero != 0);
        if (found)
            QCOMPARE(t.integer("NC_NUMERO"), expectedNumero);
        else
            QCOMPARE(t.currentRow(), before);
    }

    void orderChangeKeepsTheCurrentRow()
    {
        DataTable t(Conn, "NonConformite");
        t.setOrderBy("NC_NUMERO");
        QVERIFY(t.open());
        QVERIFY(t.locate("NC_NUMERO", 3));
        // Number 3 is at row 2 in number order and at row 0 in key order, since it has key 1. The
        // cursor follows the record, not the row index.
        t.setOrderBy("NC_COMPTEUR");
        QCOMPARE(t.currentRow(), 0);
        QCOMPARE(t.integer("NC_NUMERO"), 3);
    }

    void lookupsReadEmptyForMissingKeys_data()
    {
        QTest::addColumn<int>("numero");
        QTest::addColumn<QString>("name");
        QTest::newRow("known key") << 3 << QStringLiteral("Préparateur");
        // Number 2 holds user 0 and number 5 holds user 99. Neither exists in Utilisateur, and
        // both must read as an empty name rather than fail.
        QTest::newRow("zero key") << 2 << QString();
        QTest::newRow("unknown key") << 5 << QString();
    }
    void lookupsReadEmptyForMissingKeys()
    {
        QFETCH(int, numero);
        QFETCH(QString, name);
        DataTable t(Conn, "NonConformite");
        t.addLookup("NC_SAISI_PAR_LK", "NC_SAISI_PAR", Conn, "Utilisateur", "UT_COMPTEUR",
                    "UT_NOM");
        QVERIFY(t.open());
        QVERIFY(t.locate("NC_NUMERO", numero));
        QCOMPARE(t.text("NC_SAISI_PAR_LK"), name);
        // The look-up is a column of the model like the stored ones. The name is read a second
        // time through data, the way a view gets it, and both ways must agree.
        const int col = t.columnOfField("NC_SAISI_PAR_LK");
        QCOMPARE(t.data(t.index(t.currentRow(), col)).toString(), name);
    }

    void lookupFollowsAnEditedKey()
    {
        DataTable t(Conn, "NonConformite");
        t.addLookup("NC_SAISI_PAR_LK", "NC_SAISI_PAR", Conn, "Utilisateur", "UT_COMPTEUR",
                    "UT_NOM");
        QVERIFY(t.open());
        QSignalSpy spy(&t, &DataTable::valueChanged);
        // The look-up is resolved from the buffered key, before any post. Its own field name must
        // also be signalled through valueChanged, otherwise a widget bound to the look-up would
        // keep the old name.
        t.setValue("NC_SAISI_PAR", 1);
        QCOMPARE(t.text("NC_SAISI_PAR_LK"), QStringLiteral("Pharmacien"));
        QVERIFY(spy.contains(QVariantList {QStringLiteral("NC_SAISI_PAR_LK")}));
    }

    void nullsAndEmptyNumbers()
    {
        DataTable t(Conn, "Calcul");
        QVERIFY(t.open());
        QVERIFY(t.isNull("CA_FT_SURFACE"));
        QCOMPARE(t.number("CA_FT_SURFACE"), 0.0);
        // An empty text in a number column is stored as NULL. Neither calculation was given a
        // surface, so both rows are still NULL after the post; storing 0 or an empty text would
        // leave only one.
        t.setValue("CA_FT_SURFACE", QString());
        QVERIFY(t.post());
        QCOMPARE(count("SELECT count(*) FROM Calcul WHERE CA_FT_SURFACE IS NULL"), 2);
        // A decimal comma is accepted in typed text: "12,5" reads back as the number 12.5.
        t.setValue("CA_FT_SURFACE", "12,5");
        QVERIFY(t.post());
        QCOMPARE(t.number("CA_FT_SURFACE"), 12.5);
    }

    void gridEditsGoThroughTheBuffer()
    {
        DataTable t(Conn, "Calcul");
        QVERIFY(t.open());
        const int col = t.columnOfField("CA_TITRE");
        // Writing to a cell of another row first moves the cursor to that row, then edits through
        // the same buffer as setValue. The value reaches the database when the cursor leaves the
        // row.
        QVERIFY(t.setData(t.index(1, col), QStringLiteral("Par la grille")));
        QCOMPARE(t.currentRow(), 1);
        QCOMPARE(t.state(), DataTable::Edit);
        QVERIFY(t.setCurrentRow(0));
        QCOMPARE(count("SELECT count(*) FROM Calcul WHERE CA_TITRE='Par la grille'"), 1);
        // The key column is never editable.
        QVERIFY(!t.setData(t.index(0, t.columnOfField("CA_COMPTEUR")), 77));
    }

    void largeTableLoadsLazily()
    {
        QSqlDatabase db = QSqlDatabase::database(Conn);
        // A single transaction for all the insertions keeps the set-up quick. Without it SQLite
        // would commit 100000 times.
        db.transaction();
        QSqlQuery q(db);
        q.prepare("INSERT INTO NonConformite (NC_NUMERO, NC_ORDONNANCIER) VALUES (?, ?)");
        for (int i = 0; i < 100000; ++i) {
            q.addBindValue(i + 10);
            // The number is padded to six digits, so text order and number order agree and a
            // prefix covers one contiguous block of rows.
            q.addBindValue(QStringLiteral("ORD-%1").arg(i, 6, 10, QLatin1Char('0')));
            q.exec();
        }
        db.commit();
        DataTable t(Conn, "NonConformite");
        t.setOrderBy("NC_NUMERO");
        QVERIFY(t.open());
        QCOMPARE(t.recordCount(), 100004);
        // Numbers 1, 2, 3, 5, then 10, 11, ...: row r >= 4 holds r + 6.
        QCOMPARE(t.valueAt(99999, "NC_NUMERO").toLongLong(), 100005);
        // The prefix matches ORD-099900 to ORD-099999. The first of them has number 99910 and so
        // stands at row 99904, which means that locate must find a row far from the start of the
        // table.
        QVERIFY(t.locate("NC_ORDONNANCIER", "ord-0999",
                         DataTable::Partial | DataTable::CaseInsensitive));
        QCOMPARE(t.text("NC_ORDONNANCIER"), QStringLiteral("ORD-099900"));
    }

    // Opening reads the columns only; the rows are read at their first use,
    // as they are then, and a detail reads those of its master's row.
    void rowsReadAtFirstUse()
    {
        DataTable master(Conn, "Calcul");
        DataTable detail(Conn, "Materiel");
        detail.setMaster(&master, "MA_CALCUL");
        QVERIFY(master.open());
        QVERIFY(detail.open());
        // The row is inserted after the detail was opened and before anything asked for its rows.
        // Counting 4 instead of 3 shows that they had not been read yet.
        exec("INSERT INTO Materiel (MA_CALCUL, MA_TYPE, MA_NOM) VALUES (1,'A','Automate 2')");
        QCOMPARE(detail.recordCount(), 4);
        QCOMPARE(master.currentRow(), 0);
        QCOMPARE(detail.currentRow(), 0);
        QVERIFY(master.next());
        QCOMPARE(detail.recordCount(), 1);
        QCOMPARE(detail.text("MA_NOM"), QStringLiteral("Hotte 1"));
    }

    // What follows the cursor when the table opens is told at once, with
    // the first row current (a bound field shows it without a move).
    void openTellsThoseWhoFollowTheCursor_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("row");
        QTest::newRow("rows") << QStringLiteral("Calcul") << 0;
        QTest::newRow("no row") << QStringLiteral("Empty") << -1;
    }
    void openTellsThoseWhoFollowTheCursor()
    {
        QFETCH(QString, table);
        QFETCH(int, row);
        // The table is created for both data rows. This does not collide, because init starts a
        // new file before each of them.
        exec("CREATE TABLE Empty (EM_COMPTEUR INTEGER PRIMARY KEY, EM_NOM TEXT)");
        DataTable t(Conn, table);
        // The spy must exist before open, since the signal under test is sent during that call.
        // Exactly one is expected: row 0 when there are rows, -1 when there are none.
        QSignalSpy moved(&t, &DataTable::currentRowChanged);
        QVERIFY(t.open());
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.first().first().toInt(), row);
    }

    // A view reads only the columns it shows; what it shows is what the
    // row holds, after a write and for a column it starts showing later.
    void viewShowsWhatTheRowsHold()
    {
        DataTable t(Conn, "NonConformite");
        t.setOrderBy("NC_NUMERO");
        t.addLookup("NC_SAISI_PAR_LK", "NC_SAISI_PAR", Conn, "Utilisateur", "UT_COMPTEUR",
                    "UT_NOM");
        QAbstractItemModelTester tester(&t, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(t.open());
        const int numero = t.columnOfField("NC_NUMERO");
        const int par = t.columnOfField("NC_SAISI_PAR_LK");
        const int date = t.columnOfField("NC_DATE");
        // Reads a cell in the display role, as a view does. Dates therefore come as day/month/year
        // text, whereas the edit role gives the raw value compared further down.
        auto shown = [&t](int row, int column) {
            return t.data(t.index(row, column)).toString();
        };
        // In number order, rows 0 to 3 hold numbers 1, 2, 3 and 5, so row 3 is the one with user
        // 99 and row 2 the one entered by user 2.
        QCOMPARE(shown(0, numero), QStringLiteral("1"));
        QCOMPARE(shown(3, par), QString()); // unknown user
        QCOMPARE(shown(2, par), QStringLiteral("Préparateur"));
        // A column asked for later reads its values too.
        QCOMPARE(shown(1, date), QStringLiteral("05/03/2026"));
        // Values read for the view and those read through the cursor agree.
        for (int row = 0; row < t.recordCount(); ++row)
            QCOMPARE(t.data(t.index(row, numero), Qt::EditRole), t.valueAt(row, "NC_NUMERO"));
        // A write shows at once, in the written column and its look-up.
        QVERIFY(t.setCurrentRow(1));
        // Row 1 is number 2, whose user was 0, so its look-up was empty until now. The name must
        // appear without the table being reopened.
        t.setValue("NC_SAISI_PAR", 1);
        t.setValue("NC_DATE", QDate(2026, 4, 1));
        QVERIFY(t.post());
        QCOMPARE(shown(1, par), QStringLiteral("Pharmacien"));
        QCOMPARE(shown(1, date), QStringLiteral("01/04/2026"));
        // The view's header and columns do not move with the reads.
        QCOMPARE(t.columnCount(), 7);
        QCOMPARE(t.fieldOfColumn(par), QStringLiteral("NC_SAISI_PAR_LK"));
        QCOMPARE(t.fieldOfColumn(7), QString());
    }

private:
    // Holds the database file, which init replaces for each test. The directory is deleted
    // together with the test object.
    QTemporaryDir m_dir;
};

// A core application is enough, since the model is tested without any widget. The moc file is
// included below because the class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TestDataTable)
#include "tst_datatable.moc"
