/*
 * Serves table rows by position and reads a window of neighbours through the owner's reader on a
 * miss. Both lookups turn the position into a key, search the hashes and, failing that, let
 * fetchBlock fill them before searching again. m_asked grows as views want more columns, and its
 * length tells whether a view row was read wide enough.
 */
#include "storage/BlockCache.h"

#include <utility>

namespace olmu {

BlockCache::BlockCache(Reader reader)
    : m_reader(std::move(reader))
{ }

void BlockCache::fetchBlock(const QVector<qint64> &keys, int row, bool shownOnly)
{
    if (m_full.size() > CacheLimit)
        m_full.clear();
    if (m_shown.size() > CacheLimit)
        m_shown.clear();
    // Row 100 of 1000 keys gives the window 68 to 324; row 10 gives 0 to 234.
    const int from = qMax(0, row - BlockBefore);
    const int to = qMin(int(keys.size()) - 1, row + BlockAfter);
    QVariantList wanted;
    for (int r = from; r <= to; ++r) {
        const qint64 k = keys.at(r);
        if (k < 0 || m_full.contains(k))
            continue;
        if (shownOnly) {
            auto it = m_shown.constFind(k);
            // A row read while two columns were asked for is too narrow once a third joins
            // m_asked; it is read again and the insert below replaces it.
            if (it != m_shown.constEnd() && it->read == m_asked.size())
                continue;
        }
        wanted.append(k);
    }
    if (wanted.isEmpty())
        return;
    // A block read for a view converts only the columns views ask for.
    QVector<int> read;
    if (shownOnly) {
        read = m_asked;
    } else {
        for (int i = 0; i < m_columnCount; ++i)
            read.append(i);
    }
    const QVector<Row> rows = m_reader(wanted, read);
    for (const Row &values : rows) {
        const qint64 key = values.value(0).toLongLong();
        if (shownOnly)
            m_shown.insert(key, ShownRow {values, int(read.size())});
        else
            m_full.insert(key, values);
    }
}

const BlockCache::Row *BlockCache::shownRow(const QVector<qint64> &keys, int row, int column)
{
    if (row < 0 || row >= keys.size())
        return nullptr;
    const qint64 key = keys.at(row);
    auto full = m_full.constFind(key);
    if (full != m_full.constEnd())
        return &full.value();
    if (m_asked.isEmpty())
        m_asked.append(0); // the key, to file the rows read
    if (column > 0 && !m_asked.contains(column))
        m_asked.append(column);
    auto it = m_shown.constFind(key);
    if (it == m_shown.constEnd() || it->read < m_asked.size()) {
        fetchBlock(keys, row, true);
        it = m_shown.constFind(key);
        if (it == m_shown.constEnd())
            return nullptr;
    }
    // The pointer goes into the hash, so it holds only until the next fetch, forget or clear.
    return &it->values;
}

const BlockCache::Row *BlockCache::row(const QVector<qint64> &keys, int row)
{
    if (row < 0 || row >= keys.size())
        return nullptr;
    const qint64 key = keys.at(row);
    auto it = m_full.constFind(key);
    if (it == m_full.constEnd()) {
        fetchBlock(keys, row, false);
        it = m_full.constFind(key);
        if (it == m_full.constEnd())
            return nullptr;
    }
    return &it.value();
}

void BlockCache::forget(qint64 key)
{
    m_full.remove(key);
    m_shown.remove(key);
}

void BlockCache::clear()
{
    m_full.clear();
    m_shown.clear();
}

} // namespace olmu
