/*
 * Answers the engine interface for PostgreSQL, mostly from the server's catalogues. Names go out
 * in lower case, as stored, and column names come back in upper case, as the program writes them.
 * The catalogue queries on tables and columns look in current_schema(), so the connection's search
 * path must be set first. An inserted key takes three steps in order: append suiteInsertion() to
 * the INSERT, run it, then call cleInseree().
 */
#include "storage/Moteur.h"

#include "storage/Postgres.h"

#include <QSqlError>
#include <QSqlQuery>

namespace olmu {

namespace {

// Names are stored in lower case on the server (created unquoted).
QString quote(const QString &identifier)
{
    // Quoted names match by exact case, so NC_NUMERO must become "nc_numero" or the server would
    // not find it.
    QString s = identifier.toLower();
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString engineText(const QSqlError &e)
{
    // The server's own message is preferred; text() covers errors that carry none.
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

class MoteurPostgres final : public Moteur
{
public:
    QString nom() const override { return QStringLiteral("postgresql"); }
    QString identifiant(const QString &nom) const override { return quote(nom); }

    // The declared type comes back from the catalogue: a domain's name
    // ("booleen", "date_iso") where the layout used one, the width of a
    // "character varying".
    bool colonnes(const QSqlDatabase &db, const QString &table, QList<ColonneDeclaree> *colonnes,
                  QString *error) const override
    {
        QSqlQuery q(db);
        // domain_name is NULL for a column of a plain type, so coalesce falls back to the data
        // type.
        q.prepare(QStringLiteral(
            "select column_name, coalesce(domain_name, data_type), character_maximum_length "
            "from information_schema.columns "
            "where table_schema = current_schema() and table_name = ? "
            "order by ordinal_position"));
        q.addBindValue(table.toLower());
        if (!q.exec()) {
            *error = engineText(q.lastError());
            return false;
        }
        while (q.next()) {
            QString type = q.value(1).toString().toUpper();
            // The catalogue splits the declaration in two: "character varying" and 20 are put back
            // together as VARCHAR(20).
            if (type == QLatin1String("CHARACTER VARYING"))
                type = QStringLiteral("VARCHAR(%1)").arg(q.value(2).toLongLong());
            colonnes->append({q.value(0).toString().toUpper(), type});
        }
        // A table that does not exist gives no rows, which is not an error: the answer is true and
        // nothing is appended.
        return true;
    }

    bool tableExiste(const QSqlDatabase &db, const QString &table, bool *existe,
                     QString *error) const override
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select count(*) from information_schema.tables "
                                 "where table_schema = current_schema() and table_name = ?"));
        q.addBindValue(table.toLower());
        if (!q.exec() || !q.next()) {
            if (error)
                *error = engineText(q.lastError());
            return false;
        }
        *existe = q.value(0).toLongLong() > 0;
        return true;
    }

    QString ordreFrancais(const QSqlDatabase &) const override
    {
        return QStringLiteral(" COLLATE ") + QLatin1String(pg::CollationFrancaise);
    }
    // PostgreSQL treats texts that differ by case as equal only under a nondeterministic
    // collation, so using the sorting suffix for comparisons depends on the collation being
    // declared that way.
    QString sansCasse(const QSqlDatabase &db) const override { return ordreFrancais(db); }

    QString suiteInsertion(const QString &cle) const override
    {
        return QStringLiteral(" RETURNING ") + quote(cle);
    }
    qint64 cleInseree(QSqlQuery &insertion) const override
    {
        // next() steps onto the row produced by RETURNING. Call this once per INSERT: a second
        // call finds no further row and gives 0.
        return insertion.next() ? insertion.value(0).toLongLong() : 0;
    }

    bool verrouEcriture(const QSqlDatabase &db, QString *error) const override
    {
        // Waits until the lock is free and holds it until commit or rollback. Outside a
        // transaction it would be released as soon as this statement ends. The lock is advisory:
        // it holds back just those writers that also ask for it.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select pg_advisory_xact_lock(?)"));
        q.addBindValue(pg::VerrouEcriture);
        if (q.exec())
            return true;
        if (error)
            *error = engineText(q.lastError());
        return false;
    }

    // Every table of the connection's schema is read whole, and each of its
    // indexes is checked against its table where the server offers amcheck.
    QString verifie(const QSqlDatabase &db) const override
    {
        QSqlQuery tables(db);
        if (!tables.exec(QStringLiteral("select table_name from information_schema.tables "
                                        "where table_schema = current_schema() "
                                        "and table_type = 'BASE TABLE' order by table_name")))
            return engineText(tables.lastError());
        QStringList problemes;
        while (tables.next()) {
            QSqlQuery lit(db);
            // Counting makes the server go through the table. An error is noted with the table's
            // name and the loop goes on, so one bad table does not hide the others.
            if (!lit.exec(QStringLiteral("select count(*) from ") + quote(tables.value(0).toString())))
                problemes << tables.value(0).toString() + QStringLiteral(" : ")
                        + engineText(lit.lastError());
        }
        QSqlQuery amcheck(db);
        // amcheck is an optional extension. Without it the indexes are skipped and no problem is
        // recorded, so an empty result then speaks for the tables alone.
        if (amcheck.exec(QStringLiteral("select 1 from pg_extension where extname = 'amcheck'"))
            && amcheck.next()) {
            QSqlQuery index(db);
            // bt_index_check() raises an error at the first bad index, which ends the statement,
            // so this step adds one problem at most. It accepts B-tree indexes only, hence the
            // filter on the access method.
            if (!index.exec(QStringLiteral(
                    "select c.relname, bt_index_check(c.oid) from pg_index i "
                    "join pg_class c on c.oid = i.indexrelid "
                    "join pg_namespace n on n.oid = c.relnamespace "
                    "join pg_am a on a.oid = c.relam "
                    "where n.nspname = current_schema() and a.amname = 'btree'")))
                problemes << engineText(index.lastError());
        }
        return problemes.mid(0, 10).join(QLatin1Char('\n'));
    }

    bool versionSchema(const QSqlDatabase &db, int *version, QString *error) const override
    {
        QSqlQuery q(db);
        // The schema is written out so that a connection whose search path is the other schema
        // reads the same version. A missing table is an error, while an empty one counts as
        // version 0.
        if (!q.exec(QStringLiteral("select version from datas.olmu_version"))) {
            *error = engineText(q.lastError());
            return false;
        }
        *version = q.next() ? q.value(0).toInt() : 0;
        return true;
    }
};

} // namespace

const Moteur &moteurPostgres()
{
    static const MoteurPostgres moteur;
    return moteur;
}

} // namespace olmu
