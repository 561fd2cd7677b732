// Commands of the command-line tool olmu-cli, one file per command, each a
// thin layer over the core: it reads its arguments, calls a rule and prints
// the values it returns. Both files are opened exactly as the program opens
// them before a command runs.
#pragma once

#include "storage/Datas_dmd.h"

#include <QStringList>
#include <QTextStream>

namespace olmu::cli {

struct Context
{
    TdmdDatas *dm;
    QTextStream &out;
    QTextStream &err;
    QStringList args; // the command's own arguments (after the command name)
};

int runOpen(Context &ctx); // olmu-cli open
int runCost(Context &ctx); // olmu-cli cost ID [--json]
int runPeriods(Context &ctx); // olmu-cli periods [--json]

// olmu-cli [--data DIR] COMMAND ...: `args` without the program name.
// `defaultDataDir` is used when --data is not given. Returns the exit code.
int dispatch(QStringList args, const QString &defaultDataDir, QTextStream &out, QTextStream &err);

} // namespace olmu::cli
