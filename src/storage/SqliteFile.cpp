#include "storage/SqliteFile.h"

#include "storage/FichierSortie.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace olmu::storage {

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
    return true;
}

bool enTeteSqlite(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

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
    if (sqlite3_open_v2(name.constData(), &dest, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(dest ? sqlite3_errmsg(dest) : "out of memory");
        sqlite3_close(dest);
        return fail(why);
    }
    sqlite3_backup *backup = sqlite3_backup_init(dest, "main", source, "main");
    int rc = SQLITE_ERROR;
    if (backup) {
        rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
    }
    const QString why = QString::fromUtf8(sqlite3_errmsg(dest));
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

QString messageLectureSeule(const QString &path)
{
    return QStringLiteral("Le fichier « %1 » est en lecture seule : il ne peut pas être mis à "
                          "jour.")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace olmu::storage
