// The rows of a table object read by blocks around the row asked for.
//
// A row is asked for by its place in the row set (the keys, in order). When
// it is not held yet, the rows around it (BlockBefore before, BlockAfter
// after, within the set) that are not held either are read in one go through
// the reader. Two kinds of rows are held: full rows (every column, for the
// cursor and the rules) and shown rows (only the columns views asked for, so
// that a grid's scrolling converts nothing it does not show). A full row
// answers for a shown one. A key below 0 (the row being inserted) is never
// read. Past CacheLimit rows, a kind is dropped whole before the next read.
//
// The cache knows nothing of SQL: the owner gives the reader and forgets the
// rows it writes (forget) or reloads (clear).
#pragma once

#include <QHash>
#include <QVariant>
#include <QVector>

#include <functional>

namespace olmu {

class BlockCache
{
public:
    using Row = QVector<QVariant>;
    // Reads the rows whose key is one of `keys`, only the columns `columns`
    // (indexes in the table's column list; the key is column 0). Each row
    // returned is as wide as the table, its key at 0, the columns not read
    // null. A key not found returns no row.
    using Reader = std::function<QVector<Row>(const QVariantList &keys, const QVector<int> &columns)>;

    static constexpr int BlockBefore = 32;
    static constexpr int BlockAfter = 224;
    static constexpr int CacheLimit = 20000;

    explicit BlockCache(Reader reader);

    // Number of the table's columns (a full row reads them all).
    void setColumnCount(int count) { m_columnCount = count; }
    // The table's columns changed: views ask for theirs again.
    void forgetShownColumns() { m_asked.clear(); }

    // Full row at `row` of `keys`; nullptr when out of the set, not found or
    // the pending row.
    const Row *row(const QVector<qint64> &keys, int row);
    // Row at `row` with at least the column `column` (and every column asked
    // for before) read; a full row when one is held.
    const Row *shownRow(const QVector<qint64> &keys, int row, int column);

    // Drops what is held of one row (written or deleted).
    void forget(qint64 key);
    // Drops every row (the row set was read again).
    void clear();

    bool holds(qint64 key) const { return m_full.contains(key) || m_shown.contains(key); }

private:
    struct ShownRow
    {
        Row values;
        int read = 0; // the first `read` columns of m_asked are filled
    };

    void fetchBlock(const QVector<qint64> &keys, int row, bool shownOnly);

    Reader m_reader;
    int m_columnCount = 0;
    QHash<qint64, Row> m_full;
    QHash<qint64, ShownRow> m_shown; // rows read for views
    QVector<int> m_asked; // columns views asked for, in order
};

} // namespace olmu
