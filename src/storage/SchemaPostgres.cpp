/*
 * Creates, fills and upgrades the program's two schemas on a PostgreSQL server. initialise and
 * importe share one path inside a single transaction: creeSchemas lays out the tables,
 * recaleCompteurs moves the key counters past the rows, and accordeDroits sets the rights last,
 * since its grants reach tables that already exist. importe adds copieTable between the first two
 * steps, feeding each table from one of two SQLite connections. metAJour instead starts from the
 * version that creeSchemas recorded, runs the migrations above it and grants the rights again. A
 * failure at any step rolls the transaction back.
 */
#include "storage/SchemaPostgres.h"

#include "storage/Moteur.h"
#include "storage/Postgres.h"
#include "storage/SeedScript.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// Stands outside the namespaces because Q_INIT_RESOURCE declares a function at its point of use
// and would not link from inside one.
static void initSeedResources()
{
    Q_INIT_RESOURCE(olmu_seed);
}

namespace olmu::pg {

namespace {

QString engineText(const QSqlError &e)
{
    // The server's own message comes first; text() covers errors raised without one, such as a
    // failure inside the driver.
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

bool exec(QSqlDatabase db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    // Callers may pass null here. The text is written on failure and left alone on success, so an
    // empty string still means that no statement has failed.
    if (error)
        *error = engineText(q.lastError());
    return false;
}

// One migration: the version it brings the database to.
struct Migration
{
    int version;
    const char *description;
    const char *sql;
};

// Migrations above the first layout, in order; each runs once (olmu-cli
// pg-upgrade). The first layout is the one pg-init creates.
const QList<Migration> &migrations()
{
    // Keep the entries in ascending order of version: metAJour walks the list as it stands and
    // overwrites the recorded version after each one. An entry above VersionSchema is skipped, so
    // that constant must rise with the list.
    static const QList<Migration> list = {};
    return list;
}

QString schemaOf(bool principal)
{
    // The name goes unquoted into search_path and INSERT statements, and it has to match the
    // schema names spelled out in the SQL of creeSchemas, recaleCompteurs and accordeDroits.
    return QString::fromLatin1(principal ? SchemaPrincipal : SchemaQualite);
}

// What both pg-init and pg-import create before any row: the collation, the
// domains, the schemas and their tables (from the seed scripts), the version.
bool creeSchemas(QSqlDatabase db, bool avecLignes, QString *error)
{
    // Has to run before the first ":/seed/" path is opened below.
    initSeedResources();
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select count(*) from pg_namespace where nspname in "
                                   "('datas', 'qualite')"))
            || !q.next()) {
            *error = engineText(q.lastError());
            return false;
        }
        // The count is 0, 1 or 2, and a single schema is enough to refuse, so existing data is
        // never mixed with a new layout.
        if (q.value(0).toInt() > 0) {
            *error = QStringLiteral("La base contient déjà les schémas « datas » et « qualite » : "
                                    "rien n'a été modifié.");
            return false;
        }
    }
    // The collation and the domains live in public and may outlast a dropped datas or qualite,
    // hence their existence tests; the schemas were just found absent and need none. The collation
    // ignores case but not accents (ks-level2) and sorts digits by value (kn), so "lot2" comes
    // before "lot10". They come first because the tables created later may refer to them.
    const QStringList preambule = {
        QStringLiteral("DO $$ BEGIN "
                       "IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'olmu_francais' "
                       "AND collnamespace = 'public'::regnamespace) THEN "
                       "CREATE COLLATION public.olmu_francais (provider = icu, "
                       "locale = 'fr-u-kn-true-ks-level2', deterministic = false); END IF; "
                       "IF NOT EXISTS (SELECT 1 FROM pg_type WHERE typname = 'booleen' "
                       "AND typnamespace = 'public'::regnamespace) THEN "
                       "CREATE DOMAIN public.booleen AS smallint; END IF; "
                       "IF NOT EXISTS (SELECT 1 FROM pg_type WHERE typname = 'date_iso' "
                       "AND typnamespace = 'public'::regnamespace) THEN "
                       "CREATE DOMAIN public.date_iso AS text; END IF; END $$"),
        QStringLiteral("CREATE SCHEMA datas"),
        QStringLiteral("CREATE SCHEMA qualite"),
        QStringLiteral("CREATE TABLE datas.olmu_version (version integer NOT NULL)"),
    };
    for (const QString &sql : preambule) {
        if (!exec(db, sql, error))
            return false;
    }
    // SET LOCAL lasts until the transaction ends, so the caller must have opened one. Unqualified
    // names in the scripts are created in the first schema of the path, while public stays
    // reachable for the domains and the collation.
    for (bool principal : {true, false}) {
        if (!exec(db,
                  QStringLiteral("SET LOCAL search_path TO %1, public").arg(schemaOf(principal)),
                  error))
            return false;
        const QStringList scripts = principal ? storage::deliveredMainScripts()
                                              : storage::deliveredQualityScripts();
        // The list order matters: the schema script comes first, then the rows. Without
        // avecLignes, "datas-schema.sql" runs and "datas-reference.sql" is passed over.
        for (const QString &script : scripts) {
            // The rows of the reference lists come with pg-init only.
            if (!avecLignes && !script.endsWith(QLatin1String("-schema.sql")))
                continue;
            QFile f(QStringLiteral(":/seed/") + script);
            if (!f.open(QIODevice::ReadOnly)) {
                *error = QStringLiteral("Script %1 introuvable").arg(script);
                return false;
            }
            // Kept apart from `error` so that the script's name can be put in front of the
            // engine's message.
            QString why;
            if (!exec(db, traduitScript(QString::fromUtf8(f.readAll())), &why)) {
                *error = script + QStringLiteral(" : ") + why;
                return false;
            }
        }
    }
    // A new database is recorded at VersionSchema directly, so metAJour finds no migration to run
    // on it.
    QSqlQuery version(db);
    version.prepare(QStringLiteral("INSERT INTO datas.olmu_version (version) VALUES (?)"));
    version.addBindValue(VersionSchema);
    if (!version.exec()) {
        *error = engineText(version.lastError());
        return false;
    }
    return true;
}

// Every key counter of both schemas set after the largest key.
bool recaleCompteurs(QSqlDatabase db, QString *error)
{
    QSqlQuery q(db);
    // Identity columns are the ones traduitScript makes out of the AUTOINCREMENT keys.
    if (!q.exec(QStringLiteral("select table_schema, table_name, column_name "
                               "from information_schema.columns where is_identity = 'YES' "
                               "and table_schema in ('datas', 'qualite')"))) {
        *error = engineText(q.lastError());
        return false;
    }
    while (q.next()) {
        const QString table = moteurPostgres().identifiant(q.value(0).toString())
            + QLatin1Char('.') + moteurPostgres().identifiant(q.value(1).toString());
        const QString cle = moteurPostgres().identifiant(q.value(2).toString());
        QSqlQuery set(db);
        // With false as third argument, setval makes the next key exactly the given number: a
        // largest key of 41 gives 42, and an empty table gives 0 + 1 = 1.
        set.prepare(QStringLiteral("select setval(pg_get_serial_sequence(?, ?), "
                                   "coalesce((select max(%1) from %2), 0) + 1, false)")
                        .arg(cle, table));
        // pg_get_serial_sequence parses its first argument as an identifier, so it takes the form
        // built by identifiant, but reads the second literally, so the column name is bound raw.
        set.addBindValue(table);
        set.addBindValue(q.value(2).toString());
        if (!set.exec()) {
            *error = engineText(set.lastError());
            return false;
        }
    }
    return true;
}

// The three roles (created when missing: they belong to the whole server)
// and their rights on both schemas.
bool accordeDroits(QSqlDatabase db, QString *error)
{
    // Order matters. The blanket grant to olmu_saisie comes before the revokes, which would
    // otherwise be undone by it. olmu_admin inherits from olmu_saisie, so what is revoked there
    // must be granted to it directly. ON ALL TABLES covers the tables present at that moment,
    // which is why metAJour calls this again after its migrations.
    QStringList sql = {
        QStringLiteral("DO $$ BEGIN "
                       "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'olmu_lecture') "
                       "THEN CREATE ROLE olmu_lecture NOLOGIN; END IF; "
                       "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'olmu_saisie') "
                       "THEN CREATE ROLE olmu_saisie NOLOGIN; END IF; "
                       "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'olmu_admin') "
                       "THEN CREATE ROLE olmu_admin NOLOGIN; END IF; END $$"),
        QStringLiteral("GRANT olmu_lecture TO olmu_saisie"),
        QStringLiteral("GRANT olmu_saisie TO olmu_admin"),
        QStringLiteral("GRANT USAGE ON SCHEMA datas, qualite TO olmu_lecture"),
        QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA datas, qualite TO olmu_lecture"),
        QStringLiteral("GRANT INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA datas, qualite "
                       "TO olmu_saisie"),
        QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA datas, qualite TO olmu_saisie"),
        QStringLiteral("REVOKE INSERT, UPDATE, DELETE ON datas.olmu_version FROM olmu_saisie"),
        QStringLiteral("GRANT INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA datas, qualite "
                       "TO olmu_admin"),
    };
    // Takes the reference lists back out of the blanket grant made above.
    for (const QString &table : tablesDeReference()) {
        sql << QStringLiteral("REVOKE INSERT, UPDATE, DELETE ON %1 FROM olmu_saisie").arg(table);
        sql << QStringLiteral("GRANT INSERT, UPDATE, DELETE ON %1 TO olmu_admin").arg(table);
    }
    for (const QString &s : std::as_const(sql)) {
        if (!exec(db, s, error))
            return false;
    }
    return true;
}

// Copies every row of `table` of the file `source` into `schema`.
bool copieTable(QSqlDatabase db, QSqlDatabase source, const QString &schema, const QString &table,
                qint64 *lignes, QString *error)
{
    QList<ColonneDeclaree> cible, origine;
    QString why;
    // The table is passed to colonnes by its bare name, so the path must point at the schema being
    // filled.
    if (!exec(db, QStringLiteral("SET LOCAL search_path TO %1, public").arg(schema), error))
        return false;
    if (!moteurPostgres().colonnes(db, table, &cible, &why)
        || !moteurSqlite().colonnes(source, table, &origine, &why)) {
        *error = table + QStringLiteral(" : ") + why;
        return false;
    }
    // Keeps the columns both sides have, in the server's order and spelling. A server column that
    // the file lacks stays out of the INSERT and takes its default. Matching ignores case, as
    // SQLite does for column names: nc_date on the server finds NC_DATE in the file.
    QStringList noms;
    for (const ColonneDeclaree &c : std::as_const(cible)) {
        for (const ColonneDeclaree &o : std::as_const(origine)) {
            if (o.nom.compare(c.nom, Qt::CaseInsensitive) == 0)
                noms << c.nom;
        }
    }
    *lignes = 0;
    if (origine.isEmpty() || noms.isEmpty())
        return true; // a table the file does not have
    // The same columns twice, quoted for each engine; both lists keep the order of `noms`, which
    // ties each value read to its place in the INSERT.
    QStringList lus, ecrits;
    for (const QString &n : std::as_const(noms)) {
        lus << moteurSqlite().identifiant(n);
        ecrits << moteurPostgres().identifiant(n);
    }
    QSqlQuery lecture(source);
    // Rows are read once in sequence, so the result need not be cached in memory.
    lecture.setForwardOnly(true);
    if (!lecture.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                          .arg(lus.join(QLatin1Char(',')), moteurSqlite().identifiant(table),
                               lus.first()))) {
        *error = table + QStringLiteral(" : ") + engineText(lecture.lastError());
        return false;
    }
    const int n = int(noms.size());
    // Rows go out in groups of up to 200 per INSERT: 450 rows make two full groups in the loop and
    // one of 50 in the final call.
    constexpr int ParLot = 200;
    // Flat list of the waiting rows, one after another; it holds enAttente * n values whenever
    // ecrit is called.
    QVariantList valeurs;
    int enAttente = 0;
    auto ecrit = [&]() {
        // Happens for an empty table, or when the row count is a multiple of 200; a VALUES clause
        // without rows would be a syntax error.
        if (enAttente == 0)
            return true;
        QStringList lignesSql;
        QStringList marques(n, QStringLiteral("?"));
        // For three columns this is "(?,?,?)", repeated below once per waiting row.
        const QString une = QLatin1Char('(') + marques.join(QLatin1Char(',')) + QLatin1Char(')');
        for (int i = 0; i < enAttente; ++i)
            lignesSql << une;
        QSqlQuery insertion(db);
        // OVERRIDING SYSTEM VALUE makes the server keep the file's keys even on an identity column
        // that would insist on generating its own.
        insertion.prepare(QStringLiteral("INSERT INTO %1.%2 (%3) OVERRIDING SYSTEM VALUE VALUES %4")
                              .arg(schema, moteurPostgres().identifiant(table),
                                   ecrits.join(QLatin1Char(',')), lignesSql.join(QLatin1Char(','))));
        for (const QVariant &v : std::as_const(valeurs))
            insertion.addBindValue(v);
        if (!insertion.exec()) {
            *error = table + QStringLiteral(" : ") + engineText(insertion.lastError());
            return false;
        }
        // Emptied for the next group; a leftover value would shift the bindings of the following
        // INSERT.
        valeurs.clear();
        enAttente = 0;
        return true;
    };
    while (lecture.next()) {
        for (int i = 0; i < n; ++i)
            valeurs << lecture.value(i);
        ++*lignes;
        if (++enAttente == ParLot && !ecrit())
            return false;
    }
    // Writes the last, incomplete group.
    return ecrit();
}

} // namespace

QString traduitScript(const QString &sql)
{
    QString s = sql;
    // "NC_ID INTEGER PRIMARY KEY AUTOINCREMENT" becomes "NC_ID BIGINT GENERATED BY DEFAULT AS
    // IDENTITY PRIMARY KEY". BY DEFAULT lets scripts insert rows with explicit keys, after which
    // recaleCompteurs must move the counter.
    s.replace(QRegularExpression(QStringLiteral("\\bINTEGER\\s+PRIMARY\\s+KEY\\s+AUTOINCREMENT\\b"),
                                 QRegularExpression::CaseInsensitiveOption),
              QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    // Only a column's type: "  NC_DATE DATE," — never a word of a comment.
    s.replace(QRegularExpression(QStringLiteral("^(\\s+[A-Za-z_][A-Za-z0-9_]*\\s+)BOOLEAN\\b"),
                                 QRegularExpression::MultilineOption),
              QStringLiteral("\\1booleen"));
    // A column itself called DATE keeps its name: "  DATE DATE," gives "  DATE date_iso,". The
    // closing word boundary leaves a type such as DATETIME alone.
    s.replace(QRegularExpression(QStringLiteral("^(\\s+[A-Za-z_][A-Za-z0-9_]*\\s+)DATE\\b"),
                                 QRegularExpression::MultilineOption),
              QStringLiteral("\\1date_iso"));
    return s;
}

QStringList tablesDeReference()
{
    // accordeDroits puts these names into its SQL unquoted, so PostgreSQL folds them to lower
    // case: datas.TypeCout addresses datas.typecout. Each table must exist, or the REVOKE fails
    // and the whole creation is rolled back.
    return {QStringLiteral("datas.TypeCout"),      QStringLiteral("datas.CoutDetail"),
            QStringLiteral("datas.Definition"),    QStringLiteral("datas.Salaire"),
            QStringLiteral("datas.ListeSalaire"),  QStringLiteral("datas.DetailSalaire"),
            QStringLiteral("datas.Environnement"), QStringLiteral("datas.TypePrevention"),
            QStringLiteral("datas.Administration"), QStringLiteral("datas.Version"),
            QStringLiteral("qualite.Categorie"),   QStringLiteral("qualite.Parametres"),
            QStringLiteral("qualite.Decision"),    QStringLiteral("qualite.Molecule"),
            QStringLiteral("qualite.Service"),     QStringLiteral("qualite.Etape"),
            QStringLiteral("qualite.Point"),       QStringLiteral("qualite.Description"),
            QStringLiteral("qualite.Utilisateur")};
}

bool initialise(QSqlDatabase db, QString *error)
{
    if (!db.transaction()) {
        *error = engineText(db.lastError());
        return false;
    }
    // The && chain fixes the order and stops at the first failure. `error` must be non-null and
    // empty on entry, because an empty text is how a failed commit is told from a failed step.
    if (creeSchemas(db, true, error) && recaleCompteurs(db, error) && accordeDroits(db, error)
        && db.commit())
        return true;
    // The steps fill `error` themselves, so an empty text points to the commit; its message is
    // read before the rollback can replace it.
    if (error->isEmpty())
        *error = engineText(db.lastError());
    db.rollback();
    return false;
}

bool importe(QSqlDatabase db, QSqlDatabase principal, QSqlDatabase qualite, QStringList *copies,
             QString *error)
{
    if (!db.transaction()) {
        *error = engineText(db.lastError());
        return false;
    }
    // Shared exit for failures after the transaction has begun, with the same reading of an empty
    // `error` as in initialise.
    auto echec = [&] {
        if (error->isEmpty())
            *error = engineText(db.lastError());
        db.rollback();
        return false;
    };
    if (!creeSchemas(db, false, error))
        return echec();
    for (bool estPrincipal : {true, false}) {
        const QString schema = schemaOf(estPrincipal);
        QSqlQuery tables(db);
        // The list comes from the server, so it is the new layout that decides what is copied.
        // olmu_version is left out because creeSchemas has already written its row.
        tables.prepare(QStringLiteral("select table_name from information_schema.tables "
                                      "where table_schema = ? and table_type = 'BASE TABLE' "
                                      "and table_name <> 'olmu_version' order by table_name"));
        tables.addBindValue(schema);
        if (!tables.exec()) {
            *error = engineText(tables.lastError());
            return echec();
        }
        QStringList noms;
        while (tables.next())
            noms << tables.value(0).toString();
        for (const QString &table : std::as_const(noms)) {
            qint64 lignes = 0;
            if (!copieTable(db, estPrincipal ? principal : qualite, schema, table, &lignes, error))
                return echec();
            // Lines are added as tables are copied, before the commit, so the list describes the
            // database only if importe returns true.
            if (copies)
                copies->append(QStringLiteral("%1.%2 : %3 lignes").arg(schema, table).arg(lignes));
        }
    }
    // Counters can be set only once the copied keys are in place.
    if (!recaleCompteurs(db, error) || !accordeDroits(db, error) || !db.commit())
        return echec();
    return true;
}

int versionBase(QSqlDatabase db, QString *error)
{
    int version = 0;
    QSqlQuery q(db);
    // to_regclass gives null for a missing table where a direct SELECT would raise an error, and
    // an error would abort the transaction metAJour may have open.
    if (!q.exec(QStringLiteral("select to_regclass('datas.olmu_version') is not null")) || !q.next()) {
        *error = engineText(q.lastError());
        return -1;
    }
    if (!q.value(0).toBool())
        return 0;
    // Releases this result before versionSchema uses the same connection.
    q.finish();
    if (!moteurPostgres().versionSchema(db, &version, error))
        return -1;
    return version;
}

bool metAJour(QSqlDatabase db, QStringList *appliquees, QString *error)
{
    // A first reading without a lock, enough to refuse a missing layout or a newer database before
    // a transaction is opened.
    const int depart = versionBase(db, error);
    if (depart < 0)
        return false;
    if (depart == 0) {
        *error = QStringLiteral("La base ne contient pas les données d'Olmu : lancez d'abord "
                                "olmu-cli pg-init ou pg-import.");
        return false;
    }
    if (depart > VersionSchema) {
        *error = messageVersion(depart);
        return false;
    }
    if (!db.transaction()) {
        *error = engineText(db.lastError());
        return false;
    }
    // Two administrators at once: the second waits, then finds nothing to do.
    QString why;
    // EXCLUSIVE mode conflicts with itself and with writers, but plain reads of the version go on.
    // The lock is held until commit or rollback.
    if (!moteurPostgres().verrouEcriture(db, &why)
        || !exec(db, QStringLiteral("LOCK TABLE datas.olmu_version IN EXCLUSIVE MODE"), &why)) {
        db.rollback();
        *error = why;
        return false;
    }
    // Read again under the lock, since another upgrade may have committed while this one waited;
    // `depart` may be out of date by now.
    const int actuelle = versionBase(db, error);
    for (const Migration &m : migrations()) {
        // With a database at 2 and VersionSchema at 4, entries 3 and 4 run while 2 and 5 are
        // skipped.
        if (m.version <= actuelle || m.version > VersionSchema)
            continue;
        QSqlQuery version(db);
        // No WHERE clause: the table holds the single row inserted by creeSchemas.
        version.prepare(QStringLiteral("UPDATE datas.olmu_version SET version = ?"));
        version.addBindValue(m.version);
        if (!exec(db, QString::fromUtf8(m.sql), &why) || !version.exec()) {
            // exec fills `why` when the migration's own SQL fails, so an empty text means the
            // version update failed.
            if (why.isEmpty())
                why = engineText(version.lastError());
            db.rollback();
            *error = QStringLiteral("Migration vers la version %1 : %2").arg(m.version).arg(why);
            return false;
        }
        appliquees->append(QString::fromUtf8(m.description));
    }
    // Tables added by a migration have no rights yet, so they are granted before the commit.
    if (!accordeDroits(db, &why) || !db.commit()) {
        db.rollback();
        *error = why.isEmpty() ? engineText(db.lastError()) : why;
        return false;
    }
    return true;
}

QString messageVersion(int base)
{
    // An equal version would fall through to the text asking for an upgrade, so call this only
    // when the versions differ.
    if (base > VersionSchema)
        return QStringLiteral("La base PostgreSQL est à la version %1 du schéma, plus récente que "
                              "ce programme (version %2) : installez la dernière version d'Olmu "
                              "sur ce poste. Les données s'affichent, aucune ne peut être "
                              "modifiée.")
            .arg(base)
            .arg(VersionSchema);
    return QStringLiteral("La base PostgreSQL est à la version %1 du schéma ; ce programme attend "
                          "la version %2. Un administrateur doit lancer « olmu-cli pg-upgrade ». "
                          "Les données s'affichent, aucune ne peut être modifiée.")
        .arg(base)
        .arg(VersionSchema);
}

} // namespace olmu::pg
