// olmu-cli update --check [--cle-publique HEX]: looks for a newer version.
// The command only reports: it installs nothing, so another public key may
// be given to check a test server.
#include "cli/CliNetwork.h"
#include "Version.h"
#include "cli/Cli.h"
#include "net/Update.h"
#include "storage/DossierDonnees.h"

#include <QCoreApplication>

namespace olmu::cli {

int runUpdate(Context &ctx)
{
    // A working copy, since takeFirst empties the list as it is read.
    QStringList args = ctx.args;
    QByteArray publicKey = net::builtInPublicKey();
    bool check = false;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--check")) {
            check = true;
        } else if (a == QLatin1String("--cle-publique") && !args.isEmpty()) {
            // Replaces the built-in key for this run only; nothing is stored.
            publicKey = QByteArray::fromHex(args.takeFirst().toLatin1());
        } else {
            // Clearing check cancels a --check already read, so "--check --autre" ends in the
            // usage text. A --cle-publique without a value lands here too.
            check = false;
            break;
        }
    }
    if (!check) {
        ctx.err << "Usage : olmu-cli [--data DOSSIER] update --check [--cle-publique HEX]\n";
        return 1;
    }
    // The settings are found from the folder path alone, without going through ctx.dm.
    const net::NetworkSettings settings
        = net::NetworkSettings::load(cliSettingsFile(ctx.dataDir));
    net::Transfer transfer;
    transfer.setCaFile(settings.caFile);
    const QString current = QString::fromLatin1(OLMU_FILE_VERSION);
    const net::UpdateCheck r
        = net::checkForUpdate(transfer, settings.controlFileUrl(), publicKey, current, 60000);
    switch (r.state) {
    case net::UpdateCheck::Newer:
        ctx.out << "Version nouvelle disponible.\n"
                << "Version nouvelle : " << r.control.version << '\n'
                << "Version actuelle : " << current << '\n';
        // A system installation gets an extra message after the two version numbers; the exit code
        // stays 0.
        if (storage::installationSysteme(QCoreApplication::applicationDirPath()))
            ctx.out << storage::messageMiseAJourSysteme(r.control.version) << '\n';
        return 0;
    // Same exit code as when a newer version exists: a script must read the output to tell the two
    // apart.
    case net::UpdateCheck::UpToDate:
        ctx.out << "Pas de version nouvelle disponible.\n"
                << "Version actuelle : " << current << '\n';
        return 0;
    case net::UpdateCheck::NotFound:
        ctx.err << "pas trouvé de version nouvelle sur serveur ...\n" << r.error << '\n';
        return 1;
    // These two states share the exit below, which prints only the error text and returns 1.
    case net::UpdateCheck::Unreachable:
    case net::UpdateCheck::Refused:
        break;
    }
    ctx.err << r.error << '\n';
    return 1;
}

} // namespace olmu::cli
