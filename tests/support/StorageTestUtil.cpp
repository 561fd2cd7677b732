/*
 * Reads SQLite files for the tests and turns their layout and rows into lists of strings that can
 * be compared. Connection gives a file its own named Qt connection; the catalogue queries run
 * through it, layoutOf() joins their results and contentOf() adds the rows. damagePage() uses the
 * catalogue the other way round, to find the page it then overwrites in the file itself.
 */
#include "support/StorageTestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>
#include <algorithm>

namespace olmu::test {

// The random name keeps connections apart in Qt's process-wide list, so several can be open on one
// file. A failed open gives a warning and leaves the object usable: isOpen() tells.
Connection::Connection(const QString &path, bool readOnly)
    : m_name(QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    if (readOnly)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        qWarning("cannot open %s: %s", qPrintable(path), qPrintable(db.lastError().text()));
}

Connection::~Connection()
{
    // Copies obtained from db() must be gone by now, as removeDatabase() invalidates the
    // connection behind them.
    close();
    QSqlDatabase::removeDatabase(m_name);
}

void Connection::close()
{
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::database(m_name, false).close();
}

QVariant Connection::scalar(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q(db());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return {};
    }
    // No row and a failed query both give an invalid QVariant; the failure has also printed a
    // warning.
    return q.next() ? q.value(0) : QVariant();
}

QStringList Connection::rows(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q(db());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    QStringList out;
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return out;
    }
    while (q.next()) {
        QStringList cells;
        // A null cell is written NULL to tell it from an empty string.
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        out << cells.join(QStringLiteral(" | "));
    }
    return out;
}

QStringList tableNames(QSqlDatabase db)
{
    QStringList names;
    QSqlQuery q(db);
    // An underscore matches one character of any kind in LIKE, hence the escape: sqlite_sequence
    // is left out, a table named sqliteX would stay.
    q.exec(QStringLiteral("select name from sqlite_master where type = 'table' "
                          "and name not like 'sqlite\\_%' escape '\\' order by name"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList columnsOf(QSqlDatabase db, const QString &table)
{
    QStringList columns;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select name, type, \"notnull\", dflt_value, pk "
                             "from pragma_table_info(?) order by cid"));
    q.addBindValue(table);
    q.exec();
    while (q.next()) {
        QString c = q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        if (q.value(2).toInt())
            c += QStringLiteral(" notnull");
        if (!q.value(3).isNull())
            c += QStringLiteral(" default ") + q.value(3).toString();
        if (q.value(4).toInt())
            c += QStringLiteral(" pk");
        columns << c;
    }
    return columns;
}

QStringList indexesOf(QSqlDatabase db)
{
    QStringList indexes;
    QSqlQuery q(db);
    // Declared indexes only (not the engine's automatic ones).
    q.exec(QStringLiteral("select name, tbl_name from sqlite_master "
                          "where type = 'index' and sql is not null order by name"));
    while (q.next()) {
        const QString name = q.value(0).toString();
        QSqlQuery info(db);
        info.prepare(QStringLiteral("select name from pragma_index_info(?) order by seqno"));
        info.addBindValue(name);
        info.exec();
        QStringList cols;
        while (info.next())
            cols << info.value(0).toString();
        // The unique flag is listed under the table and not under the index, hence the lookup by
        // both names.
        QSqlQuery uq(db);
        uq.prepare(QStringLiteral("select \"unique\" from pragma_index_list(?) where name = ?"));
        uq.addBindValue(q.value(1).toString());
        uq.addBindValue(name);
        uq.exec();
        const bool unique = uq.next() && uq.value(0).toInt();
        indexes << name + (unique ? QStringLiteral(" unique") : QString()) + QStringLiteral(" (")
                + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return indexes;
}

QStringList layoutOf(QSqlDatabase db)
{
    QStringList layout;
    for (const QString &table : tableNames(db)) {
        layout << table;
        for (const QString &c : columnsOf(db, table))
            layout << QStringLiteral("  ") + c;
    }
    layout << indexesOf(db);
    return layout;
}

QStringList backupsOf(const QString &dir, const QString &fileName)
{
    const QString base = QFileInfo(fileName).completeBaseName();
    return QDir(QDir(dir).filePath(QStringLiteral("Sauvegardes")))
        .entryList({base + QStringLiteral("-maj-*")}, QDir::Files, QDir::Name);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool damagePage(const QString &path, const QString &name)
{
    qint64 page = 0, pageSize = 0;
    {
        // The block closes SQLite's connection before the file is opened for direct writing.
        Connection c(path, true);
        page = c.scalar(QStringLiteral("select rootpage from sqlite_master where name = ?"), {name})
                   .toLongLong();
        pageSize = c.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    }
    QFile f(path);
    // SQLite counts pages from 1: root page 5 with pages of 4096 bytes starts at byte 16384. Page
    // 1 holds the file header and the catalogue, so it is refused, as is the 0 that an unknown
    // name gives.
    if (page <= 1 || pageSize <= 0 || !f.open(QIODevice::ReadWrite) || !f.seek((page - 1) * pageSize))
        return false;
    return f.write(QByteArray(int(pageSize), '\xa5')) == pageSize;
}

QStringList contentOf(const QString &path)
{
    Connection c(path, true);
    QStringList content = layoutOf(c.db());
    for (const QString &table : tableNames(c.db())) {
        content << QStringLiteral("[%1]").arg(table);
        // Without an order clause SQL promises no row order, and two lists could not be compared.
        content << c.rows(QStringLiteral("select * from \"%1\" order by 1").arg(table));
    }
    return content;
}

} // namespace olmu::test
