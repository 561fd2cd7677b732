// olmu-cli upload: sends both database files to the maker's FTP server.
#include "cli/CliNetwork.h"
#include "cli/NetCommands.h"
#include "establishment/EnvoiBase.h"

namespace olmu::cli {

int runUpload(Context &ctx)
{
    if (!ctx.args.isEmpty()) {
        ctx.err << "Usage : olmu-cli [--data DOSSIER] upload\n";
        return 1;
    }
    // An ET_ID of 0 counts as not registered. It is tested before the password is looked up and
    // before any transfer, because the remote file names are built from it.
    const qint64 etId = ctx.dm->tblEtablissement->integer(QStringLiteral("ET_ID"));
    if (etId == 0) {
        ctx.err << messageEnvoiNonEnregistre() << '\n';
        return 1;
    }
    const net::NetworkSettings settings
        = net::NetworkSettings::load(cliSettingsFile(ctx.dm->dataDir()));
    net::FtpAccount account {settings.ftpServer, settings.ftpUser, {}};
    if (!cliFtpPassword(settings, ctx.err, &account.password)) {
        ctx.err << messageErreurConnexion() << " Mot de passe FTP manquant.\n";
        return 1;
    }
    net::Transfer transfer;
    transfer.setCaFile(settings.caFile);
    QString error;
    // Last percentage shown for each of the two files; -1 means none yet.
    int shown[2] = {-1, -1};
    const bool ok = envoieBases(
        transfer, account, ctx.dm->mainFilePath(), ctx.dm->qualityFilePath(), etId,
        [&](int file, qint64 done, qint64 total) {
            // A total of 0 gives 0 % instead of a division by zero.
            const int percent = total > 0 ? int(done * 100 / total) : 0;
            // One line per ten percent: after 24, 27 is skipped and 31 is shown. The sign test is
            // needed because -1 / 10 is 0 in C++, which would hide a first report below 10 %.
            if (percent / 10 != shown[file] / 10 || shown[file] < 0) {
                shown[file] = percent;
                ctx.err << (file == 0 ? nomDistantDonnees(etId) : nomDistantQualite(etId))
                        << " : " << percent << " %\n";
                ctx.err.flush();
            }
        },
        &error);
    // Placed before the test of ok so that success and failure both pass through it.
    account.password.fill(QLatin1Char('\0'));
    if (!ok) {
        ctx.err << messageErreurConnexion() << ' ' << error << '\n';
        return 1;
    }
    ctx.out << messageEnvoiEffectue() << '\n';
    return 0;
}

} // namespace olmu::cli
