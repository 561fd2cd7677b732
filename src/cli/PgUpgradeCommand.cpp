// olmu-cli pg-upgrade: the migrations the server's schema lacks, each run
// once; an administrator's act (workstations never upgrade at start).
#include "cli/Cli.h"
#include "cli/CliServeur.h"
#include "storage/SchemaPostgres.h"

namespace olmu::cli {

int runPgUpgrade(Context &ctx)
{
    pg::Parametres p;
    QSqlDatabase db;
    if (!ouvreAdministration(ctx, &p, &db))
        return 1;
    QString error;
    QStringList appliquees;
    const bool ok = pg::metAJour(db, &appliquees, &error);
    db.close();
    if (!ok) {
        ctx.err << error << '\n';
        return 1;
    }
    for (const QString &a : std::as_const(appliquees))
        ctx.out << a << '\n';
    ctx.out << (appliquees.isEmpty()
                    ? QStringLiteral("La base est déjà à la version %1 du schéma.")
                    : QStringLiteral("La base est maintenant à la version %1 du schéma."))
                   .arg(pg::VersionSchema)
            << '\n';
    return 0;
}

} // namespace olmu::cli
