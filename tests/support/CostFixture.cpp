/*
 * Builds a private SQLite database in memory, creates the tables in it and offers short helpers to
 * fill and query them. The inserting helpers and the schema all pass through exec(), which stops
 * the program on an error, while reading goes through scalar(). The objects share nothing but the
 * name of a connection: db() looks the handle up each time, and the data lives as long as that
 * connection is open. Rows are linked by keys, so a calculation is added first and its returned
 * key is passed on to the helpers for its lines.
 */
#include "support/CostFixture.h"

#include <QSqlError>
#include <QStringList>
#include <QTest>
#include <QUuid>

namespace olmu::test {

// Qt keeps connections in one list for the whole process, and adding a name twice replaces the
// first connection. A new identifier per object lets several fixtures exist side by side.
CostFixture::CostFixture()
    : m_connection(QStringLiteral("fixture-") + QUuid::createUuid().toString(QUuid::Id128))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    // Each connection to ":memory:" has its own database, which disappears when it is closed.
    // Opening a second connection would show an empty database, not this one.
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open())
        qFatal("cannot open the fixture database");
    // No foreign keys are declared, so a line may point to a calculation or a post that does not
    // exist. Apart from the primary keys nothing is required or unique, which lets tests store
    // NULL in any other column.
    const QStringList schema = {
        "CREATE TABLE Etablissement (ET_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT, ET_ID INTEGER,"
        " ET_NOM VARCHAR(100), ET_TYPE VARCHAR(10))",
        "CREATE TABLE Calcul (CA_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT, CA_TYPE VARCHAR(1),"
        " CA_TITRE VARCHAR(100), CA_DESCRIPTIF TEXT, CA_VEROUILLE INTEGER, CA_PASSE VARCHAR(50),"
        " CA_GRILLE INTEGER, CA_PREP_ETA INTEGER, CA_PREP_EXT INTEGER, CA_CTRL_ETA INTEGER,"
        " CA_CTRL_EXT INTEGER, CA_FT_SURFACE FLOAT, CA_FT_DECONTAMINATION FLOAT,"
        " CA_FT_COMPTAGE FLOAT, CA_FT_DECHET FLOAT, CA_FT_ISOLATEUR FLOAT, CA_FT_HOTTE FLOAT,"
        " CA_FT_AUTOMATE FLOAT, CA_FT_PREPARATION FLOAT, CA_FT_CONTROLE FLOAT,"
        " CA_FT_HYGIENE FLOAT, CA_FT_TRANSPORT FLOAT, CA_FT_EXTERNALISATION FLOAT)",
        "CREATE TABLE Materiel (MA_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT, MA_CALCUL INTEGER,"
        " MA_TYPE VARCHAR(1), MA_NOM VARCHAR(100), MA_NBRE_PREP INTEGER, MA_CT_ACQUISITION FLOAT,"
        " MA_CT_MAINTENANCE FLOAT, MA_CT_AMORTISSEMENT FLOAT, MA_AN_FONCT FLOAT,"
        " MA_AN_CHOIX FLOAT)",
        "CREATE TABLE Personnel (PE_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT, PE_CALCUL INTEGER,"
        " PE_TYPE INTEGER, PE_NOM VARCHAR(50), PE_POURCENTAGE FLOAT)",
        "CREATE TABLE Controle (CO_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT, CO_CALCUL INTEGER,"
        " CO_TYPE INTEGER, CO_NOM VARCHAR(50), CO_POURCENTAGE FLOAT)",
        "CREATE TABLE Prevention (PR_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT,"
        " PR_CALCUL INTEGER, PR_TYPE INTEGER, PR_NOM VARCHAR(50), PR_POURCENTAGE FLOAT)",
        "CREATE TABLE PersonnelDetail (PN_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT,"
        " PN_PERSONNEL INTEGER, PN_QUALITE INTEGER, PN_POURCENTAGE FLOAT)",
        "CREATE TABLE ControleDetail (CD_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT,"
        " CD_CONTROLE INTEGER, CD_QUALITE INTEGER, CD_POURCENTAGE FLOAT)",
        "CREATE TABLE PreventionDetail (PD_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT,"
        " PD_PREVENTION INTEGER, PD_QUALITE INTEGER, PD_POURCENTAGE FLOAT)",
        "CREATE TABLE TypePrevention (TP_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT,"
        " TP_NOM VARCHAR(80))",
        "CREATE TABLE Salaire (SA_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT, SA_POSTE VARCHAR(20),"
        " SA_PUBLIC BOOLEAN, SA_PRIVE BOOLEAN, SA_ESPIC BOOLEAN, SA_SALAIRE_PUBLIC FLOAT,"
        " SA_SALAIRE_PRIVE FLOAT, SA_SALAIRE_ESPIC FLOAT)",
        "CREATE TABLE ListeSalaire (LS_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT,"
        " LS_NOM VARCHAR(50))",
        "CREATE TABLE DetailSalaire (DS_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT,"
        " DS_LISTE INTEGER, DS_NUMERO INTEGER, DS_POSTE VARCHAR(20), DS_PUBLIC BOOLEAN,"
        " DS_PRIVE BOOLEAN, DS_ESPIC BOOLEAN, DS_SALAIRE_PUBLIC FLOAT, DS_SALAIRE_PRIVE FLOAT,"
        " DS_SALAIRE_ESPIC FLOAT)",
        "CREATE TABLE Environnement (EN_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT,"
        " EN_NOM VARCHAR(50), EN_PRIX FLOAT)",
    };
    for (const QString &sql : schema)
        exec(sql);
    // Leaves one establishment row from the start; a test that needs another type calls the method
    // again.
    setEtablissement(QStringLiteral("Public"));
}

CostFixture::~CostFixture()
{
    {
        // The inner block destroys this handle before removeDatabase() is called, because Qt warns
        // when a connection is removed while still in use. Handles and queries a test got through
        // db() must be gone by then too. The false keeps a closed connection from being opened
        // again.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase CostFixture::db() const
{
    return QSqlDatabase::database(m_connection, false);
}

// Values are bound in list order to the question marks, so their number must match. The result is
// useful after an INSERT, where it is the new row's key.
QVariant CostFixture::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    // qFatal() ends the whole test program, so the helpers need not check anything before they use
    // the returned key.
    if (!q.exec())
        qFatal("fixture statement failed: %s: %s", qPrintable(sql),
               qPrintable(q.lastError().text()));
    return q.lastInsertId();
}

QVariant CostFixture::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db());
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    // Unlike exec(), this does not stop the program: an error and an empty result both give an
    // invalid QVariant. A NULL found in a row gives a valid but null one.
    if (!q.exec() || !q.next())
        return QVariant();
    return q.value(0);
}

void CostFixture::setEtablissement(const QVariant &type)
{
    // Removing the old row first keeps the table at exactly one row, however often the type is
    // set.
    exec(QStringLiteral("DELETE FROM Etablissement"));
    exec(QStringLiteral("INSERT INTO Etablissement (ET_ID, ET_TYPE) VALUES (0, ?)"), {type});
}

qint64 CostFixture::addPoste(const QString &nom, double publicSalary, double prive, double espic,
                             bool isPublic, bool isPrive, bool isEspic)
{
    // The flags are stored as 0 or 1. All three salaries are written even where the flag is false,
    // so a test can check that a salary is ignored.
    return exec(QStringLiteral("INSERT INTO Salaire (SA_POSTE, SA_PUBLIC, SA_PRIVE, SA_ESPIC,"
                               " SA_SALAIRE_PUBLIC, SA_SALAIRE_PRIVE, SA_SALAIRE_ESPIC)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {nom, int(isPublic), int(isPrive), int(isEspic), publicSalary, prive, espic})
        .toLongLong();
}

void CostFixture::addPrix(const QVariant &nom, const QVariant &prix)
{
    exec(QStringLiteral("INSERT INTO Environnement (EN_NOM, EN_PRIX) VALUES (?, ?)"), {nom, prix});
}

qint64 CostFixture::addCalcul(const QVariantMap &columns)
{
    // An insert with an empty column list is not valid in SQLite, so a calculation without values
    // needs this form.
    if (columns.isEmpty())
        return exec(QStringLiteral("INSERT INTO Calcul DEFAULT VALUES")).toLongLong();
    QStringList names;
    QStringList marks;
    QVariantList values;
    // The three lists grow together, so each mark meets its own value. The map is walked in key
    // order: CA_TYPE and CA_TITRE give "INSERT INTO Calcul (CA_TITRE,CA_TYPE) VALUES (?,?)". The
    // keys go into the statement as text and must be real column names.
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        names.append(it.key());
        marks.append(QStringLiteral("?"));
        values.append(it.value());
    }
    return exec(QStringLiteral("INSERT INTO Calcul (%1) VALUES (%2)")
                    .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                values)
        .toLongLong();
}

qint64 CostFixture::addMateriel(qint64 calcul, const QString &type, const QVariant &acquisition,
                                const QVariant &fonct, const QVariant &choix,
                                const QVariant &maintenance, const QVariant &preparations,
                                const QString &nom)
{
    // The values follow the column list, not the parameter list: nom is the last parameter but the
    // third value.
    return exec(
               QStringLiteral("INSERT INTO Materiel (MA_CALCUL, MA_TYPE, MA_NOM, MA_CT_ACQUISITION,"
                              " MA_AN_FONCT, MA_AN_CHOIX, MA_CT_MAINTENANCE, MA_NBRE_PREP)"
                              " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {calcul, type, nom, acquisition, fonct, choix, maintenance, preparations})
        .toLongLong();
}

qint64 CostFixture::addLigne(const QString &table, qint64 calcul, qint64 poste,
                             const QVariant &pourcentage, const QString &nom)
{
    // Each line table has its own column prefix. "Controle" gives CO and so CO_CALCUL, CO_TYPE,
    // CO_POURCENTAGE and CO_NOM; any name other than the first two is given PR.
    const QString p = table == QLatin1String("Personnel") ? QStringLiteral("PE")
        : table == QLatin1String("Controle")              ? QStringLiteral("CO")
                                                          : QStringLiteral("PR");
    return exec(QStringLiteral("INSERT INTO %1 (%2_CALCUL, %2_TYPE, %2_POURCENTAGE, %2_NOM)"
                               " VALUES (?, ?, ?, ?)")
                    .arg(table, p),
                {calcul, poste, pourcentage, nom})
        .toLongLong();
}

void CostFixture::addSelection(const QString &detailTable, qint64 ligne, qint64 type,
                               double pourcentage)
{
    const QString p = detailTable == QLatin1String("PersonnelDetail") ? QStringLiteral("PN")
        : detailTable == QLatin1String("ControleDetail")              ? QStringLiteral("CD")
                                                                      : QStringLiteral("PD");
    // The column that points to the parent line follows from the prefix. For "PersonnelDetail" the
    // statement fills PN_PERSONNEL, PN_QUALITE and PN_POURCENTAGE, where PN_PERSONNEL takes the
    // key addLigne() returned.
    const QString lien = p == QLatin1String("PN") ? QStringLiteral("PN_PERSONNEL")
        : p == QLatin1String("CD")                ? QStringLiteral("CD_CONTROLE")
                                                  : QStringLiteral("PD_PREVENTION");
    exec(QStringLiteral("INSERT INTO %1 (%2, %3_QUALITE, %3_POURCENTAGE) VALUES (?, ?, ?)")
             .arg(detailTable, lien, p),
         {ligne, type, pourcentage});
}

qint64 CostFixture::addTypePrevention(const QString &nom)
{
    return exec(QStringLiteral("INSERT INTO TypePrevention (TP_NOM) VALUES (?)"), {nom})
        .toLongLong();
}

int CostFixture::count(const QString &table, const QString &where, const QVariantList &values)
{
    // The table and the condition are put into the statement as text; only the values for its
    // question marks are bound. An empty condition counts all rows.
    QString sql = QStringLiteral("SELECT count(*) FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return scalar(sql, values).toInt();
}

} // namespace olmu::test
