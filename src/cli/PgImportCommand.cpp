// olmu-cli pg-import --data DOSSIER: the two files of the folder copied into
// an empty PostgreSQL database, every key and number kept, in one
// transaction. The files are opened (locked, checked, upgraded) as for any
// command, and left as they are.
#include "cli/Cli.h"
#include "cli/CliServeur.h"
#include "storage/SchemaPostgres.h"

#include <QDir>

namespace olmu::cli {

int runPgImport(Context &ctx)
{
    pg::Parametres p;
    QSqlDatabase db;
    if (!ouvreAdministration(ctx, &p, &db))
        return 1;
    QString error;
    QStringList copies;
    const bool ok = pg::importe(db, ctx.dm->dbMain(), ctx.dm->dbQualite(), &copies, &error);
    db.close();
    if (!ok) {
        ctx.err << QStringLiteral("Les fichiers de « %1 » n'ont pas été copiés dans « %2 » : rien "
                                  "n'a été écrit.")
                       .arg(QDir::toNativeSeparators(ctx.dataDir), p.description())
                << '\n'
                << error << '\n';
        return 1;
    }
    for (const QString &c : std::as_const(copies))
        ctx.out << c << '\n';
    ctx.out << QStringLiteral("Fichiers de « %1 » copiés dans « %2 ».")
                   .arg(QDir::toNativeSeparators(ctx.dataDir), p.description())
            << '\n';
    return 0;
}

} // namespace olmu::cli
