// olmu-cli backup: a snapshot of both open files now, into the backup folder
// beside them.
#include "cli/Cli.h"

#include <QDir>

namespace olmu::cli {

int runBackup(Context &ctx)
{
    QStringList written;
    QString error;
    if (!ctx.dm->sauvegarde(false, &written, &error)) {
        ctx.err << error << '\n';
        return 1;
    }
    for (const QString &path : written)
        ctx.out << "Sauvegarde : " << QDir::toNativeSeparators(path) << '\n';
    return 0;
}

} // namespace olmu::cli
