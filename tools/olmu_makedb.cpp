// olmu-makedb [--old] SEEDDIR OUTDIR
// Writes "Datas.ABS" and "Qualite.ABS" into OUTDIR from the SQL scripts of
// SEEDDIR: the files delivered with the program, or with --old the older
// layout that earlier versions wrote (to try the upgrade).
#include "storage/SeedScript.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    err.setEncoding(QStringConverter::Utf8);

    QStringList args = app.arguments().mid(1);
    const bool old = args.removeAll(QStringLiteral("--old")) > 0;
    if (args.size() != 2) {
        err << "Usage : olmu-makedb [--old] DOSSIER_SCRIPTS DOSSIER_SORTIE\n";
        return 2;
    }
    QString error;
    const bool ok = old ? olmu::storage::writeOlderLayout(args.at(1), args.at(0), &error)
                        : olmu::storage::writeDeliveredFiles(args.at(1), args.at(0), &error);
    if (!ok) {
        err << error << '\n';
        return 1;
    }
    return 0;
}
