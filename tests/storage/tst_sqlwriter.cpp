// The statements that write a table's rows: built from the column list,
// names quoted, every value bound (never in the text), and what they do on a
// real table.
#include "storage/SqlWriter.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace olmu;

// Lets a whole statement travel through a test table as a QVariant: addColumn and QFETCH need the
// type declared. The macro has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(olmu::SqlStatement)

namespace {

// The first column is the key used in every WHERE. The numbers in the tests are positions in this
// list: 1 is NOM, 2 is DOSE.
const QStringList Columns {QStringLiteral("ID"), QStringLiteral("NOM"), QStringLiteral("DOSE")};

} // namespace

// The first test compares the text and the bound values without any database; the second runs the
// same kinds of statement on SQLite to show that the engine accepts them.
class TestSqlWriter : public QObject
{
    Q_OBJECT
private slots:
    void statements_data()
    {
        QTest::addColumn<SqlStatement>("statement");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        const SqlWriter w(QStringLiteral("Produit"), Columns);
        const QVector<SqlWriter::Column> two {{1, QStringLiteral("x")}, {2, 2.5}};
        // Values follow the order of the question marks, so the key, which stands in the WHERE, is
        // bound last.
        QTest::newRow("update") << w.update(7, two)
                                << QStringLiteral(R"(UPDATE "Produit" SET "NOM"=?,"DOSE"=? WHERE "ID"=?)")
                                << QVariantList {QStringLiteral("x"), 2.5, qint64(7)};
        // With no column to set there is no valid UPDATE, so the statement is empty. An insert of
        // nothing differs: it still creates a row, made of default values.
        QTest::newRow("update of nothing") << w.update(7, {}) << QString() << QVariantList();
        QTest::newRow("insert") << w.insert(two)
                                << QStringLiteral(R"(INSERT INTO "Produit" ("NOM","DOSE") VALUES (?,?))")
                                << QVariantList {QStringLiteral("x"), 2.5};
        QTest::newRow("insert of nothing")
            << w.insert({}) << QStringLiteral(R"(INSERT INTO "Produit" DEFAULT VALUES)")
            << QVariantList();
        QTest::newRow("delete") << w.remove(7)
                                << QStringLiteral(R"(DELETE FROM "Produit" WHERE "ID"=?)")
                                << QVariantList {qint64(7)};
        // One question mark per key: three keys give (?,?,?).
        QTest::newRow("select") << w.select({0, 2}, {qint64(1), qint64(2), qint64(3)})
                                << QStringLiteral(R"(SELECT "ID","DOSE" FROM "Produit" WHERE "ID" IN (?,?,?))")
                                << QVariantList {qint64(1), qint64(2), qint64(3)};
        // A double quote inside a name is doubled, so a"b becomes "a""b" and cannot end the name
        // early.
        const SqlWriter odd(QStringLiteral("a\"b"), {QStringLiteral("k"), QStringLiteral("c\"d")});
        QTest::newRow("quote in a name")
            << odd.update(1, {{1, 0}}) << QStringLiteral(R"(UPDATE "a""b" SET "c""d"=? WHERE "k"=?)")
            << QVariantList {0, qint64(1)};
    }
    void statements()
    {
        QFETCH(SqlStatement, statement);
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QCOMPARE(statement.sql, sql);
        QCOMPARE(statement.isEmpty(), sql.isEmpty());
        QCOMPARE(statement.values, values);
    }

    // Text that looks like SQL is stored as typed, and the table stays.
    void valuesAreBoundOnARealTable()
    {
        // A database in memory lasts only as long as its connection, so nothing has to be deleted
        // afterwards.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("w"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TABLE Produit (ID INTEGER PRIMARY KEY AUTOINCREMENT, NOM TEXT, DOSE FLOAT)")));
        const SqlWriter w(QStringLiteral("Produit"), Columns);
        const QString hostile = QStringLiteral("x'); DROP TABLE Produit; --");
        QVERIFY(SqlWriter::exec(q, w.insert({{1, hostile}, {2, 1.5}})));
        // The insert left ID out. The engine chose it, and the later statements need it to reach
        // the row.
        const qint64 key = q.lastInsertId().toLongLong();
        // Only DOSE is updated, so the text read back below is still the one from the insert.
        QVERIFY(SqlWriter::exec(q, w.update(key, {{2, 3.25}})));
        QVERIFY(SqlWriter::exec(q, w.select({1, 2}, {key})));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), hostile);
        QCOMPARE(q.value(1).toDouble(), 3.25);
        QVERIFY(SqlWriter::exec(q, w.remove(key)));
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM Produit")) && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // A failed statement reports the engine's reason.
        const SqlWriter missing(QStringLiteral("Absente"), Columns);
        // The table does not exist, so the call returns false and the query keeps the error, where
        // the caller can read it.
        QVERIFY(!SqlWriter::exec(q, missing.remove(1)));
        QVERIFY(q.lastError().text().contains(QStringLiteral("Absente")));
    }
};

QTEST_GUILESS_MAIN(TestSqlWriter)
#include "tst_sqlwriter.moc"
