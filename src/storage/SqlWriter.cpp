/*
 * Builds parameterised UPDATE, INSERT, DELETE and SELECT texts for one table, each with its values
 * listed in the order of its placeholders. Names pass through a replaceable quoting function, and
 * a column is given by its index in the list kept by the constructor. The builders only return a
 * statement; exec then prepares it, binds the values by position and runs it.
 */
#include "storage/SqlWriter.h"

#include <QSqlQuery>

namespace olmu {

namespace {

QString marks(qsizetype count)
{
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QLatin1Char(','));
}

} // namespace

// An empty std::function throws when called, so a missing one is replaced by the standard quoting
// here.
SqlWriter::SqlWriter(const QString &table, const QStringList &columns, Quote quote)
    : m_table(table)
    , m_columns(columns)
    , m_quote(quote ? std::move(quote) : Quote(&SqlWriter::quoted))
{ }

QString SqlWriter::quoted(const QString &identifier)
{
    QString s = identifier;
    // The name a"b becomes "a""b", so an inner quote cannot end the identifier.
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

SqlStatement SqlWriter::update(qint64 key, const QVector<Column> &values) const
{
    SqlStatement statement;
    if (values.isEmpty() || m_columns.isEmpty())
        return statement;
    QStringList sets;
    for (const Column &c : values) {
        sets.append(m_quote(m_columns.at(c.index)) + QStringLiteral("=?"));
        statement.values.append(c.value);
    }
    statement.sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                        .arg(m_quote(m_table), sets.join(QLatin1Char(',')),
                             m_quote(m_columns.first()));
    // Appended last because the WHERE placeholder is last: columns ID, A, B with B set to x for
    // key 7 give SET "B"=? WHERE "ID"=? and the values x, 7.
    statement.values.append(key);
    return statement;
}

SqlStatement SqlWriter::insert(const QVector<Column> &values) const
{
    SqlStatement statement;
    if (values.isEmpty()) {
        statement.sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_quote(m_table));
        return statement;
    }
    QStringList names;
    for (const Column &c : values) {
        names.append(m_quote(m_columns.at(c.index)));
        statement.values.append(c.value);
    }
    statement.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(m_quote(m_table), names.join(QLatin1Char(',')), marks(names.size()));
    return statement;
}

SqlStatement SqlWriter::remove(qint64 key) const
{
    return {QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(m_quote(m_table), m_quote(m_columns.value(0))),
            {key}};
}

SqlStatement SqlWriter::select(const QVector<int> &columns, const QVariantList &keys) const
{
    QStringList names;
    for (int i : columns)
        names.append(m_quote(m_columns.at(i)));
    // One placeholder per key: three keys give IN (?,?,?), so the engine's limit on parameters
    // also limits the list.
    return {QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                .arg(names.join(QLatin1Char(',')), m_quote(m_table), m_quote(m_columns.value(0)),
                     marks(keys.size())),
            keys};
}

bool SqlWriter::exec(QSqlQuery &query, const SqlStatement &statement)
{
    if (!query.prepare(statement.sql))
        return false; // lastError() keeps the engine's reason (exec would clear it)
    for (const QVariant &v : statement.values)
        query.addBindValue(v);
    return query.exec();
}

} // namespace olmu
