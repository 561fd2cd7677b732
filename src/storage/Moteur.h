// The engine boundary: what differs between the embedded files (SQLite) and
// a database server (PostgreSQL). Everything else — the table objects, the
// rules, the reports — speaks the same SQL to both; what one engine says
// otherwise goes through here, chosen by the connection's driver
// (moteurDe(db)), never by a test of the engine in a rule.
//
// On PostgreSQL the two files are two schemas ("datas", "qualite") of one
// database; each connection's search path is its schema, so table names stay
// those of the files. Tables and columns are created unquoted there (stored
// in lower case); identifiers quoted by the program are quoted the same way.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

class QSqlQuery;

namespace olmu {

// A column as its table declares it: "INTEGER", "FLOAT", "BOOLEAN", "DATE",
// "VARCHAR(20)", "TEXT" (the types of the seed scripts).
struct ColonneDeclaree
{
    QString nom; // as the program names it ("NC_NUMERO")
    QString type;
};

class Moteur
{
public:
    virtual ~Moteur() = default;
    Moteur() = default;
    Moteur(const Moteur &) = delete;
    Moteur &operator=(const Moteur &) = delete;

    // "sqlite" or "postgresql" (the values of the settings file).
    virtual QString nom() const = 0;
    // A table or column name quoted for the engine.
    virtual QString identifiant(const QString &nom) const = 0;
    // The columns of `table`, in order; false with the engine's reason.
    virtual bool colonnes(const QSqlDatabase &db, const QString &table,
                          QList<ColonneDeclaree> *colonnes, QString *error) const = 0;
    // Whether the connection's file or schema holds `table`; false with the
    // engine's reason when that cannot be read.
    virtual bool tableExiste(const QSqlDatabase &db, const QString &table, bool *existe,
                             QString *error) const = 0;
    // Appended to a text column in an ORDER BY: the French order, case
    // ignored. Empty when the connection cannot give it.
    virtual QString ordreFrancais(const QSqlDatabase &db) const = 0;
    // Appended to a comparison of texts so that it ignores case.
    virtual QString sansCasse(const QSqlDatabase &db) const = 0;
    // Appended to an INSERT so that cleInseree() can read the new row's key
    // `cle` after it ran.
    virtual QString suiteInsertion(const QString &cle) const = 0;
    virtual qint64 cleInseree(QSqlQuery &insertion) const = 0;
    // Makes the transaction just begun on `db` the only writer until it ends
    // (what SQLite's BEGIN IMMEDIATE does); false with the engine's reason.
    virtual bool verrouEcriture(const QSqlDatabase &db, QString *error) const = 0;
    // The full check of the data; empty when sound, otherwise the first
    // problems found or why the check could not run.
    virtual QString verifie(const QSqlDatabase &db) const = 0;
    // The version of the data's layout (0 when none is recorded).
    virtual bool versionSchema(const QSqlDatabase &db, int *version, QString *error) const = 0;
};

// The engine of an open connection (SQLite for any driver but QPSQL).
const Moteur &moteurDe(const QSqlDatabase &db);
const Moteur &moteurSqlite();
const Moteur &moteurPostgres();

} // namespace olmu
