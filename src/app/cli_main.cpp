// olmu-cli [--data DIR] COMMAND ...
#include "app/Cli.h"
#include "cli/CliArgs.h"
#include "cli/CliSauvegarde.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace olmu;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    const cli::CliArgs args = cli::lisArguments(app.arguments().mid(1));
    if (args.help) {
        out << cli::usage();
        return 0;
    }
    if (!args.ok()) {
        err << args.error << '\n' << cli::usage();
        return 1;
    }
    const QString dataDir = QDir(args.dataDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                        : args.dataDir)
                                .absolutePath();
    if (!QFileInfo(dataDir).isDir()) {
        err << "Le dossier « " << QDir::toNativeSeparators(dataDir) << " » n'existe pas.\n";
        return 1;
    }
    // A restore opens nothing: the file it replaces may be damaged.
    if (args.command == QLatin1String("restore")) {
        const int rc = cli::runRestore(dataDir, args.arguments.value(0), out, err);
        out.flush();
        err.flush();
        return rc;
    }

    TdmdDatas dm;
    dm.setDataDir(dataDir);
    QString error;
    if (!dm.OuvreBaseDonnees(&error) || !dm.OuvreBaseQualite(&error)) {
        err << error << '\n';
        err.flush();
        return 1;
    }
    int rc = 1;
    if (args.command == QLatin1String("backup")) {
        rc = cli::runBackup(dm, out, err);
    } else {
        int (*run)(cli::Context &) = nullptr;
        if (args.command == QLatin1String("open"))
            run = cli::runOpen;
        else if (args.command == QLatin1String("cost"))
            run = cli::runCost;
        else
            run = cli::runPeriods;
        QStringList commandArgs = args.arguments;
        if (args.json)
            commandArgs << QStringLiteral("--json");
        cli::Context ctx {&dm, out, err, commandArgs};
        rc = run(ctx);
    }
    out.flush();
    err.flush();
    return rc;
}
