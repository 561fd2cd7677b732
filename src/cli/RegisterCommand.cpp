// olmu-cli register: registers the establishment with the maker's web site
// and stores the number it returns.
#include "cli/CliNetwork.h"
#include "cli/Cli.h"
#include "establishment/Enregistrement.h"

namespace olmu::cli {

int runRegister(Context &ctx)
{
    if (!ctx.args.isEmpty()) {
        ctx.err << "Usage : olmu-cli [--data DOSSIER] register\n";
        return 1;
    }
    const net::NetworkSettings settings
        = net::NetworkSettings::load(cliSettingsFile(ctx.dm->dataDir()));
    DataTable *et = ctx.dm->tblEtablissement;
    if (et->currentRow() < 0) {
        ctx.err << "Aucun établissement dans la base de données.\n";
        return 1;
    }
    net::Transfer transfer;
    transfer.setCaFile(settings.caFile);
    QString reply;
    QString error;
    ctx.err << texteConnexionEnCours() << '\n';
    ctx.err.flush();
    const bool ok = enregistreEtablissement(et, settings, transfer, &reply, &error);
    if (!ok) {
        // The server's bytes never reach the terminal as they are.
        if (!reply.isEmpty())
            ctx.err << "Réponse du serveur : " << extraitReponse(reply.toUtf8()) << '\n';
        ctx.err << error << '\n';
        return 1;
    }
    ctx.out << texteEnregistrementEffectue() << " : " << et->integer(QStringLiteral("ET_ID"))
            << '\n';
    return 0;
}

} // namespace olmu::cli
