// olmu-cli pg-init: the program's schemas, tables, reference rows and roles
// on an empty PostgreSQL database.
#include "cli/Cli.h"
#include "cli/CliServeur.h"
#include "storage/SchemaPostgres.h"

namespace olmu::cli {

int runPgInit(Context &ctx)
{
    pg::Parametres p;
    QSqlDatabase db;
    if (!ouvreAdministration(ctx, &p, &db))
        return 1;
    QString error;
    const bool ok = pg::initialise(db, &error);
    db.close();
    if (!ok) {
        ctx.err << QStringLiteral("La base « %1 » n'a pas été préparée : ").arg(p.description())
                << error << '\n';
        return 1;
    }
    ctx.out << QStringLiteral("Base « %1 » préparée (schémas datas et qualite, version %2, rôles "
                              "olmu_lecture, olmu_saisie et olmu_admin).")
                   .arg(p.description())
                   .arg(pg::VersionSchema)
            << '\n';
    return 0;
}

} // namespace olmu::cli
