/*
 * Decides whether a database file can be used, copies it while it is open, and words the French
 * messages about it. The layout tables and tablesRequises describe the two kinds of file, and
 * contientTables compares an open connection with them. handleOf takes the engine's handle out of
 * a Qt connection; litEntiers, the online copy and ecriturePossible build on it to call the engine
 * directly. The functions share no mutable state.
 */
#include "storage/SqliteFile.h"

#include "storage/FichierSortie.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSet>

#include <span>

#include <sqlite3.h>

namespace olmu::storage {

namespace {

// Columns that every file of each kind holds in each table, older layouts
// included (the upgrade adds the newer ones). A table marked optional is one
// that the upgrade creates when missing: its columns are checked only when
// it is there.
struct LayoutTable
{
    const char *table;
    bool required;
    // Written in capitals, since contientTables raises the file's column names to upper case
    // before it compares.
    const char *columns; // separated by blanks
};

// The entries marked required are the same 17 tables that tablesRequises lists for this kind. The
// two lists have to change together, because contientTables takes the required tables from
// tablesRequises and uses this one for the columns.
const LayoutTable LayoutPrincipal[] = {
    {"Calcul", true, "CA_COMPTEUR CA_TYPE CA_TITRE CA_DESCRIPTIF CA_VEROUILLE CA_PASSE CA_GRILLE CA_PREP_ETA CA_PREP_EXT CA_CTRL_ETA CA_CTRL_EXT CA_FT_SURFACE CA_FT_DECONTAMINATION CA_FT_COMPTAGE CA_FT_DECHET CA_FT_ISOLATEUR CA_FT_HOTTE CA_FT_AUTOMATE CA_FT_PREPARATION CA_FT_CONTROLE CA_FT_HYGIENE CA_FT_TRANSPORT CA_FT_EXTERNALISATION"},
    {"Controle", true, "CO_COMPTEUR CO_CALCUL CO_TYPE CO_NOM CO_POURCENTAGE"},
    {"ControleDetail", false, "CD_COMPTEUR CD_CONTROLE CD_QUALITE CD_POURCENTAGE"},
    {"CoutDetail", true, "CD_COMPTEUR CD_TYPECOUT CD_NOM CD_DEFINITION"},
    {"Definition", true, "DE_COMPTEUR DE_NOM DE_DEFINITION"},
    {"DetailSalaire", true, "DS_COMPTEUR DS_LISTE DS_NUMERO DS_POSTE DS_PUBLIC DS_PRIVE DS_ESPIC DS_SALAIRE_PUBLIC DS_SALAIRE_PRIVE DS_SALAIRE_ESPIC"},
    {"Environnement", true, "EN_COMPTEUR EN_NOM EN_PRIX"},
    {"Etablissement", true, "ET_COMPTEUR ET_ID ET_NOM ET_TYPE ET_REFERENT ET_MAIL ET_CP ET_VILLE ET_PREP_ETA ET_PREP_EXT ET_CTRL_ETA ET_CTRL_EXT"},
    {"ListeSalaire", true, "LS_COMPTEUR LS_NOM"},
    {"Maj", true, "MJ_COMPTEUR MJ_DATE MJ_DESCRIPTION"},
    {"Materiel", true, "MA_COMPTEUR MA_CALCUL MA_TYPE MA_NOM MA_NBRE_PREP MA_CT_ACQUISITION MA_CT_MAINTENANCE MA_CT_AMORTISSEMENT MA_AN_FONCT MA_AN_CHOIX"},
    {"Periode", true, "PE_COMPTEUR PE_QUALITE"},
    {"PeriodeDetail", true, "PD_COMPTEUR PD_PERIODE PD_CATEGORIE PD_TYPECOUT PD_COUTDETAIL PD_NOMBRE PD_PE"},
    {"Personnel", true, "PE_COMPTEUR PE_CALCUL PE_TYPE PE_NOM PE_POURCENTAGE"},
    {"PersonnelDetail", false, "PN_COMPTEUR PN_PERSONNEL PN_QUALITE PN_POURCENTAGE"},
    {"Prevention", false, "PR_COMPTEUR PR_CALCUL PR_TYPE PR_NOM PR_POURCENTAGE"},
    {"PreventionDetail", false, "PD_COMPTEUR PD_PREVENTION PD_QUALITE PD_POURCENTAGE"},
    {"Qualite", true, "QU_COMPTEUR"},
    {"Salaire", true, "SA_COMPTEUR SA_POSTE SA_PUBLIC SA_PRIVE SA_ESPIC SA_SALAIRE_PUBLIC SA_SALAIRE_PRIVE SA_SALAIRE_ESPIC"},
    {"Texte", true, "TE_COMPTEUR TE_CLUB"},
    {"TypeCout", true, "TC_COMPTEUR TC_NOM TC_DEFINITION TC_CATEGORIE"},
    {"TypePrevention", false, "TP_COMPTEUR TP_NOM"},
};

// Eleven required tables, as in tablesRequises, and Molecule as the optional one. A column added
// here makes contientTables refuse every file whose table lacks it.
const LayoutTable LayoutQualite[] = {
    {"Categorie", true, "CA_COMPTEUR CA_NOM"},
    {"Decision", true, "DE_COMPTEUR DE_NOM"},
    {"Description", true, "DE_COMPTEUR DE_NOM DE_POINT DE_MASQUER DE_DECISION"},
    {"Etape", true, "ET_COMPTEUR ET_NOM ET_MASQUER"},
    {"Etape_NonConformite", true, "EN_COMPTEUR EN_NC EN_ETAPE EN_POINT EN_DESCRIPTION EN_DESCRIPTION_AUTRE EN_DECISION EN_GR_PATIENT EN_GR_PERSONNEL EN_GR_PROCESS"},
    {"Molecule", false, "MO_COMPTEUR MO_NOM"},
    {"NonConformite", true, "NC_COMPTEUR NC_NUMERO NC_DATE NC_SAISI_PAR NC_PERSONNE NC_COMMENTAIRE NC_EQ_ISOLATEUR NC_EQ_STERILITE NC_EQ_STERILITE_AUTRE NC_EQ_ACIDE NC_EQ_ACIDE_AUTRE NC_EQ_AUTOMATE NC_EQ_AUTOMATE_AUTRE NC_EQ_MAINTENANCE NC_EQ_MAINTENANCE_AUTRE NC_EQ_REFIGERATEUR NC_EQ_PC NC_EQ_ELECTRICITE NC_EQ_FUITE NC_EQ_CONGELATEUR NC_EQ_IMPRIMANTE NC_EQ_RESEAU NC_EQ_INCENDIE NC_EN_ZAC NC_EN_ELIMINATION_AUTRE NC_EN_ELIMINATION NC_EN_ZAC_AUTRE NC_EN_DATE NC_EN_LECTURE NC_EN_LOCALISATION NC_EN_MAINTENANCE NC_EN_MAINTENANCE_AUTRE NC_ORDONNANCIER NC_SERVICE NC_HO_HOTTE NC_HO_REFIGERATEUR NC_HO_PC NC_HO_ELECTRICITE NC_HO_FUITE NC_HO_CONGELATEUR NC_HO_IMPRIMANTE NC_HO_RESEAU NC_HO_INCENDIE NC_HO_FLUX NC_HO_FLUX_AUTRE NC_HO_MAINTENANCE NC_HO_MAINTENANCE_AUTRE"},
    {"Parametres", true, "PA_COMPTEUR PA_NOM PA_CATEGORIE PA_ADMIN"},
    {"Periode", true, "PE_COMPTEUR PE_DEBUT PE_FIN PE_NB_PREP PE_NB_NC PE_PCT_NC"},
    {"Point", true, "PO_COMPTEUR PO_NOM PO_ETAPE PO_MASQUER"},
    {"Service", true, "SE_COMPTEUR SE_NOM"},
    {"Utilisateur", true, "UT_COMPTEUR UT_NOM"},
};

} // namespace

QString nomFichier(TypeFichier type)
{
    return type == TypeFichier::Principal ? QStringLiteral("Datas.ABS")
                                          : QStringLiteral("Qualite.ABS");
}

QStringList tablesRequises(TypeFichier type)
{
    if (type == TypeFichier::Principal)
        return {QStringLiteral("Etablissement"), QStringLiteral("Texte"),
                QStringLiteral("Calcul"),        QStringLiteral("Materiel"),
                QStringLiteral("Personnel"),     QStringLiteral("Controle"),
                QStringLiteral("Salaire"),       QStringLiteral("ListeSalaire"),
                QStringLiteral("DetailSalaire"), QStringLiteral("Environnement"),
                QStringLiteral("TypeCout"),      QStringLiteral("CoutDetail"),
                QStringLiteral("Definition"),    QStringLiteral("Qualite"),
                QStringLiteral("Periode"),       QStringLiteral("PeriodeDetail"),
                QStringLiteral("Maj")};
    return {QStringLiteral("NonConformite"), QStringLiteral("Etape_NonConformite"),
            QStringLiteral("Etape"),         QStringLiteral("Point"),
            QStringLiteral("Description"),   QStringLiteral("Decision"),
            QStringLiteral("Categorie"),     QStringLiteral("Parametres"),
            QStringLiteral("Utilisateur"),   QStringLiteral("Service"),
            QStringLiteral("Periode")};
}

// Works in two passes. The first reads the catalogue and requires each name of tablesRequises; the
// second goes through the layout and requires the columns of each table that is present. It stops
// at the first thing missing, so the reason names one table or one column, not a full list.
bool contientTables(const QSqlDatabase &db, TypeFichier type, QString *reason)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select name from sqlite_master where type = 'table'"))) {
        if (reason)
            *reason = q.lastError().databaseText().isEmpty() ? q.lastError().text()
                                                             : q.lastError().databaseText();
        return false;
    }
    QStringList present;
    while (q.next())
        present << q.value(0).toString().toLower();
    // next() also returns false when reading stops on an error; without this test a half-read
    // catalogue would be reported as a missing table.
    if (q.lastError().isValid()) {
        if (reason)
            *reason = q.lastError().databaseText();
        return false;
    }
    for (const QString &table : tablesRequises(type)) {
        if (!present.contains(table.toLower())) {
            if (reason)
                *reason = QStringLiteral("table %1 absente").arg(table);
            return false;
        }
    }
    // Each table's columns: a file without one of them would open and then
    // write rows that lack it.
    const std::span<const LayoutTable> layout = type == TypeFichier::Principal
        ? std::span<const LayoutTable>(LayoutPrincipal)
        : std::span<const LayoutTable>(LayoutQualite);
    for (const LayoutTable &t : layout) {
        const QString table = QString::fromLatin1(t.table);
        if (!present.contains(table.toLower()))
            continue; // an optional one: the upgrade creates it
        QSqlQuery c(db);
        c.prepare(QStringLiteral("select name from pragma_table_info(?)"));
        c.addBindValue(table);
        if (!c.exec()) {
            if (reason)
                *reason = c.lastError().databaseText().isEmpty() ? c.lastError().text()
                                                                 : c.lastError().databaseText();
            return false;
        }
        QSet<QString> columns;
        while (c.next())
            columns.insert(c.value(0).toString().toUpper());
        for (const QString &column :
             QString::fromLatin1(t.columns).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Columns beyond the list are ignored. A Maj table with only MJ_COMPTEUR and MJ_DATE
            // gives "colonne MJ_DESCRIPTION absente de la table Maj".
            if (!columns.contains(column)) {
                if (reason)
                    *reason = QStringLiteral("colonne %1 absente de la table %2").arg(column, table);
                return false;
            }
        }
    }
    return true;
}

bool enTeteSqlite(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The signature is 15 characters and a zero byte. The explicit length 16 keeps that zero in
    // the comparison, and a shorter file yields fewer bytes and so does not match.
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// The returned pointer still belongs to the connection: callers must not close it, and it is valid
// only while the connection stays open.
sqlite3 *handleOf(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // The type name is checked before the cast, because the variant of another driver would hold a
    // different kind of handle.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// Without an engine handle the query goes through QSqlQuery; otherwise the statement is prepared,
// bound and stepped here. Values are added to what `keys` already holds, and on the direct path
// rows read before an error stay in it, so a caller has to look at the return value first.
bool litEntiers(const QSqlDatabase &db, const QString &sql, const QVariantList &binds,
                QVector<qint64> &keys, QString *error)
{
    sqlite3 *h = handleOf(db);
    if (!h) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant &b : binds)
            q.addBindValue(b);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        while (q.next())
            keys.append(q.value(0).toLongLong());
        return true;
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    // rc carries the state through the direct path: once a call fails, the remaining bindings and
    // the stepping are skipped and control falls through to the error text and the finalize.
    int rc = sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &st, nullptr);
    // Values are bound as the Qt driver binds them, so that both paths
    // compare alike.
    for (int i = 0; rc == SQLITE_OK && i < binds.size(); ++i) {
        const QVariant &b = binds.at(i);
        switch (b.isNull() ? QMetaType::UnknownType : b.typeId()) {
        case QMetaType::UnknownType:
            rc = sqlite3_bind_null(st, i + 1);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(st, i + 1, b.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(st, i + 1, b.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = b.toByteArray();
            // SQLITE_TRANSIENT makes the engine take its own copy: `bytes` is destroyed at the end
            // of this case, before the statement is stepped.
            rc = sqlite3_bind_blob64(st, i + 1, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = b.toString().toUtf8();
            rc = sqlite3_bind_text64(st, i + 1, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            keys.append(sqlite3_column_int64(st, 0));
        // SQLITE_DONE is the normal end of the rows; it is turned into SQLITE_OK so that one test
        // below covers preparing, binding and reading.
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK && error)
        *error = QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_finalize(st);
    return rc == SQLITE_OK;
}

void reserveAuProprietaire(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Copies through a temporary file: FichierSortie creates it, the engine fills it through a second
// connection, and valide is called only after the backup has reached its end. The caller keeps
// ownership of `source`, which is not closed here.
bool copieEnLigne(sqlite3 *source, const QString &target, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("La copie de sauvegarde « %1 » n'a pas pu être écrite : %2")
                         .arg(QDir::toNativeSeparators(target), why);
        return false;
    };
    if (!source)
        return fail(QStringLiteral("base de données fermée"));
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return fail(QStringLiteral("dossier impossible à créer"));
    // Created empty first, owner only, before any data is in it; checked and
    // renamed as every output.
    FichierSortie sortie(target, Destination::Sauvegarde);
    QString refus;
    if (!sortie.ouvre(&refus)) {
        if (error)
            *error = refus;
        return false;
    }
    sortie.fermeTemporaire();
    const QString temp = sortie.temporaire();
    sqlite3 *dest = nullptr;
    const QByteArray name = QFile::encodeName(temp);
    // Opened without SQLITE_OPEN_CREATE: the file must be the one created above, with its
    // permissions, and a missing one is an error instead of a new file with default rights.
    if (sqlite3_open_v2(name.constData(), &dest, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(dest ? sqlite3_errmsg(dest) : "out of memory");
        // A failed open usually still returns a handle, which has to be closed; it is null when
        // memory ran out. The message is copied out first because it belongs to the handle.
        sqlite3_close(dest);
        return fail(why);
    }
    sqlite3_backup *backup = sqlite3_backup_init(dest, "main", source, "main");
    // Stands as the result when sqlite3_backup_init returns null, so that case fails below like a
    // failed step.
    int rc = SQLITE_ERROR;
    if (backup) {
        // -1 copies all the pages in one call. There is no retry loop here: waiting is left to the
        // busy timeout of the source connection.
        rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
    }
    const QString why = QString::fromUtf8(sqlite3_errmsg(dest));
    // Closed before valide is called, so this connection no longer holds the file when it is
    // renamed.
    sqlite3_close(dest);
    QFile::remove(temp + QStringLiteral("-journal"));
    if (rc != SQLITE_DONE)
        return fail(rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? QStringLiteral("fichier verrouillé")
                                                             : why);
    if (!sortie.valide(&refus)) {
        if (error)
            *error = refus;
        return false;
    }
    return true;
}

bool copieEnLigne(const QSqlDatabase &source, const QString &target, QString *error)
{
    return copieEnLigne(handleOf(source), target, error);
}

bool copieEnLigneDuFichier(const QString &source, const QString &target, QString *error)
{
    sqlite3 *db = nullptr;
    const QByteArray name = QFile::encodeName(source);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        if (error)
            *error = QStringLiteral("Le fichier « %1 » ne peut pas être lu : %2")
                         .arg(QDir::toNativeSeparators(source),
                              QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"));
        sqlite3_close(db);
        return false;
    }
    // Lets a lock held by another connection clear for up to 3 seconds; after that the copy fails
    // with "fichier verrouillé".
    sqlite3_busy_timeout(db, 3000);
    const bool ok = copieEnLigne(db, target, error);
    sqlite3_close(db);
    return ok;
}

QString verifieRapidement(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA quick_check(10)")))
        return q.lastError().databaseText().isEmpty() ? q.lastError().text()
                                                      : q.lastError().databaseText();
    QStringList problems;
    while (q.next())
        problems << q.value(0).toString();
    if (q.lastError().isValid())
        problems << q.lastError().databaseText();
    // A sound file gives exactly one row, "ok". The whole list is compared, so "ok" followed by an
    // error still counts as a problem.
    if (problems == QStringList {QStringLiteral("ok")})
        return {};
    return problems.isEmpty() ? QStringLiteral("vérification impossible")
                              : problems.join(QLatin1Char('\n'));
}

QString messageFichierInvalide(const QString &path)
{
    return QStringLiteral("Le fichier « %1 » n'est pas une base Olmu valide")
        .arg(QDir::toNativeSeparators(path));
}

// The tests go from absent to folder to special file, and end with a trial opening. The type tests
// must stay ahead of that opening, which could block on a pipe.
QString obstacleOuverture(const QString &path)
{
    const QFileInfo info(path);
    const QString name = QDir::toNativeSeparators(info.absoluteFilePath());
    // A missing file is not an obstacle: the result is empty, and a caller that needs the file has
    // to test for it itself.
    if (!info.exists())
        return {};
    if (info.isDir())
        return QStringLiteral("« %1 » est un dossier et non un fichier de données : il ne peut "
                              "pas être ouvert.")
            .arg(name);
    if (!info.isFile())
        return QStringLiteral("« %1 » n'est pas un fichier ordinaire (périphérique, tube…) : il "
                              "ne peut pas être ouvert.")
            .arg(name);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (f.error() == QFileDevice::PermissionsError || !info.isReadable())
            return QStringLiteral("Le fichier « %1 » ne peut pas être ouvert : vous n'avez pas le "
                                  "droit de le lire. Demandez à l'administrateur du poste de vous "
                                  "donner les droits de lecture et d'écriture sur ce fichier.")
                .arg(name);
        return QStringLiteral("Le fichier « %1 » ne peut pas être ouvert : %2")
            .arg(name, f.errorString());
    }
    return {};
}

QString messageFichierInvalide(const QString &path, const QString &latestBackup)
{
    QString text = messageFichierInvalide(path);
    // The base message has no full stop, so the added text starts with one. Both %1 are filled by
    // the single arg call.
    if (!latestBackup.isEmpty())
        text += QStringLiteral(".\nDernière sauvegarde : « %1 ».\n"
                               "Pour la remettre en place : olmu-cli restore \"%1\"")
                    .arg(QDir::toNativeSeparators(latestBackup));
    return text;
}

QString messageFichierOccupe(const QString &path)
{
    return QStringLiteral("Le fichier « %1 » est utilisé par un autre programme : il ne peut pas "
                          "être ouvert pour le moment. Fermez cet autre programme puis "
                          "réessayez.")
        .arg(QDir::toNativeSeparators(path));
}

QString messageFichierEndommage(const QString &path, const QString &latestBackup)
{
    QString text = QStringLiteral("Le fichier « %1 » est endommagé : il n'a pas été modifié.")
                       .arg(QDir::toNativeSeparators(path));
    if (latestBackup.isEmpty())
        text += QStringLiteral("\nAucune sauvegarde n'a été trouvée.");
    else
        text += QStringLiteral("\nDernière sauvegarde : « %1 ».\n"
                               "Pour la remettre en place : olmu-cli restore \"%1\"")
                    .arg(QDir::toNativeSeparators(latestBackup));
    return text;
}

// The connection must not already be in a transaction: BEGIN IMMEDIATE would then fail with an
// error other than busy, and the file would be reported as not writable.
bool ecriturePossible(const QSqlDatabase &db, QString *reason)
{
    auto refus = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    sqlite3 *handle = handleOf(db);
    // Without an engine handle this test is skipped and the trial write alone decides. The engine
    // answers 1 for read-only, 0 for writable and -1 for an unknown database name.
    if (handle && sqlite3_db_readonly(handle, "main") == 1)
        return refus(QStringLiteral("fichier ouvert en lecture seule"));
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return refus(q.lastError().text());
    const int version = q.value(0).toInt();
    // Ends the read, so that this statement is no longer open when the transaction begins.
    q.finish();
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        // The low byte is the primary code: an extended 261 gives 261 & 255 = 5, which is
        // SQLITE_BUSY.
        const int code = q.lastError().nativeErrorCode().toInt() & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            return true;
        return refus(q.lastError().text());
    }
    const bool ok = q.exec(QStringLiteral("PRAGMA user_version=%1").arg(version));
    // Saved before ROLLBACK, whose own execution replaces the query's last error.
    const QString why = ok ? QString() : q.lastError().text();
    q.exec(QStringLiteral("ROLLBACK"));
    return ok || refus(why);
}

// `reason` is set in brackets inside the sentence, so it reads best as a short phrase without a
// full stop, such as "fichier ouvert en lecture seule".
QString messageOuvertEnLectureSeule(const QString &path, const QString &reason)
{
    return QStringLiteral("Le fichier « %1 » ne peut pas être modifié (%2) : Olmu l'ouvre en "
                          "lecture seule. Les données s'affichent, aucune ne peut être saisie ni "
                          "supprimée.\nPour travailler, demandez le droit d'écrire dans ce fichier "
                          "et dans son dossier, puis relancez Olmu.")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString messageLectureSeule(const QString &path)
{
    return QStringLiteral("Le fichier « %1 » est en lecture seule : il ne peut pas être mis à "
                          "jour.")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace olmu::storage
