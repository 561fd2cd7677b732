/*
 * Refuses the cost command: one line on ctx.err, exit code 1.
 */
#include "app/Cli.h"

namespace olmu::cli {

int runCost(Context &ctx)
{
    ctx.err << "Commande non disponible.\n";
    return 1;
}

} // namespace olmu::cli
