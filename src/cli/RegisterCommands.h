// Commands of olmu-cli on the register's exports and analyses.
#pragma once

#include "app/Cli.h"

namespace olmu::cli {

int runExport(Context &ctx); // olmu-cli export PE_COMPTEUR liste|detail --out FILE.xlsx
int runAnalyse(Context &ctx); // olmu-cli analyse [--rows ...] [--cols ...] [--values ...] ...

} // namespace olmu::cli
