#include "reference/MajDateUi.h"

#include "common/Background.h"
#include "common/PasswordPrompt.h"
#include "net/FtpPassword.h"
#include "net/NetworkSettings.h"
#include "reference/MajDate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>

namespace olmu {

MajDateUi::MajDateUi(QAbstractButton *button, QWidget *window, const QString &programDir,
                     const QString &settingsFile)
    : QObject(window)
    , m_button(button)
    , m_window(window)
    , m_programDir(programDir)
    , m_settingsFile(settingsFile)
{
    connect(m_button, &QAbstractButton::clicked, this, &MajDateUi::btnMajDateClick);
}

MajDateUi::~MajDateUi()
{
    if (m_transfer)
        m_transfer->cancel();
    if (m_thread)
        m_thread->wait();
}

void MajDateUi::btnMajDateClick()
{
    if (busy())
        return;
    const net::NetworkSettings settings = net::NetworkSettings::load(m_settingsFile);
    net::FtpAccount account {settings.ftpServer, settings.ftpUser, {}};
    bool fromKeychain = false;
    if (!net::FtpPassword::obtain(settings, passwordAsker(m_window, settings.ftpUser),
                                  &account.password, &fromKeychain))
        return;
    m_button->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_transfer = std::make_shared<net::Transfer>();
    m_transfer->setCaFile(settings.caFile);
    auto transfer = m_transfer;
    const QString dir = m_programDir;
    const QDateTime now = QDateTime::currentDateTime();
    struct Outcome
    {
        bool ok = false;
        QString error;
        net::Failure failure = net::Failure::None;
    };
    m_thread = runInBackground<Outcome>(
        this,
        [transfer, account, dir, now]() mutable {
            Outcome r;
            r.ok = publieMajDate(*transfer, account, dir, now, &r.error, &r.failure);
            account.password.fill(QLatin1Char('\0'));
            return r;
        },
        [this, settings, fromKeychain](Outcome r) {
            m_thread = nullptr;
            QApplication::restoreOverrideCursor();
            m_button->setEnabled(true);
            if (!r.ok) {
                if (fromKeychain && r.failure == net::Failure::LoginRefused)
                    net::FtpPassword::remove(settings);
                prompts().information(m_window, QStringLiteral("Erreur de connexion !\n\n")
                                                    + r.error);
            }
            emit finished(r.ok);
        });
}

} // namespace olmu
