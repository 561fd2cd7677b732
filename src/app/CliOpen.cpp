/*
 * Lists both data files on the output: the file name, then one indented line per table with its
 * row count.
 */
#include "app/Cli.h"

#include <QSqlQuery>

namespace olmu::cli {

int runOpen(Context &ctx)
{
    auto print = [&](const QString &file, QSqlDatabase db) {
        ctx.out << file << '\n';
        for (const QString &table : db.tables()) {
            QSqlQuery q(db);
            // Quoted, so that a table name with a space still parses.
            q.exec(QStringLiteral("select count(*) from \"%1\"").arg(table));
            q.next();
            ctx.out << "  " << table << ' ' << q.value(0).toLongLong() << '\n';
        }
    };
    print(QString::fromLatin1(TdmdDatas::MainFileName), ctx.dm->dbMain());
    print(QString::fromLatin1(TdmdDatas::QualityFileName), ctx.dm->dbQualite());
    return 0;
}

} // namespace olmu::cli
