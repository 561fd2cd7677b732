// Helpers of the storage tests: direct connections on a database file and a
// readable dump of a file's layout.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace olmu::test {

// A connection of its own on `path`, closed and removed on destruction.
class Connection
{
public:
    explicit Connection(const QString &path, bool readOnly = false);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool isOpen() const { return db().isOpen(); }
    void close();

    // First column of the first row of `sql` (values bound in order).
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;
    // Every row of `sql`, each as its values joined with " | ".
    QStringList rows(const QString &sql, const QVariantList &values = {}) const;

private:
    QString m_name;
};

// Tables of the file, sorted, without the engine's own.
QStringList tableNames(QSqlDatabase db);
// "NAME TYPE [notnull] [default X] [pk]" for each column, in table order.
QStringList columnsOf(QSqlDatabase db, const QString &table);
// "NAME [unique] (COL, COL)" for each index the file declares, sorted.
QStringList indexesOf(QSqlDatabase db);
// Tables with their columns, then the indexes: the whole layout of a file.
QStringList layoutOf(QSqlDatabase db);

// Copies taken before an upgrade of `fileName` ("Datas.ABS"), in the backup
// folder of `dir` ("Sauvegardes/Datas-maj-*").
QStringList backupsOf(const QString &dir, const QString &fileName);

QByteArray fileBytes(const QString &path);
// Overwrites the first page of the table or index `name` of the file with
// garbage: the catalogue still reads, that b-tree does not.
bool damagePage(const QString &path, const QString &name);
// The layout of a file followed by every row of every table: two files with
// the same content give the same list, whatever their pages.
QStringList contentOf(const QString &path);

} // namespace olmu::test
