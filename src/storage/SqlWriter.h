// The statements that write one table's rows, built from its column list.
//
// Names are quoted as identifiers; every value is a bound parameter, never
// part of the text. The key is the first column: it is never written, only
// used to find the row.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class QSqlQuery;

namespace olmu {

// A statement and its values, bound in order to its "?" placeholders.
struct SqlStatement
{
    QString sql;
    QVariantList values;
    bool isEmpty() const { return sql.isEmpty(); }
};

class SqlWriter
{
public:
    // One column to write: its index in the column list and its value as
    // stored.
    struct Column
    {
        int index = 0;
        QVariant value;
    };

    // How a name is written as an identifier: `quoted` unless the engine
    // stores names otherwise.
    using Quote = std::function<QString(const QString &)>;

    SqlWriter(const QString &table, const QStringList &columns, Quote quote = {});

    // UPDATE of the row `key`; empty when there is no column to write.
    SqlStatement update(qint64 key, const QVector<Column> &values) const;
    // INSERT of a row ("DEFAULT VALUES" when there is no column to write).
    SqlStatement insert(const QVector<Column> &values) const;
    // DELETE of the row `key`.
    SqlStatement remove(qint64 key) const;
    // SELECT of the columns `columns` (indexes) of the rows whose key is one
    // of `keys`.
    SqlStatement select(const QVector<int> &columns, const QVariantList &keys) const;

    // "name" as an SQL identifier (inner quotes doubled).
    static QString quoted(const QString &identifier);
    // Prepares `statement` on `query`, binds its values and runs it.
    static bool exec(QSqlQuery &query, const SqlStatement &statement);

private:
    QString m_table;
    QStringList m_columns;
    Quote m_quote;
};

} // namespace olmu
