// Network commands of olmu-cli: register, upload, update --check. They read
// the server settings from "olmu.ini" in the data folder.
#pragma once

#include "cli/Cli.h"

namespace olmu::cli {

int runRegister(Context &ctx); // olmu-cli register
int runUpload(Context &ctx); // olmu-cli upload
int runUpdate(Context &ctx); // olmu-cli update --check

} // namespace olmu::cli
