// Commands of the command-line tool olmu-cli, one file per command, each a
// thin layer over the core: it reads its arguments, calls a rule and prints
// the values it returns. The files a command needs are opened (locked,
// checked, upgraded) exactly as the program opens them before it runs; only
// the table objects it reads are opened (cli/Dispatcher.cpp).
#pragma once

#include "storage/Datas_dmd.h"
#include "storage/DossierDonnees.h"

#include <QStringList>
#include <QTextStream>

namespace olmu::cli {

struct Context
{
    TdmdDatas *dm;
    QTextStream &out;
    QTextStream &err;
    QStringList args; // the command's own arguments (after the command name)
    QString dataDir; // folder of the two files
};

int runOpen(Context &ctx); // olmu-cli open
int runCost(Context &ctx); // olmu-cli cost ID [--json] [--detail]
int runPeriods(Context &ctx); // olmu-cli periods [--json]
// Recomputes the open periods as `periods` does; false, the reason printed,
// when nothing could be written (a read-only or busy file).
bool recomputePeriods(Context &ctx);
int runBackup(Context &ctx); // olmu-cli backup
int runRestore(Context &ctx); // olmu-cli restore FILE (dm is null: nothing is opened)
int runReport(Context &ctx); // olmu-cli report KIND ARGS... --out FILE

// True for the report command, which lays out text and needs the font system.
bool needsGuiApplication(int argc, char **argv);
int runExport(Context &ctx); // olmu-cli export PE_COMPTEUR liste|detail --out FILE.xlsx
int runAnalyse(Context &ctx); // olmu-cli analyse [--rows ...] [--cols ...] [--values ...] ...
QString aideAnalyse(); // olmu-cli analyse --help: the usage, the fields and the date parts
int runRegister(Context &ctx); // olmu-cli register
int runUpload(Context &ctx); // olmu-cli upload
int runUpdate(Context &ctx); // olmu-cli update --check (dm is null)
int runImport(Context &ctx); // olmu-cli import FILE [--sheet ...] [--mapping ...] [--dry-run] [--json]
int runCompare(Context &ctx); // olmu-cli compare ID ID [ID...] [--json]
int runSensitivity(Context &ctx); // olmu-cli sensitivity ID [--step 10] [--json]
int runRates(Context &ctx); // olmu-cli rates [--json]
int runPareto(Context &ctx); // olmu-cli pareto --field F [--period K] [--level nc|steps] [--json]
int runCriticality(Context &ctx); // olmu-cli criticality [--gravity G] [--period K] [--json]
// olmu-cli where [--json]: the data folder (chosen by `choix`), the settings
// file, the backup folder (dm is null; nothing is created)
int runWhere(Context &ctx, storage::OrigineDonnees choix);
int runCheck(Context &ctx); // olmu-cli check [--json] (dm is null: reads both files itself)
int runPgInit(Context &ctx); // olmu-cli pg-init (dm is null)
int runPgUpgrade(Context &ctx); // olmu-cli pg-upgrade (dm is null)
int runPgImport(Context &ctx); // olmu-cli pg-import --data DIR (dm holds the files)

// olmu-cli [--data DIR] COMMAND ...: `args` without the program name, read
// whole first (cli/CliArgs.h). `defaultDataDir` is used when --data is not
// given. --help prints the usage on `out` and returns 0. Returns the exit
// code. `defaultDataDir` is the program's folder: the data folder is the one
// storage::choisitDossierDonnees picks from it, --data and OLMU_DATA.
int dispatch(QStringList args, const QString &defaultDataDir, QTextStream &out, QTextStream &err);

} // namespace olmu::cli
