// olmu-cli open: lists the tables of both files with their row counts.
#include "cli/Cli.h"
#include "storage/Sauvegardes.h"
#include "storage/SqliteFile.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>
#include <algorithm>

namespace olmu::cli {

namespace {

// Tables of a file, sorted by name, without the engine's own tables.
QStringList tablesOf(QSqlDatabase db)
{
    QStringList tables;
    QSqlQuery q(db);
    q.exec(QStringLiteral("select name from sqlite_master where type = 'table' "
                          "and name not like 'sqlite\\_%' escape '\\'"));
    while (q.next())
        tables << q.value(0).toString();
    std::sort(tables.begin(), tables.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return tables;
}

// False, the reason printed on `err`, when a table cannot be counted (a
// damaged file is named as such, with its latest backup).
bool printFile(Context &ctx, const QString &file, QSqlDatabase db)
{
    ctx.out << file << '\n';
    for (const QString &table : tablesOf(db)) {
        // The name comes from the file's own catalogue; an identifier
        // cannot be bound, so it is quoted.
        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select count(*) from \"%1\"").arg(quoted)) || !q.next()) {
            const QSqlError e = q.lastError();
            const int code = e.nativeErrorCode().toInt() & 0xff;
            const QString path = db.databaseName();
            if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
                ctx.err << storage::messageFichierEndommage(
                               path, storage::derniereSauvegarde(ctx.dataDir, file))
                        << "\nDétail : " << e.databaseText() << '\n';
            else
                ctx.err << "La table " << table << " du fichier « "
                        << QDir::toNativeSeparators(path) << " » ne peut pas être lue : "
                        << e.text() << '\n';
            return false;
        }
        ctx.out << "  " << table << " : " << q.value(0).toLongLong() << '\n';
    }
    return true;
}

} // namespace

int runOpen(Context &ctx)
{
    if (!printFile(ctx, QString::fromLatin1(TdmdDatas::MainFileName), ctx.dm->dbMain()))
        return 1;
    if (!printFile(ctx, QString::fromLatin1(TdmdDatas::QualityFileName), ctx.dm->dbQualite()))
        return 1;
    return 0;
}

} // namespace olmu::cli
