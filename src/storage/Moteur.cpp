/*
 * Implements the engine interface for SQLite files and picks the engine of a connection from its
 * Qt driver name. The SQLite object holds no state: the connection comes in with the calls that
 * need one, so a single shared instance serves them all.
 */
#include "storage/Moteur.h"

#include "storage/FrenchOrder.h"
#include "storage/SqliteFile.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace olmu {

namespace {

QString quote(const QString &identifier)
{
    // Doubling keeps an inner quote part of the name: a"b becomes "a""b".
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// The embedded files: the engine the program has always used.
class MoteurSqlite final : public Moteur
{
public:
    QString nom() const override { return QStringLiteral("sqlite"); }
    QString identifiant(const QString &nom) const override { return quote(nom); }

    bool colonnes(const QSqlDatabase &db, const QString &table, QList<ColonneDeclaree> *colonnes,
                  QString *error) const override
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quote(table)))) {
            *error = q.lastError().text();
            return false;
        }
        while (q.next())
            colonnes->append({q.value(1).toString(), q.value(2).toString()});
        return true;
    }

    bool tableExiste(const QSqlDatabase &db, const QString &table, bool *existe,
                     QString *error) const override
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select count(*) from sqlite_master where type = 'table' "
                                 "and name = ?"));
        q.addBindValue(table);
        if (!q.exec() || !q.next()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        *existe = q.value(0).toLongLong() > 0;
        return true;
    }

    QString ordreFrancais(const QSqlDatabase &db) const override
    {
        // Installing the callback here makes the collation available before the statement using
        // this suffix is prepared. On failure the suffix is empty, which leaves the ORDER BY
        // valid.
        return installFrenchCollation(db) ? frenchOrderBy() : QString();
    }
    QString sansCasse(const QSqlDatabase &db) const override
    {
        // NOCASE is built into SQLite and folds ASCII letters alone, so under this fallback "É"
        // and "é" stay different.
        return installFrenchCollation(db) ? frenchOrderBy() : QStringLiteral(" COLLATE NOCASE");
    }

    QString suiteInsertion(const QString &) const override { return {}; }
    qint64 cleInseree(QSqlQuery &insertion) const override
    {
        // The driver reports the rowid of the last insert, which is why suiteInsertion() adds
        // nothing.
        return insertion.lastInsertId().toLongLong();
    }

    bool verrouEcriture(const QSqlDatabase &, QString *) const override
    {
        return true; // BEGIN IMMEDIATE took it (storage/Transaction.cpp)
    }

    QString verifie(const QSqlDatabase &db) const override
    {
        return storage::verifieRapidement(db);
    }

    bool versionSchema(const QSqlDatabase &db, int *version, QString *error) const override
    {
        QSqlQuery q(db);
        // SQLite answers 0 for a file whose user_version was never set.
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
            *error = q.lastError().text();
            return false;
        }
        *version = q.value(0).toInt();
        return true;
    }
};

} // namespace

const Moteur &moteurSqlite()
{
    static const MoteurSqlite moteur;
    return moteur;
}

const Moteur &moteurDe(const QSqlDatabase &db)
{
    if (db.driverName() == QLatin1String("QPSQL"))
        return moteurPostgres();
    return moteurSqlite();
}

} // namespace olmu
