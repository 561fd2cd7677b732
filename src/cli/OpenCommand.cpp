// olmu-cli open: lists the tables of both files with their row counts.
#include "cli/Cli.h"

#include <QSqlQuery>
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

void printFile(QTextStream &out, const QString &file, QSqlDatabase db)
{
    out << file << '\n';
    for (const QString &table : tablesOf(db)) {
        // The name comes from the file's own catalogue; an identifier
        // cannot be bound, so it is quoted.
        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        QSqlQuery q(db);
        qint64 count = 0;
        if (q.exec(QStringLiteral("select count(*) from \"%1\"").arg(quoted)) && q.next())
            count = q.value(0).toLongLong();
        out << "  " << table << " : " << count << '\n';
    }
}

} // namespace

int runOpen(Context &ctx)
{
    printFile(ctx.out, QString::fromLatin1(TdmdDatas::MainFileName), ctx.dm->dbMain());
    printFile(ctx.out, QString::fromLatin1(TdmdDatas::QualityFileName), ctx.dm->dbQualite());
    return 0;
}

} // namespace olmu::cli
