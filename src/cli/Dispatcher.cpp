// Reads the command line, picks the command, opens both files, runs the
// command.
#include "cli/Cli.h"
#include "cli/CliArgs.h"

#include <QDir>
#include <QFileInfo>

namespace olmu::cli {

namespace {

using Command = int (*)(Context &);

struct Entry
{
    const char *name;
    Command run;
    bool opensFiles; // false: the command opens nothing itself
};

// Every command of the tool; add a line here (and one in CliArgs.cpp) for a
// new one.
constexpr Entry Commands[] = {
    {"open", runOpen, true},         {"cost", runCost, true},       {"periods", runPeriods, true},
    {"backup", runBackup, true},     {"restore", runRestore, false}, {"register", runRegister, true},
    {"upload", runUpload, true},     {"update", runUpdate, true},   {"report", runReport, true},
    {"export", runExport, true},     {"analyse", runAnalyse, true},
};

} // namespace

int dispatch(QStringList args, const QString &defaultDataDir, QTextStream &out, QTextStream &err)
{
    const CliArgs line = lisArguments(args);
    if (line.help) {
        out << usage();
        out.flush();
        return 0;
    }
    if (!line.ok()) {
        err << line.error << '\n' << usage();
        err.flush();
        return 1;
    }
    const Entry *entry = nullptr;
    for (const Entry &e : Commands) {
        if (line.command == QLatin1String(e.name))
            entry = &e;
    }
    if (!entry) {
        err << usage();
        err.flush();
        return 1;
    }
    const QString dataDir
        = QDir(line.dataDir.isEmpty() ? defaultDataDir : line.dataDir).absolutePath();
    if (!QFileInfo(dataDir).isDir()) {
        err << "Le dossier « " << QDir::toNativeSeparators(dataDir) << " » n'existe pas.\n";
        err.flush();
        return 1;
    }
    QStringList commandArgs = line.arguments;
    if (line.json)
        commandArgs << QStringLiteral("--json");

    int rc = 1;
    if (!entry->opensFiles) {
        Context ctx {nullptr, out, err, commandArgs, dataDir};
        rc = entry->run(ctx);
    } else {
        TdmdDatas dm;
        dm.setDataDir(dataDir);
        QString error;
        if (!dm.OuvreBaseDonnees(&error) || !dm.OuvreBaseQualite(&error)) {
            err << error << '\n';
            err.flush();
            return 1;
        }
        Context ctx {&dm, out, err, commandArgs, dataDir};
        rc = entry->run(ctx);
    }
    out.flush();
    err.flush();
    return rc;
}

} // namespace olmu::cli
