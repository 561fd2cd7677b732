/*
 * Copies both database files into a temporary folder, then uploads the copies under names made
 * from the registration number. envoieBases does the work and stops at the first failure; the
 * other functions give it the remote names and give its callers their texts. It touches no widget
 * and reports only through its callback and output parameters.
 */
#include "establishment/EnvoiBase.h"

#include "net/NetworkSettings.h"
#include "storage/Snapshot.h"

#include <QDir>
#include <QTemporaryDir>

namespace olmu {

QString messageEnvoiNonEnregistre()
{
    return QStringLiteral(
        "Veuillez vous enregistrer afin de pouvoir transférer votre base de donnée !");
}

QString questionEnvoi()
{
    return QStringLiteral("Voullez-vous envoyer votre base de données au développeur ?");
}

QString messageEnvoiEffectue()
{
    return QStringLiteral("Votre base a été envoyée au développeur !");
}

QString messageErreurConnexion()
{
    return QStringLiteral("Erreur de connexion !");
}

// The name depends on the number alone, so a later upload for the same establishment aims at the
// same remote name.
QString nomDistantDonnees(qint64 etId)
{
    return QStringLiteral("Datas_%1.abs").arg(etId);
}

QString nomDistantQualite(qint64 etId)
{
    return QStringLiteral("Qualite_%1.abs").arg(etId);
}

bool envoieBases(net::Transfer &transfer, const net::FtpAccount &account, const QString &mainFile,
                 const QString &qualityFile, qint64 etId, const EnvoiProgress &progress,
                 QString *error, net::Failure *failure)
{
    // Set first, so that the early returns for the temporary folder and the snapshots already
    // carry a kind of failure. An upload error replaces it, and full success sets None.
    if (failure)
        *failure = net::Failure::Other;
    QTemporaryDir work;
    if (!work.isValid()) {
        if (error)
            *error = QStringLiteral("Impossible de créer un dossier temporaire.");
        return false;
    }
    // The position in this array is also the position in `copies` and the file number given to
    // `progress`.
    const struct
    {
        QString local;
        QString remote;
    } files[] = {{mainFile, nomDistantDonnees(etId)}, {qualityFile, nomDistantQualite(etId)}};

    // Both snapshots first, so that they show the same moment as far as
    // possible; then the transfers. The temporary folder and the copies go
    // when `work` does.
    QStringList copies;
    for (const auto &f : files) {
        const QString copy = work.filePath(f.remote);
        // A failure here leaves the server untouched, as no upload has begun.
        if (!storage::snapshotDatabase(f.local, copy, error))
            return false;
        copies << copy;
    }
    for (int i = 0; i < 2; ++i) {
        transfer.setProgress([&progress, i](qint64 done, qint64 total) {
            if (progress)
                progress(i, done, total);
        });
        const net::Result r = transfer.ftpUpload(account, QString::fromLatin1(net::DossierBases),
                                                 files[i].remote, copies.at(i));
        // The callback refers to `progress` and must not stay in the transfer after this call; it
        // is removed before the result is tested, so failures are covered too.
        transfer.setProgress({});
        if (!r.ok) {
            if (error)
                *error = r.error;
            if (failure)
                *failure = r.failure;
            return false;
        }
    }
    if (failure)
        *failure = net::Failure::None;
    return true;
}

} // namespace olmu
