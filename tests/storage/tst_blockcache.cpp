// The block cache of a table object, alone: which rows a read asks for (the
// block around the row, within the set), what is answered without a read,
// and what is read again after a write (forget) or a reload (clear).
#include "storage/BlockCache.h"

#include <QTest>

using namespace olmu;

namespace {

constexpr int Columns = 4;

// A table of `rows` rows keyed 10, 20, 30…; column c of key k holds k * 100 + c
// (plus `version` after a write). Records every read.
struct FakeTable
{
    QVector<qint64> keys;
    QHash<qint64, int> version;
    struct Read
    {
        QVariantList keys;
        QVector<int> columns;
    };
    QVector<Read> reads;

    explicit FakeTable(int rows)
    {
        for (int i = 0; i < rows; ++i)
            keys.append(10 * (i + 1));
    }

    BlockCache cache()
    {
        return BlockCache([this](const QVariantList &wanted, const QVector<int> &columns) {
            reads.append({wanted, columns});
            QVector<BlockCache::Row> rows;
            for (const QVariant &k : wanted) {
                const qint64 key = k.toLongLong();
                if (!keys.contains(key))
                    continue;
                BlockCache::Row row(Columns);
                for (int c : columns)
                    row[c] = c == 0 ? key : key * 100 + c + version.value(key);
                rows.append(row);
            }
            return rows;
        });
    }

    QVariantList keysOfRows(int from, int to) const
    {
        QVariantList list;
        for (int r = from; r <= to; ++r)
            list.append(keys.at(r));
        return list;
    }
};

QVector<int> allColumns()
{
    QVector<int> all;
    for (int c = 0; c < Columns; ++c)
        all.append(c);
    return all;
}

} // namespace

class TestBlockCache : public QObject
{
    Q_OBJECT
private slots:
    // A miss reads the block around the row, cut at the ends of the set.
    void blockBoundaries_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("first row") << 1000 << 0 << 0 << BlockCache::BlockAfter;
        QTest::newRow("middle") << 1000 << 500 << 500 - BlockCache::BlockBefore
                                << 500 + BlockCache::BlockAfter;
        QTest::newRow("just inside the start") << 1000 << BlockCache::BlockBefore << 0
                                               << BlockCache::BlockBefore + BlockCache::BlockAfter;
        QTest::newRow("last row") << 1000 << 999 << 999 - BlockCache::BlockBefore << 999;
        QTest::newRow("table shorter than a block") << 10 << 5 << 0 << 9;
        QTest::newRow("one row") << 1 << 0 << 0 << 0;
    }
    void blockBoundaries()
    {
        QFETCH(int, rows);
        QFETCH(int, asked);
        QFETCH(int, from);
        QFETCH(int, to);
        FakeTable table(rows);
        BlockCache cache = table.cache();
        cache.setColumnCount(Columns);
        const BlockCache::Row *row = cache.row(table.keys, asked);
        QVERIFY(row);
        QCOMPARE(row->value(0).toLongLong(), table.keys.at(asked));
        QCOMPARE(row->value(2).toLongLong(), table.keys.at(asked) * 100 + 2);
        QCOMPARE(table.reads.size(), 1);
        QCOMPARE(table.reads.first().keys, table.keysOfRows(from, to));
        QCOMPARE(table.reads.first().columns, allColumns());
        // Every row of the block is now answered without a read.
        for (int r = from; r <= to; ++r)
            QVERIFY(cache.row(table.keys, r));
        QCOMPARE(table.reads.size(), 1);
    }

    // Past the block: the next block reads only the rows not held.
    void missReadsOnlyWhatIsNotHeld()
    {
        FakeTable table(1000);
        BlockCache cache = table.cache();
        cache.setColumnCount(Columns);
        QVERIFY(cache.row(table.keys, 0));
        const int next = BlockCache::BlockAfter + 1;
        QVERIFY(cache.row(table.keys, next));
        QCOMPARE(table.reads.size(), 2);
        QCOMPARE(table.reads.at(1).keys, table.keysOfRows(next, next + BlockCache::BlockAfter));
        // Back to the start: held.
        QVERIFY(cache.row(table.keys, 3));
        QCOMPARE(table.reads.size(), 2);
    }

    // A write forgets its row, a reload everything: the next read gives the
    // value written.
    void invalidation_data()
    {
        QTest::addColumn<bool>("reload");
        QTest::addColumn<int>("readAgain"); // rows read by the next ask
        QTest::newRow("after a write") << false << 1;
        QTest::newRow("after a reload") << true << 3 + BlockCache::BlockAfter + 1;
    }
    void invalidation()
    {
        QFETCH(bool, reload);
        QFETCH(int, readAgain);
        FakeTable table(1000);
        BlockCache cache = table.cache();
        cache.setColumnCount(Columns);
        const qint64 key = table.keys.at(3);
        QCOMPARE(cache.row(table.keys, 3)->value(1).toLongLong(), key * 100 + 1);
        table.version.insert(key, 7); // written behind the cache
        QCOMPARE(cache.row(table.keys, 3)->value(1).toLongLong(), key * 100 + 1);
        QVERIFY(cache.holds(key));
        if (reload)
            cache.clear();
        else
            cache.forget(key);
        QVERIFY(!cache.holds(key));
        QCOMPARE(cache.row(table.keys, 3)->value(1).toLongLong(), key * 100 + 1 + 7);
        QCOMPARE(table.reads.size(), 2);
        QCOMPARE(table.reads.last().keys.size(), readAgain);
    }

    // Views' rows read only the columns views asked for; a column asked for
    // later reads the rows again; a full row answers a view.
    void shownRows()
    {
        FakeTable table(50);
        BlockCache cache = table.cache();
        cache.setColumnCount(Columns);
        const BlockCache::Row *row = cache.shownRow(table.keys, 0, 2);
        QVERIFY(row);
        QCOMPARE(row->value(2).toLongLong(), 10 * 100 + 2);
        QVERIFY(row->value(1).isNull()); // not asked for: not read
        QCOMPARE(table.reads.size(), 1);
        QCOMPARE(table.reads.last().columns, (QVector<int> {0, 2}));
        QCOMPARE(table.reads.last().keys, table.keysOfRows(0, 49));

        QVERIFY(cache.shownRow(table.keys, 20, 2));
        QCOMPARE(table.reads.size(), 1);

        row = cache.shownRow(table.keys, 20, 3);
        QCOMPARE(table.reads.size(), 2);
        QCOMPARE(table.reads.last().columns, (QVector<int> {0, 2, 3}));
        QCOMPARE(row->value(3).toLongLong(), table.keys.at(20) * 100 + 3);

        // A full row read for the cursor is enough for a view.
        FakeTable other(50);
        BlockCache full = other.cache();
        full.setColumnCount(Columns);
        QVERIFY(full.row(other.keys, 0));
        row = full.shownRow(other.keys, 10, 1);
        QCOMPARE(other.reads.size(), 1);
        QCOMPARE(row->value(1).toLongLong(), other.keys.at(10) * 100 + 1);
    }

    // The row being inserted (key -1) and a row outside the set are never read.
    void pendingAndOutsideRows()
    {
        FakeTable table(5);
        table.keys.append(-1);
        BlockCache cache = table.cache();
        cache.setColumnCount(Columns);
        QVERIFY(!cache.row(table.keys, 5));
        QCOMPARE(table.reads.size(), 1);
        QVERIFY(!table.reads.first().keys.contains(-1));
        QVERIFY(!cache.row(table.keys, 6));
        QVERIFY(!cache.row(table.keys, -1));
        QVERIFY(!cache.shownRow(table.keys, 6, 1));
        QCOMPARE(table.reads.size(), 1);
    }

    // Past the limit, the rows held are dropped before the next read.
    void limit()
    {
        FakeTable table(BlockCache::CacheLimit + 1000);
        BlockCache cache = table.cache();
        cache.setColumnCount(Columns);
        int row = 0;
        while (row <= BlockCache::CacheLimit) { // a little more than the limit held
            QVERIFY(cache.row(table.keys, row));
            row += BlockCache::BlockAfter + 1;
        }
        QVERIFY(cache.holds(table.keys.first()));
        QVERIFY(cache.row(table.keys, int(table.keys.size()) - 1));
        QVERIFY(!cache.holds(table.keys.first()));
    }
};

QTEST_GUILESS_MAIN(TestBlockCache)
#include "tst_blockcache.moc"
