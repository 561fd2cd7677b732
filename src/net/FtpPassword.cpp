/*
 * Reads, writes and deletes the FTP password through QtKeychain jobs, each run to its end before
 * the call returns. read sorts the outcome into three states, and obtain builds on it: a stored
 * password is used at once, otherwise the user is asked. The entry key is made from user and
 * server, so changing either setting points to another entry.
 */
#include "net/FtpPassword.h"

#include "net/NetworkSettings.h"
#include "storage/Trousseau.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace olmu::net {

namespace {

// Runs a keychain job to its end; false on time-out.
bool runJob(QKeychain::Job &job)
{
    return storage::termineTrousseau(job);
}

} // namespace

QString FtpPassword::entryKey(const NetworkSettings &settings)
{
    return QStringLiteral("ftp:%1@%2").arg(settings.ftpUser, settings.ftpServer);
}

FtpPassword::Status FtpPassword::read(const NetworkSettings &settings, QString *password)
{
    QKeychain::ReadPasswordJob job(QString::fromLatin1(Service));
    // Keeps QtKeychain from falling back to plain-text storage when it finds no keychain backend.
    job.setInsecureFallback(false);
    job.setKey(entryKey(settings));
    if (!runJob(job))
        return Status::Unreachable;
    switch (job.error()) {
    case QKeychain::NoError:
        if (password)
            *password = job.textData();
        return Status::Found;
    case QKeychain::EntryNotFound:
        return Status::Missing;
    default:
        return Status::Unreachable;
    }
}

bool FtpPassword::obtain(const NetworkSettings &settings, const std::function<QString(bool *)> &ask,
                         QString *password, bool *fromKeychain)
{
    if (fromKeychain)
        *fromKeychain = false;
    const Status status = read(settings, password);
    // An entry that holds an empty password counts as none, so the user is asked.
    if (status == Status::Found && !password->isEmpty()) {
        if (fromKeychain)
            *fromKeychain = true;
        return true;
    }
    bool ok = false;
    *password = ask(&ok);
    if (!ok || password->isEmpty())
        return false;
    // Only a missing entry is filled. The result of store is ignored because the password still
    // serves this transfer.
    if (status == Status::Missing)
        store(settings, *password);
    return true;
}

bool FtpPassword::store(const NetworkSettings &settings, const QString &password)
{
    QKeychain::WritePasswordJob job(QString::fromLatin1(Service));
    job.setInsecureFallback(false);
    job.setKey(entryKey(settings));
    job.setTextData(password);
    return runJob(job) && job.error() == QKeychain::NoError;
}

bool FtpPassword::remove(const NetworkSettings &settings)
{
    QKeychain::DeletePasswordJob job(QString::fromLatin1(Service));
    job.setInsecureFallback(false);
    job.setKey(entryKey(settings));
    // An entry that was already absent counts as forgotten.
    return runJob(job)
        && (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound);
}

} // namespace olmu::net
