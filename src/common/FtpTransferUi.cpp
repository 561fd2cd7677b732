/*
 * Runs one FTP job for a window: reads the settings, obtains the password, hands the work to a
 * background thread and reports the outcome. The transfer is shared by this object and the worker,
 * so the destructor can cancel it while the work is still using it.
 */
#include "common/FtpTransferUi.h"

#include "common/Background.h"
#include "common/PasswordPrompt.h"
#include "net/FtpPassword.h"
#include "net/NetworkSettings.h"

#include <QWidget>

namespace olmu {

FtpTransferUi::FtpTransferUi(QWidget *window, const QString &settingsFile)
    : QObject(window)
    , m_window(window)
    , m_settingsFile(settingsFile)
{
}

FtpTransferUi::~FtpTransferUi()
{
    // Cancelled before the wait, which would otherwise last until the transfer ended by itself.
    if (m_transfer)
        m_transfer->cancel();
    if (m_thread)
        m_thread->wait();
}

bool FtpTransferUi::startTransfer(Work work, std::function<void(bool sent)> done)
{
    // Not to be called while busy(): m_transfer and m_thread follow a single run.
    const net::NetworkSettings settings = net::NetworkSettings::load(m_settingsFile);
    net::FtpAccount account {settings.ftpServer, settings.ftpUser, {}};
    bool fromKeychain = false;
    if (!net::FtpPassword::obtain(settings, passwordAsker(m_window, settings.ftpUser),
                                  &account.password, &fromKeychain))
        return false;
    m_transfer = std::make_shared<net::Transfer>();
    m_transfer->setCaFile(settings.caFile);
    // The worker captures its own reference and not this object.
    auto transfer = m_transfer;
    struct Outcome
    {
        bool ok = false;
        QString error;
        net::Failure failure = net::Failure::None;
    };
    m_thread = runInBackground<Outcome>(
        this,
        [transfer, account, work = std::move(work)]() mutable {
            Outcome r;
            r.ok = work(*transfer, account, &r.error, &r.failure);
            account.password.fill(QLatin1Char('\0'));
            return r;
        },
        [this, settings, fromKeychain, done = std::move(done)](Outcome r) {
            // Cleared first, so that busy() already answers false in done() and for the receivers
            // of finished().
            m_thread = nullptr;
            done(r.ok);
            if (!r.ok) {
                // A stored password the server refuses is forgotten, so that
                // the next transfer asks for it.
                if (fromKeychain && r.failure == net::Failure::LoginRefused)
                    net::FtpPassword::remove(settings);
                prompts().information(m_window,
                                      QStringLiteral("Erreur de connexion !\n\n") + r.error);
            }
            emit finished(r.ok);
        });
    return true;
}

} // namespace olmu
