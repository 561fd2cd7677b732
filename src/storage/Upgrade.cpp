#include "storage/Upgrade.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace olmu::storage {

namespace {

// One change of a file: a short description and its statements.
struct Change
{
    QString description;
    QStringList statements;
};

bool exists(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec() && q.next() && q.value(0).toLongLong() > 0;
}

bool tableExists(QSqlDatabase db, const QString &table)
{
    return exists(db,
                  QStringLiteral("select count(*) from sqlite_master "
                                 "where type = 'table' and lower(name) = lower(?)"),
                  {table});
}

bool indexExists(QSqlDatabase db, const QString &index)
{
    return exists(db,
                  QStringLiteral("select count(*) from sqlite_master "
                                 "where type = 'index' and lower(name) = lower(?)"),
                  {index});
}

bool columnExists(QSqlDatabase db, const QString &table, const QString &column)
{
    return exists(db,
                  QStringLiteral("select count(*) from pragma_table_info(?) "
                                 "where lower(name) = lower(?)"),
                  {table, column});
}

// ---- main file ----------------------------------------------------------

// The five tables the program creates when an older main file lacks them.
const QList<std::pair<QString, QStringList>> &mainTables()
{
    static const QList<std::pair<QString, QStringList>> tables = {
        {QStringLiteral("Prevention"),
         {QStringLiteral("CREATE TABLE IF NOT EXISTS Prevention (\n"
                         "  PR_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                         "  PR_CALCUL INTEGER,\n"
                         "  PR_TYPE INTEGER,\n"
                         "  PR_NOM VARCHAR(50),\n"
                         "  PR_POURCENTAGE FLOAT\n"
                         ")"),
          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS Prevention_IDX_COMPTEUR "
                         "ON Prevention (PR_COMPTEUR)"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS Prevention_IDX_CALCUL "
                         "ON Prevention (PR_CALCUL, PR_COMPTEUR)"),
          QStringLiteral(
              "CREATE INDEX IF NOT EXISTS Prevention_IDX_TYPE ON Prevention (PR_TYPE)")}},
        {QStringLiteral("TypePrevention"),
         {QStringLiteral("CREATE TABLE IF NOT EXISTS TypePrevention (\n"
                         "  TP_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                         "  TP_NOM VARCHAR(80)\n"
                         ")"),
          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS TypePrevention_IDX_COMPTEUR "
                         "ON TypePrevention (TP_COMPTEUR)"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS TypePrevention_IDX_NOM "
                         "ON TypePrevention (TP_NOM)")}},
        {QStringLiteral("PreventionDetail"),
         {QStringLiteral("CREATE TABLE IF NOT EXISTS PreventionDetail (\n"
                         "  PD_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                         "  PD_PREVENTION INTEGER,\n"
                         "  PD_QUALITE INTEGER,\n"
                         "  PD_POURCENTAGE FLOAT\n"
                         ")"),
          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS PreventionDetail_IDX_COMPTEUR "
                         "ON PreventionDetail (PD_COMPTEUR)"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS PreventionDetail_IDX_PREVENTION "
                         "ON PreventionDetail (PD_PREVENTION, PD_COMPTEUR)"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS PreventionDetail_IDX_QUALITE "
                         "ON PreventionDetail (PD_QUALITE)")}},
        {QStringLiteral("PersonnelDetail"),
         {QStringLiteral("CREATE TABLE IF NOT EXISTS PersonnelDetail (\n"
                         "  PN_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                         "  PN_PERSONNEL INTEGER,\n"
                         "  PN_QUALITE INTEGER,\n"
                         "  PN_POURCENTAGE FLOAT\n"
                         ")"),
          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS PersonnelDetail_IDX_COMPTEUR "
                         "ON PersonnelDetail (PN_COMPTEUR)"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS PersonnelDetail_IDX_PERSONNEL "
                         "ON PersonnelDetail (PN_PERSONNEL, PN_COMPTEUR)"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS PersonnelDetail_IDX_QUALITE "
                         "ON PersonnelDetail (PN_QUALITE)")}},
        {QStringLiteral("ControleDetail"),
         {QStringLiteral("CREATE TABLE IF NOT EXISTS ControleDetail (\n"
                         "  CD_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                         "  CD_CONTROLE INTEGER,\n"
                         "  CD_QUALITE INTEGER,\n"
                         "  CD_POURCENTAGE FLOAT\n"
                         ")"),
          QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ControleDetail_IDX_COMPTEUR "
                         "ON ControleDetail (CD_COMPTEUR)"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS ControleDetail_IDX_CONTROLE "
                         "ON ControleDetail (CD_CONTROLE, CD_COMPTEUR)"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS ControleDetail_IDX_QUALITE "
                         "ON ControleDetail (CD_QUALITE)")}},
    };
    return tables;
}

QList<Change> mainChanges(QSqlDatabase db)
{
    QList<Change> changes;
    for (const auto &[table, statements] : mainTables()) {
        if (!tableExists(db, table))
            changes.append({QStringLiteral("Table %1 créée").arg(table), statements});
    }
    return changes;
}

// ---- quality file -------------------------------------------------------

QList<Change> qualityChanges(QSqlDatabase db)
{
    QList<Change> changes;

    // Index of the services, ensured at every opening.
    if (tableExists(db, QStringLiteral("Service"))
        && !indexExists(db, QStringLiteral("Service_IDX_COMPTEUR")))
        changes.append({QStringLiteral("Index Service_IDX_COMPTEUR créé"),
                        {QStringLiteral("CREATE INDEX IF NOT EXISTS Service_IDX_COMPTEUR "
                                        "ON Service (SE_COMPTEUR)")}});

    // Drug, dose and anticipation of a non-conformity.
    const QString nc = QStringLiteral("NonConformite");
    if (tableExists(db, nc)) {
        if (!columnExists(db, nc, QStringLiteral("NC_MOLECULE")))
            changes.append(
                {QStringLiteral("Colonne NC_MOLECULE ajoutée"),
                 {QStringLiteral("ALTER TABLE NonConformite ADD COLUMN NC_MOLECULE INTEGER")}});
        if (!columnExists(db, nc, QStringLiteral("NC_POSOLOGIE")))
            changes.append({QStringLiteral("Colonne NC_POSOLOGIE ajoutée"),
                            {QStringLiteral("ALTER TABLE NonConformite "
                                            "ADD COLUMN NC_POSOLOGIE VARCHAR(200)")}});
        if (!columnExists(db, nc, QStringLiteral("NC_ANTICIPATION")))
            changes.append({QStringLiteral("Colonne NC_ANTICIPATION ajoutée"),
                            {QStringLiteral("ALTER TABLE NonConformite "
                                            "ADD COLUMN NC_ANTICIPATION BOOLEAN DEFAULT 0"),
                             QStringLiteral("UPDATE NonConformite SET NC_ANTICIPATION = 0")}});
        if (!indexExists(db, QStringLiteral("NonConformite_IDX_MOLECULE")))
            changes.append({QStringLiteral("Index NonConformite_IDX_MOLECULE créé"),
                            {QStringLiteral("CREATE INDEX IF NOT EXISTS NonConformite_IDX_MOLECULE "
                                            "ON NonConformite (NC_MOLECULE)")}});
        if (!indexExists(db, QStringLiteral("NonConformite_IDX_ANTICIPATION")))
            changes.append(
                {QStringLiteral("Index NonConformite_IDX_ANTICIPATION créé"),
                 {QStringLiteral("CREATE INDEX IF NOT EXISTS NonConformite_IDX_ANTICIPATION "
                                 "ON NonConformite (NC_ANTICIPATION)")}});
    }

    // The drugs.
    if (!tableExists(db, QStringLiteral("Molecule")))
        changes.append({QStringLiteral("Table Molecule créée"),
                        {QStringLiteral("CREATE TABLE IF NOT EXISTS Molecule (\n"
                                        "  MO_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                        "  MO_NOM VARCHAR(200)\n"
                                        ")"),
                         QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS Molecule_IDX_COMPTEUR "
                                        "ON Molecule (MO_COMPTEUR)"),
                         QStringLiteral("CREATE INDEX IF NOT EXISTS Molecule_IDX_NOM "
                                        "ON Molecule (MO_NOM)")}});

    // Finished periods: every period already there counts as not finished.
    const QString periode = QStringLiteral("Periode");
    if (tableExists(db, periode)) {
        if (!columnExists(db, periode, QStringLiteral("PE_TERMINEE")))
            changes.append({QStringLiteral("Colonne PE_TERMINEE ajoutée"),
                            {QStringLiteral("ALTER TABLE Periode "
                                            "ADD COLUMN PE_TERMINEE BOOLEAN DEFAULT 0"),
                             QStringLiteral("UPDATE Periode SET PE_TERMINEE = 0")}});
        if (!indexExists(db, QStringLiteral("Periode_IDX_TERMINEE")))
            changes.append({QStringLiteral("Index Periode_IDX_TERMINEE créé"),
                            {QStringLiteral("CREATE INDEX IF NOT EXISTS Periode_IDX_TERMINEE "
                                            "ON Periode (PE_TERMINEE)")}});
    }
    return changes;
}

// ---- common -------------------------------------------------------------

// A free name "<file>.bak-YYYYMMDD-HHMMSS" beside the file.
QString backupName(const QString &filePath)
{
    const QString base = QFileInfo(filePath).absoluteFilePath() + QStringLiteral(".bak-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

UpgradeResult apply(QSqlDatabase db, const QString &filePath, const QList<Change> &changes)
{
    UpgradeResult result;
    if (changes.isEmpty())
        return result;

    // Keep a copy of the file as it was. Everything written so far is in the
    // file itself (a checkpoint empties a write-ahead log if there is one).
    QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString backup = backupName(filePath);
    if (!QFile::copy(filePath, backup)) {
        result.ok = false;
        result.error = QStringLiteral("Impossible de créer la copie de sauvegarde \"%1\".")
                           .arg(QDir::toNativeSeparators(backup));
        return result;
    }
    result.backupPath = backup;

    if (!db.transaction()) {
        result.ok = false;
        result.error = db.lastError().text();
        return result;
    }
    for (const Change &change : changes) {
        for (const QString &sql : change.statements) {
            QSqlQuery q(db);
            if (!q.exec(sql)) {
                result.ok = false;
                result.error = q.lastError().text();
                q.finish();
                db.rollback();
                result.applied.clear();
                return result;
            }
        }
        result.applied << change.description;
    }
    if (!db.commit()) {
        result.ok = false;
        result.error = db.lastError().text();
        db.rollback();
        result.applied.clear();
    }
    return result;
}

} // namespace

UpgradeResult upgradeMainFile(QSqlDatabase db, const QString &filePath)
{
    return apply(db, filePath, mainChanges(db));
}

UpgradeResult upgradeQualityFile(QSqlDatabase db, const QString &filePath)
{
    return apply(db, filePath, qualityChanges(db));
}

QString missingFileMessage(const QString &path)
{
    return QStringLiteral("Le fichier de données \"") + QDir::toNativeSeparators(path)
        + QStringLiteral("\" n'existe pas, l'application va se terminer !");
}

} // namespace olmu::storage
