// olmu-cli [--data DIR] COMMAND ...
#include "app/Cli.h"
#include "cli/RegisterCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace olmu;

// Returns the exit code 1 itself, so that a wrong command line ends with "return usage(err)".
static int usage(QTextStream &err)
{
    err << "Usage : olmu-cli [--data DOSSIER] open\n"
           "        olmu-cli [--data DOSSIER] cost ID [--json]\n"
           "        olmu-cli [--data DOSSIER] periods [--json]\n"
           "        olmu-cli [--data DOSSIER] export PE_COMPTEUR liste|detail --out FICHIER.xlsx\n"
           "        olmu-cli [--data DOSSIER] analyse [--rows ...] [--cols ...] [--values ...]\n"
           "                 [--filter ...] [--json|--csv]\n";
    err.flush();
    return 1;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    QStringList args = app.arguments().mid(1);
    QString dataDir = QCoreApplication::applicationDirPath();
    // --data counts only as the first argument and with a value after it. "--data X open" leaves
    // "open" as the command, while a lone "--data" is taken for a command name and ends in the
    // usage text.
    if (args.size() >= 2 && args.at(0) == QLatin1String("--data")) {
        dataDir = args.at(1);
        args = args.mid(2);
    }
    if (args.isEmpty())
        return usage(err);
    const QString command = args.takeFirst();
    // The command is resolved before the databases are opened, so an unknown name gets the usage
    // text without touching the files.
    int (*run)(cli::Context &) = nullptr;
    if (command == QLatin1String("open"))
        run = cli::runOpen;
    else if (command == QLatin1String("cost"))
        run = cli::runCost;
    else if (command == QLatin1String("periods"))
        run = cli::runPeriods;
    else if (command == QLatin1String("export"))
        run = cli::runExport;
    else if (command == QLatin1String("analyse"))
        run = cli::runAnalyse;
    else
        return usage(err);

    TdmdDatas dm;
    dm.setDataDir(QDir(dataDir).absolutePath());
    QString error;
    // The quality database is tried only once the main one is open, so error holds the message of
    // the one that failed.
    if (!dm.OuvreBaseDonnees(&error) || !dm.OuvreBaseQualite(&error)) {
        err << error << '\n';
        err.flush();
        return 1;
    }
    // args now holds only what follows the command name.
    cli::Context ctx {&dm, out, err, args};
    const int rc = run(ctx);
    out.flush();
    err.flush();
    return rc;
}
