// Commands of the command-line tool olmu-cli. Both files are opened exactly as
// the program opens them before a command runs.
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

} // namespace olmu::cli
