/*
 * Brings a main or a quality file to the current layout inside a single transaction. upgrade()
 * locks and probes the file, then mainChanges() or qualityChanges() questions the layout through
 * Checks and returns a list of Change values. Building that list writes nothing; the steps run
 * later, in list order, once the backup copy exists. The first step that fails rolls back
 * everything before it. Outcomes are gathered in one UpgradeResult, which the local lambdas of
 * upgrade() fill on failure.
 */
#include "storage/Upgrade.h"

#include "storage/Sauvegardes.h"
#include "storage/SecretHash.h"
#include "storage/Settings.h"
#include "storage/SqliteFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>

#include <functional>
#include <sqlite3.h>

// Reference rows delivered with the program, compiled into the core.
static void initReferenceResources()
{
    // The macro declares an external function, so it cannot be expanded inside a namespace; that
    // is why this wrapper stands at file scope, before olmu::storage is opened.
    Q_INIT_RESOURCE(olmu_reference);
}

namespace olmu::storage {

namespace {

// One change of a file: a short description and what it does, on the
// connection that holds the write lock.
struct Change
{
    // Copied into UpgradeResult::applied once the step has succeeded.
    QString description;
    // Returns false to stop the upgrade, after writing the reason through the second argument. The
    // steps write there without testing the pointer, so it must not be null. A step must not begin
    // or end a transaction: upgrade() holds one around the whole list.
    std::function<bool(QSqlDatabase, QString *)> run;
};

// Prefers the engine's own words; text() also carries the driver's wording and serves only when
// the engine gave none.
QString engineText(const QSqlError &e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

// Makes a step that runs the statements in order and stops at the first failure, leaving the
// undoing to the rollback in upgrade(). The list is captured by copy because the step runs after
// the function that built it has returned. Each string must hold one statement, as the SQLite
// driver of Qt refuses several in one exec().
std::function<bool(QSqlDatabase, QString *)> statements(const QStringList &sql)
{
    return [sql](QSqlDatabase db, QString *error) {
        for (const QString &s : sql) {
            QSqlQuery q(db);
            if (!q.exec(s)) {
                *error = engineText(q.lastError());
                return false;
            }
        }
        return true;
    };
}

// A delivered script of reference rows, run whole on the connection.
std::function<bool(QSqlDatabase, QString *)> referenceRows(const QString &resource)
{
    return [resource](QSqlDatabase db, QString *error) {
        initReferenceResources();
        QFile f(QStringLiteral(":/reference/") + resource);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Lignes de référence %1 introuvables").arg(resource);
            return false;
        }
        const QByteArray sql = f.readAll();
        // QSqlQuery takes one statement at a time, so the script goes to sqlite3_exec on the
        // native handle. It is the same connection, hence the same transaction: the rows disappear
        // with the rollback if a later step fails.
        sqlite3 *handle = handleOf(db);
        char *message = nullptr;
        if (!handle || sqlite3_exec(handle, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            *error = message ? QString::fromUtf8(message) : QStringLiteral("connexion fermée");
            // The message was allocated by SQLite and must be released by it, after its text has
            // been copied. It is still null when there was no handle, and sqlite3_free accepts
            // null.
            sqlite3_free(message);
            return false;
        }
        return true;
    };
}

// Checks of the layout. A check that cannot run is an error, never a
// "missing": `failed` is set and the upgrade stops.
struct Checks
{
    // Once `failed` is set, the questions below answer true, meaning "present", so that no further
    // change gets queued. Such an answer says nothing about the file: the caller must test
    // `failed` before trusting the list of changes. Answers are cached and describe the file
    // before the upgrade, so a Checks object must not be consulted again after steps have run.
    QSqlDatabase db;
    bool failed = false;
    QString error {};
    // The file's catalogue and the columns of the tables asked about, read
    // once ("table:name" / "index:name", names in lower case).
    bool catalogueRead = false;
    // The table Molecule is held as "table:molecule". The type in front keeps a table and an index
    // apart, and lower case follows SQLite, which ignores case in names.
    QSet<QString> catalogue {};
    // Keyed by table name in lower case: the three questions about NonConformite columns cost one
    // query.
    QHash<QString, QSet<QString>> columns {};

    bool inCatalogue(const QString &type, const QString &name)
    {
        if (failed)
            return true;
        if (!catalogueRead) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("select type, name from sqlite_master"))) {
                failed = true;
                error = engineText(q.lastError());
                return true;
            }
            while (q.next())
                catalogue.insert(q.value(0).toString() + QLatin1Char(':')
                                 + q.value(1).toString().toLower());
            catalogueRead = true;
        }
        return catalogue.contains(type + QLatin1Char(':') + name.toLower());
    }
    bool table(const QString &name) { return inCatalogue(QStringLiteral("table"), name); }
    bool index(const QString &name) { return inCatalogue(QStringLiteral("index"), name); }
    bool column(const QString &tableName, const QString &name)
    {
        if (failed)
            return true;
        const QString key = tableName.toLower();
        auto it = columns.constFind(key);
        if (it == columns.constEnd()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select name from pragma_table_info(?)"));
            q.addBindValue(tableName);
            if (!q.exec()) {
                failed = true;
                error = engineText(q.lastError());
                return true;
            }
            // Filled completely before it enters the cache, so a failed query leaves no entry that
            // would look like a table without columns.
            QSet<QString> names;
            while (q.next())
                names.insert(q.value(0).toString().toLower());
            it = columns.insert(key, names);
        }
        return it->contains(name.toLower());
    }
};

// ---- main file ----------------------------------------------------------

// The five tables the program creates when an older main file lacks them.
const QList<std::pair<QString, QStringList>> &mainTables()
{
    // Each entry pairs the name looked up in the catalogue with the statements that create the
    // table. CREATE TABLE comes first because the indexes after it need the table. The indexes
    // belong to the creation: when the table is already there, mainChanges() passes over the whole
    // entry. The list is built at the first call and handed out by reference afterwards.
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

// Calculation passwords that an older version stored in the clear.
QList<std::pair<qint64, QString>> clearPasswords(Checks &checks)
{
    // An empty list can mean "nothing to hash" or "the query failed"; `checks.failed` tells them
    // apart. A Calcul table without a CA_PASSE column has nothing to convert.
    QList<std::pair<qint64, QString>> rows;
    if (checks.failed || !checks.column(QStringLiteral("Calcul"), QStringLiteral("CA_PASSE")))
        return rows;
    QSqlQuery q(checks.db);
    if (!q.exec(QStringLiteral("select CA_COMPTEUR, CA_PASSE from Calcul "
                               "where CA_PASSE is not null and CA_PASSE <> ''"))) {
        checks.failed = true;
        checks.error = engineText(q.lastError());
        return rows;
    }
    while (q.next()) {
        // Values that estHache() accepts are left out. Listing them would hash a hash, and would
        // queue a change, with its backup, at every opening.
        const QString stored = q.value(1).toString();
        if (!estHache(stored))
            rows.append({q.value(0).toLongLong(), stored});
    }
    return rows;
}

// The administrator code's hash, kept with the data it protects. Older
// versions kept it in the settings file beside the data ("olmu.ini"), which
// another user of a shared folder may not be able to read: it is taken over
// once, while the table has no code.
const QString TableAdministration = QStringLiteral("Administration");

// The trim makes a value of blanks only count as no code.
QString hacheDuFichierReglages(const QString &dataDir)
{
    return readIniValue(QDir(dataDir).filePath(QStringLiteral("olmu.ini")),
                        QStringLiteral("Administration"), QStringLiteral("Mot de passe"))
        .trimmed();
}

// Queues zero, one or two steps. Without the table, its creation is queued, followed by the
// insertion when the settings file has a hash. With the table, the insertion alone is queued, and
// only if no row holds a code. A code already in the table thus wins over the one in the settings
// file.
void changesAdministration(Checks &checks, const QString &dataDir, QList<Change> &changes)
{
    const bool present = checks.table(TableAdministration);
    if (checks.failed)
        return;
    if (!present)
        changes.append({QStringLiteral("Table Administration créée"),
                        statements({QStringLiteral(
                            "CREATE TABLE IF NOT EXISTS Administration (\n"
                            "  AD_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                            "  AD_MOT_DE_PASSE VARCHAR(200)\n"
                            ")")})});
    const QString hash = hacheDuFichierReglages(dataDir);
    if (hash.isEmpty())
        return;
    // The count is asked only when the table exists before the upgrade; a creation queued above
    // has not run yet, so the query would fail. coalesce makes a null code count as an empty one.
    if (present) {
        QSqlQuery q(checks.db);
        if (!q.exec(QStringLiteral("select count(*) from Administration "
                                   "where coalesce(AD_MOT_DE_PASSE, '') <> ''"))
            || !q.next()) {
            checks.failed = true;
            checks.error = engineText(q.lastError());
            return;
        }
        if (q.value(0).toLongLong() > 0)
            return;
    }
    // Placed after the creation in the list, since the insertion needs the table. The hash is
    // captured by value because the step outlives this function's locals.
    changes.append({QStringLiteral("Code administrateur repris du fichier de réglages"),
                    [hash](QSqlDatabase db, QString *error) {
                        QSqlQuery q(db);
                        q.prepare(QStringLiteral(
                            "insert into Administration (AD_MOT_DE_PASSE) values (?)"));
                        q.addBindValue(hash);
                        if (q.exec())
                            return true;
                        *error = engineText(q.lastError());
                        return false;
                    }});
}

QList<Change> mainChanges(Checks &checks, const QString &dataDir)
{
    // The order of the list is the order of execution: tables, their delivered rows, passwords,
    // then the administrator code. If a check fails midway, the list is incomplete, and upgrade()
    // discards it.
    QList<Change> changes;
    for (const auto &[table, sql] : mainTables()) {
        if (checks.table(table))
            continue;
        changes.append({QStringLiteral("Table %1 créée").arg(table), statements(sql)});
        // The rows come only with a table created here. A TypePrevention already present keeps its
        // content, even when it is empty, so rows that a user deleted do not come back.
        if (table == QLatin1String("TypePrevention"))
            changes.append({QStringLiteral("Types de prévention livrés ajoutés"),
                            referenceRows(QStringLiteral("datas-typeprevention.sql"))});
    }
    // Read now and rewritten later by the captured list. The two match because the write lock is
    // held from before this query until the commit, so no other program can alter a password in
    // between.
    const QList<std::pair<qint64, QString>> clear = clearPasswords(checks);
    if (!clear.isEmpty()) {
        changes.append({QStringLiteral("Mots de passe des calculs chiffrés"),
                        [clear](QSqlDatabase db, QString *error) {
                            for (const auto &[key, password] : clear) {
                                const QString hash = hacheSecret(password);
                                // An empty hash must stop the upgrade: stored, it would blank
                                // CA_PASSE and the calculation would lose its password.
                                if (hash.isEmpty()) {
                                    *error = QStringLiteral("Chiffrement impossible");
                                    return false;
                                }
                                QSqlQuery q(db);
                                q.prepare(QStringLiteral(
                                    "update Calcul set CA_PASSE = ? where CA_COMPTEUR = ?"));
                                q.addBindValue(hash);
                                q.addBindValue(key);
                                if (!q.exec()) {
                                    *error = engineText(q.lastError());
                                    return false;
                                }
                            }
                            return true;
                        }});
    }
    changesAdministration(checks, dataDir, changes);
    return changes;
}

// ---- quality file -------------------------------------------------------

Change change(const QString &description, const QStringList &sql)
{
    // Shortens the common case of a step made of SQL statements only.
    return {description, statements(sql)};
}

QList<Change> qualityChanges(Checks &checks)
{
    // Each check sees the file as it was before the upgrade, so a column and its index are tested
    // separately. When NC_MOLECULE is missing, its index is normally missing too: both steps are
    // queued, and the column must come first because CREATE INDEX names it.
    QList<Change> changes;

    // Index of the services, ensured at every opening.
    if (checks.table(QStringLiteral("Service"))
        && !checks.index(QStringLiteral("Service_IDX_COMPTEUR")))
        changes << change(QStringLiteral("Index Service_IDX_COMPTEUR créé"),
                          {QStringLiteral("CREATE INDEX IF NOT EXISTS Service_IDX_COMPTEUR "
                                          "ON Service (SE_COMPTEUR)")});

    // Drug, dose and anticipation of a non-conformity.
    const QString nc = QStringLiteral("NonConformite");
    if (!checks.column(nc, QStringLiteral("NC_MOLECULE")))
        changes << change(
            QStringLiteral("Colonne NC_MOLECULE ajoutée"),
            {QStringLiteral("ALTER TABLE NonConformite ADD COLUMN NC_MOLECULE INTEGER")});
    if (!checks.column(nc, QStringLiteral("NC_POSOLOGIE")))
        changes << change(QStringLiteral("Colonne NC_POSOLOGIE ajoutée"),
                          {QStringLiteral("ALTER TABLE NonConformite "
                                          "ADD COLUMN NC_POSOLOGIE VARCHAR(200)")});
    // The UPDATE is tied to the ALTER, so it runs once, when the column appears. Run at each
    // opening, it would put back to 0 the values entered since.
    if (!checks.column(nc, QStringLiteral("NC_ANTICIPATION")))
        changes << change(QStringLiteral("Colonne NC_ANTICIPATION ajoutée"),
                          {QStringLiteral("ALTER TABLE NonConformite "
                                          "ADD COLUMN NC_ANTICIPATION BOOLEAN DEFAULT 0"),
                           QStringLiteral("UPDATE NonConformite SET NC_ANTICIPATION = 0")});
    if (!checks.index(QStringLiteral("NonConformite_IDX_MOLECULE")))
        changes << change(QStringLiteral("Index NonConformite_IDX_MOLECULE créé"),
                          {QStringLiteral("CREATE INDEX IF NOT EXISTS NonConformite_IDX_MOLECULE "
                                          "ON NonConformite (NC_MOLECULE)")});
    if (!checks.index(QStringLiteral("NonConformite_IDX_ANTICIPATION")))
        changes << change(
            QStringLiteral("Index NonConformite_IDX_ANTICIPATION créé"),
            {QStringLiteral("CREATE INDEX IF NOT EXISTS NonConformite_IDX_ANTICIPATION "
                            "ON NonConformite (NC_ANTICIPATION)")});

    // The drugs, with the list delivered with the program.
    if (!checks.table(QStringLiteral("Molecule"))) {
        changes << change(QStringLiteral("Table Molecule créée"),
                          {QStringLiteral("CREATE TABLE IF NOT EXISTS Molecule (\n"
                                          "  MO_COMPTEUR INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                          "  MO_NOM VARCHAR(200)\n"
                                          ")"),
                           QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS Molecule_IDX_COMPTEUR "
                                          "ON Molecule (MO_COMPTEUR)"),
                           QStringLiteral("CREATE INDEX IF NOT EXISTS Molecule_IDX_NOM "
                                          "ON Molecule (MO_NOM)")});
        // A separate step, so that it has its own line in the list of applied changes. It follows
        // the creation of the table it fills and, like the prevention types, is never queued for a
        // table already there.
        changes.append({QStringLiteral("Molécules livrées ajoutées"),
                        referenceRows(QStringLiteral("qualite-molecule.sql"))});
    }

    // Finished periods: every period already there counts as not finished.
    const QString periode = QStringLiteral("Periode");
    if (!checks.column(periode, QStringLiteral("PE_TERMINEE")))
        changes << change(QStringLiteral("Colonne PE_TERMINEE ajoutée"),
                          {QStringLiteral("ALTER TABLE Periode "
                                          "ADD COLUMN PE_TERMINEE BOOLEAN DEFAULT 0"),
                           QStringLiteral("UPDATE Periode SET PE_TERMINEE = 0")});
    if (!checks.index(QStringLiteral("Periode_IDX_TERMINEE")))
        changes << change(QStringLiteral("Index Periode_IDX_TERMINEE créé"),
                          {QStringLiteral("CREATE INDEX IF NOT EXISTS Periode_IDX_TERMINEE "
                                          "ON Periode (PE_TERMINEE)")});
    return changes;
}

// ---- common -------------------------------------------------------------

bool exec(QSqlDatabase db, const QString &sql, QSqlError *error = nullptr)
{
    // The query is local, so its statement is released on return and cannot stay open across the
    // next BEGIN, COMMIT or ROLLBACK.
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError();
    return false;
}

int nativeCode(const QSqlError &e)
{
    // Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, or 2 ×
    // 256 + 5, and the mask gives 5, SQLITE_BUSY. A code that is empty or not a number becomes 0,
    // which failSql() treats as "other".
    return e.nativeErrorCode().toInt() & 0xff; // primary result code
}

UpgradeResult upgrade(QSqlDatabase db, const QString &filePath, TypeFichier type, bool verifie)
{
    UpgradeResult result;
    // Made absolute first, so that a bare file name still yields its real folder. That folder is
    // where olmu.ini is looked for, and it is passed to the backup functions.
    const QString path = QFileInfo(filePath).absoluteFilePath();
    const QString dataDir = QFileInfo(path).absolutePath();
    // Fills the shared `result` and returns a copy, so a caller can return the copy or ignore it
    // and go on with `result`. The applied steps are cleared because a failure means that they
    // were rolled back.
    auto fail = [&](EchecOuverture echec, const QString &message, const QString &detail = {}) {
        result.ok = false;
        result.echec = echec;
        result.error = message;
        result.detail = detail;
        result.applied.clear();
        return result;
    };
    // Not a database of the program: the message points to the latest
    // backup, as for a damaged file.
    auto invalide = [&] {
        return messageFichierInvalide(path,
                                      derniereSauvegarde(dataDir, QFileInfo(path).fileName()));
    };
    // Chooses the message from the primary code. Busy and locked are one case for the user, a file
    // in use elsewhere, while an unreadable header and damaged content each point to the latest
    // backup. Other codes give a general message with the engine's text as detail.
    auto failSql = [&](const QSqlError &e) {
        const int code = nativeCode(e);
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            return fail(EchecOuverture::Occupe, messageFichierOccupe(path), engineText(e));
        if (code == SQLITE_NOTADB)
            return fail(EchecOuverture::Invalide, invalide(), engineText(e));
        if (code == SQLITE_CORRUPT)
            return fail(EchecOuverture::Endommage,
                        messageFichierEndommage(path, derniereSauvegarde(dataDir, QFileInfo(path).fileName())),
                        engineText(e));
        return fail(EchecOuverture::Autre,
                    QStringLiteral("Le fichier « %1 » ne peut pas être ouvert.")
                        .arg(QDir::toNativeSeparators(path)),
                    engineText(e));
    };

    // Nothing is asked of the engine on a file that is not one of its own:
    // an empty file would otherwise become an empty database.
    if (!enTeteSqlite(path))
        return fail(EchecOuverture::Invalide, invalide(),
                    QFileInfo(path).size() == 0 ? QStringLiteral("fichier vide")
                                                : QStringLiteral("file is not a database"));

    // Set before BEGIN IMMEDIATE, the statement that may have to wait for another program. Without
    // it that statement would rely on whatever timeout the connection already has.
    exec(db, QStringLiteral("PRAGMA busy_timeout=%1").arg(AttenteVerrouMs));
    // A file that cannot be written can still be used, when it needs
    // nothing: its checks run in a read transaction.
    sqlite3 *handle = handleOf(db);
    // sqlite3_db_readonly gives 1 for read-only, 0 for writable and -1 for an unknown database
    // name, hence the comparison with 1.
    result.lectureSeule = handle && sqlite3_db_readonly(handle, "main") == 1;
    QSqlError error;
    if (!exec(db, result.lectureSeule ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"),
              &error)) {
        // The connection can be open for writing and the engine still refuse the write lock. Only
        // that refusal leads to a second try with a plain BEGIN; a busy file, for instance, is
        // reported at once.
        if (nativeCode(error) != SQLITE_READONLY)
            return failSql(error);
        result.lectureSeule = true;
        if (!exec(db, QStringLiteral("BEGIN"), &error))
            return failSql(error);
    }
    auto rollback = [&] { exec(db, QStringLiteral("ROLLBACK")); };

    QString reason;
    {
        // A plain BEGIN reads nothing yet, so for a read-only file this is the first real access,
        // where a wrong format or damage shows up. The error is copied before the query is
        // finished, and the query is closed before the rollback. The inner block ends it on
        // success too.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("select count(*) from sqlite_master"))) {
            const QSqlError e = probe.lastError();
            probe.finish();
            rollback();
            return failSql(e);
        }
    }
    if (!contientTables(db, type, &reason)) {
        rollback();
        return fail(EchecOuverture::Invalide, invalide(), reason);
    }
    // The quick check reads every page: it runs here only when asked for, or
    // below before an upgrade writes anything (the program runs it after the
    // window shows, and before each snapshot).
    QString damage;
    // Reads `damage`, so it must be called only after the quick check has put its text there.
    auto endommage = [&] {
        rollback();
        return fail(EchecOuverture::Endommage,
                    messageFichierEndommage(path,
                                            derniereSauvegarde(dataDir, QFileInfo(path).fileName())),
                    damage);
    };
    // The quick check runs at most once per call: here when `verifie` is set, otherwise further
    // down and only if there are changes to write. A file that is up to date and opened without
    // `verifie` is not checked.
    if (verifie && !(damage = verifieRapidement(db)).isEmpty())
        return endommage();

    Checks checks {db};
    const QList<Change> changes
        = type == TypeFichier::Principal ? mainChanges(checks, dataDir) : qualityChanges(checks);
    // Must come before the test for an empty list: a check that failed early can leave the list
    // empty, and the file would pass for up to date.
    if (checks.failed) {
        rollback();
        return fail(EchecOuverture::Autre,
                    QStringLiteral("La structure du fichier « %1 » ne peut pas être lue.")
                        .arg(QDir::toNativeSeparators(path)),
                    checks.error);
    }
    // The usual end of an opening. `ok` keeps its initial true and backupPath stays empty;
    // `lectureSeule` may be true, since a read-only file that needs nothing is accepted.
    if (changes.isEmpty()) {
        rollback(); // nothing was written
        return result;
    }
    if (result.lectureSeule) {
        rollback();
        return fail(EchecOuverture::LectureSeule, messageLectureSeule(path));
    }
    // A damaged file is never upgraded.
    if (!verifie && !(damage = verifieRapidement(db)).isEmpty())
        return endommage();

    // The copy shows the file as it is under the lock, before any change:
    // nobody else can write while the lock is held, and nothing is written
    // yet through this connection.
    const QString backup = nomSauvegarde(dataDir, QFileInfo(path).fileName(), GenreSauvegarde::Maj);
    QString why;
    if (!copieEnLigneDuFichier(path, backup, &why)) {
        rollback();
        return fail(EchecOuverture::Autre, why);
    }
    // Set only once the copy has succeeded, so a path in the result stands for a finished backup.
    result.backupPath = backup;

    for (const Change &c : changes) {
        QString stepError;
        // Steps run one after the other on the locked connection, and a later one may rely on an
        // earlier one, as an index does on its column. None is skipped: one failure undoes them
        // all.
        if (!c.run(db, &stepError)) {
            rollback();
            // The copy was made outside this transaction and survives the rollback, so its path is
            // still reported with the failure.
            const QString kept = result.backupPath;
            fail(EchecOuverture::Autre,
                 QStringLiteral("Le fichier « %1 » n'a pas pu être mis à jour : rien n'a été "
                                "modifié.")
                     .arg(QDir::toNativeSeparators(path)),
                 stepError);
            result.backupPath = kept;
            return result;
        }
        result.applied << c.description;
    }
    // COMMIT can itself fail, for example as busy while another connection is still reading. The
    // transaction then stays open, so it is rolled back explicitly. `error` already holds the
    // reason, which the rollback does not touch.
    if (!exec(db, QStringLiteral("COMMIT"), &error)) {
        rollback();
        const QString kept = result.backupPath;
        failSql(error);
        result.backupPath = kept;
        return result;
    }
    // Reached only when a new backup was made and the changes are committed; no failure path comes
    // here.
    rangeSauvegardes(dataDir);
    return result;
}

} // namespace

QString UpgradeResult::texteComplet() const
{
    // Without a detail the message stands alone, with no empty "Détail" line under it.
    if (detail.isEmpty())
        return error;
    return error + QStringLiteral("\nDétail : ") + detail;
}

// `db` must already be open on the very file that `filePath` names: the header test, the messages
// and the backup go by the path, while the lock, the checks and the changes go by the connection.
UpgradeResult upgradeMainFile(QSqlDatabase db, const QString &filePath, bool verifie)
{
    return upgrade(db, filePath, TypeFichier::Principal, verifie);
}

UpgradeResult upgradeQualityFile(QSqlDatabase db, const QString &filePath, bool verifie)
{
    return upgrade(db, filePath, TypeFichier::Qualite, verifie);
}

// Only builds the text; it neither looks for the file nor ends the program.
QString missingFileMessage(const QString &path)
{
    return QStringLiteral("Le fichier de données \"") + QDir::toNativeSeparators(path)
        + QStringLiteral("\" n'existe pas, l'application va se terminer !");
}

} // namespace olmu::storage
