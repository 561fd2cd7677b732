// French order of texts, the same whether a list is ordered by the database
// (a table object ordered on a text column, a query naming the collation) or
// sorted in memory (a coded list, compareFrench).
#include "storage/CodedList.h"
#include "storage/DataTable.h"
#include "storage/FrenchOrder.h"
#include "support/StorageTestUtil.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace olmu;

class TestFrenchOrder : public QObject
{
    Q_OBJECT
private slots:
    void ordersTextsTheFrenchWay_data()
    {
        // No row is typed in its expected order, so a list that merely came back in insertion
        // order would fail.
        QTest::addColumn<QStringList>("stored"); // in the order they were typed
        QTest::addColumn<QStringList>("expected");
        // By character code the capitals would come first, giving AB-2014, AC-1, ab-2015.
        QTest::newRow("case ignored")
            << QStringList {"ab-2015", "AC-1", "AB-2014"}
            << QStringList {"AB-2014", "ab-2015", "AC-1"};
        // É has a higher code than Z, so a plain comparison would put Équipements after Zones.
        QTest::newRow("capital accent among its letter")
            << QStringList {"Fournitures", "Équipements", "Eau", "Zones"}
            << QStringList {"Eau", "Équipements", "Fournitures", "Zones"};
        QTest::newRow("small accents among their letter")
            << QStringList {"électricité", "fioul", "eau", "chauffage"}
            << QStringList {"chauffage", "eau", "électricité", "fioul"};
        // Read character by character, 10 would come before 2; here the digits count as one
        // number, giving 1, 2, 10.
        QTest::newRow("numbers by value")
            << QStringList {"Isolateur n° 10", "Isolateur n° 2", "isolateur n° 1"}
            << QStringList {"isolateur n° 1", "Isolateur n° 2", "Isolateur n° 10"};
        // Œ counts as O then E: after the D of Odeur, before the P of Pansement.
        QTest::newRow("ligature read as its letters")
            << QStringList {"Pansement", "Œdème", "Odeur"}
            << QStringList {"Odeur", "Œdème", "Pansement"};
    }

    void ordersTextsTheFrenchWay()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, expected);

        // Sorts a copy, since stored is still needed below to fill the table in typing order.
        QStringList inMemory = stored;
        std::stable_sort(inMemory.begin(), inMemory.end(), frenchLess);
        QCOMPARE(inMemory, expected);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        test::Connection c(dir.filePath(QStringLiteral("t.db")));
        QVERIFY(c.isOpen());
        QSqlQuery q(c.db());
        QVERIFY(q.exec("CREATE TABLE TypePrevention (TP_COMPTEUR INTEGER PRIMARY KEY "
                       "AUTOINCREMENT, TP_NOM VARCHAR(80))"));
        // The automatic key grows with the typing order, so reading the rows back by key would
        // give stored, not expected.
        for (const QString &name : stored) {
            QVERIFY(q.prepare("INSERT INTO TypePrevention (TP_NOM) VALUES (?)"));
            q.addBindValue(name);
            QVERIFY(q.exec());
        }

        // A table object ordered on the name: the list and grid order.
        DataTable table(c.db().connectionName(), QStringLiteral("TypePrevention"));
        table.setOrderBy(QStringLiteral("TP_NOM"));
        QVERIFY(table.open());
        QStringList shown;
        for (int row = 0; row < table.recordCount(); ++row)
            shown << table.valueAt(row, QStringLiteral("TP_NOM")).toString();
        QCOMPARE(shown, expected);

        // A query of a rule that names the collation.
        QVERIFY(installFrenchCollation(c.db()));
        QStringList selected;
        // SQLite keeps collations per connection, not in the file, so the installation has to come
        // before this query and on the same connection; a connection that lacks the collation
        // rejects a query naming it.
        QVERIFY(q.exec("Select TP_NOM From TypePrevention order by TP_NOM" + frenchOrderBy()));
        while (q.next())
            selected << q.value(0).toString();
        QCOMPARE(selected, expected);

        // A drop-down's list.
        const CodedList list
            = CodedList::fromQuery(c.db(), QStringLiteral("Select TP_COMPTEUR, TP_NOM From TypePrevention"));
        // The query given to the list has no order by clause, so the order seen here is the work
        // of CodedList itself.
        QStringList offered;
        for (const CodedList::Entry &e : list.entries())
            offered << e.name;
        QCOMPARE(offered, expected);
    }

    // Searching the prescription-book numbers jumps to the first one in
    // French order, whatever their case.
    void locateFollowsTheFrenchOrder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        test::Connection c(dir.filePath(QStringLiteral("t.db")));
        QSqlQuery q(c.db());
        QVERIFY(q.exec("CREATE TABLE NonConformite (NC_COMPTEUR INTEGER PRIMARY KEY "
                       "AUTOINCREMENT, NC_ORDONNANCIER VARCHAR(20))"));
        // Sorted, the rows are aB-2014, Ab-2015, AC-1. Two of them begin with ab, and the one
        // inserted first is Ab-2015, so a search in insertion order would stop on the wrong one.
        QVERIFY(q.exec("INSERT INTO NonConformite (NC_ORDONNANCIER) VALUES ('Ab-2015'), "
                       "('AC-1'), ('aB-2014')"));
        DataTable table(c.db().connectionName(), QStringLiteral("NonConformite"));
        table.setOrderBy(QStringLiteral("NC_ORDONNANCIER"));
        QVERIFY(table.open());
        QVERIFY(table.locate(QStringLiteral("NC_ORDONNANCIER"), QStringLiteral("ab"),
                             DataTable::Partial | DataTable::CaseInsensitive));
        QCOMPARE(table.text(QStringLiteral("NC_ORDONNANCIER")), QStringLiteral("aB-2014"));
        QCOMPARE(table.currentRow(), 0);
        // Accented capitals match their small letters.
        QVERIFY(q.exec("INSERT INTO NonConformite (NC_ORDONNANCIER) VALUES ('étude-7')"));
        // The new row came through a separate query while the table was already open; the refresh
        // lets the table take it in before the search.
        table.refresh();
        // SQLite's own case folding covers only ASCII letters, so matching É with é needs a wider
        // comparison; ÉTU stands for the first three letters of étude-7.
        QVERIFY(table.locate(QStringLiteral("NC_ORDONNANCIER"), QStringLiteral("ÉTU"),
                             DataTable::Partial | DataTable::CaseInsensitive));
        QCOMPARE(table.text(QStringLiteral("NC_ORDONNANCIER")), QStringLiteral("étude-7"));
    }
};

QTEST_GUILESS_MAIN(TestFrenchOrder)
#include "tst_frenchorder.moc"
