// Picks the command, opens both files, runs the command.
#include "cli/Cli.h"
#include "cli/NetCommands.h"

#include <QDir>

namespace olmu::cli {

namespace {

using Command = int (*)(Context &);

struct Entry
{
    const char *name;
    Command run;
};

// Every command of the tool; add a line here for a new one.
constexpr Entry Commands[] = {
    {"open", runOpen},
    {"cost", runCost},
    {"periods", runPeriods},
    {"register", runRegister},
    {"upload", runUpload},
    {"update", runUpdate},
    {"report", runReport},
    {"export", runExport},
    {"analyse", runAnalyse},
};

int usage(QTextStream &err)
{
    err << "Usage : olmu-cli [--data DOSSIER] open\n"
           "        olmu-cli [--data DOSSIER] cost ID [--json]\n"
           "        olmu-cli [--data DOSSIER] periods [--json]\n"
           "        olmu-cli [--data DOSSIER] register\n"
           "        olmu-cli [--data DOSSIER] upload\n"
           "        olmu-cli [--data DOSSIER] update --check\n"
           "        olmu-cli [--data DOSSIER] report results|sheet|period|stages [CLE] --out FICHIER\n"
           "        olmu-cli [--data DOSSIER] export PE_COMPTEUR liste|detail --out FICHIER.xlsx\n"
           "        olmu-cli [--data DOSSIER] analyse [--rows ...] [--cols ...] [--values ...]\n"
           "                 [--filter ...] [--json|--csv]\n";
    err.flush();
    return 1;
}

} // namespace

int dispatch(QStringList args, const QString &defaultDataDir, QTextStream &out, QTextStream &err)
{
    QString dataDir = defaultDataDir;
    if (args.size() >= 2 && args.at(0) == QLatin1String("--data")) {
        dataDir = args.at(1);
        args = args.mid(2);
    }
    if (args.isEmpty())
        return usage(err);
    const QString name = args.takeFirst();
    Command run = nullptr;
    for (const Entry &e : Commands) {
        if (name == QLatin1String(e.name))
            run = e.run;
    }
    if (!run)
        return usage(err);

    TdmdDatas dm;
    dm.setDataDir(QDir(dataDir).absolutePath());
    QString error;
    if (!dm.OuvreBaseDonnees(&error) || !dm.OuvreBaseQualite(&error)) {
        err << error << '\n';
        err.flush();
        return 1;
    }
    Context ctx {&dm, out, err, args};
    const int rc = run(ctx);
    out.flush();
    err.flush();
    return rc;
}

} // namespace olmu::cli
