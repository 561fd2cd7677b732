#include "establishment/EnvoiBaseUi.h"

#include "common/Background.h"
#include "common/DataWidgets.h"
#include "common/PasswordPrompt.h"
#include "establishment/EnvoiBase.h"
#include "net/FtpPassword.h"
#include "net/NetworkSettings.h"
#include "storage/Datas_dmd.h"

#include <QAbstractButton>
#include <QProgressBar>

namespace olmu {

EnvoiBaseUi::EnvoiBaseUi(TdmdDatas *dm, QAbstractButton *button, QProgressBar *bar,
                         QWidget *window, const QString &settingsFile)
    : QObject(window)
    , m_dm(dm)
    , m_button(button)
    , m_bar(bar)
    , m_window(window)
    , m_settingsFile(settingsFile)
{
    m_button->setEnabled(true);
    m_bar->setRange(0, 100);
    m_bar->setFormat(QStringLiteral("%p %"));
    m_bar->setAlignment(Qt::AlignCenter);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: #2e9e3e; }"));
    m_bar->hide();
    connect(m_button, &QAbstractButton::clicked, this, &EnvoiBaseUi::btnEnvoiClick);
}

EnvoiBaseUi::~EnvoiBaseUi()
{
    if (m_transfer)
        m_transfer->cancel();
    if (m_thread)
        m_thread->wait();
}

void EnvoiBaseUi::btnEnvoiClick()
{
    if (busy())
        return;
    // What the user typed is part of what is sent.
    for (DataTable *t : m_dm->mainTables() + m_dm->qualityTables())
        ValideSaisie(t);
    const qint64 etId = m_dm->tblEtablissement->integer(QStringLiteral("ET_ID"));
    if (etId == 0) {
        prompts().information(m_window, messageEnvoiNonEnregistre());
        return;
    }
    if (!prompts().question(m_window, questionEnvoi()))
        return;
    const net::NetworkSettings settings = net::NetworkSettings::load(m_settingsFile);
    net::FtpAccount account {settings.ftpServer, settings.ftpUser, {}};
    bool fromKeychain = false;
    if (!net::FtpPassword::obtain(settings, passwordAsker(m_window, settings.ftpUser),
                                  &account.password, &fromKeychain))
        return;

    m_button->setEnabled(false);
    m_bar->setValue(0);
    m_bar->show();
    m_transfer = std::make_shared<net::Transfer>();
    m_transfer->setCaFile(settings.caFile);
    auto transfer = m_transfer;
    const QString mainFile = m_dm->mainFilePath();
    const QString qualityFile = m_dm->qualityFilePath();
    QPointer<QProgressBar> bar(m_bar);
    struct Outcome
    {
        bool ok = false;
        QString error;
        net::Failure failure = net::Failure::None;
    };
    m_thread = runInBackground<Outcome>(
        this,
        [transfer, account, mainFile, qualityFile, etId, bar]() mutable {
            Outcome r;
            int last = -1;
            r.ok = envoieBases(
                *transfer, account, mainFile, qualityFile, etId,
                [&](int file, qint64 done, qint64 total) {
                    // 0-100 % once per file
                    const int percent = total > 0 ? int(done * 100 / total) : 0;
                    const int key = file * 1000 + percent;
                    if (key == last || !bar)
                        return;
                    last = key;
                    postToObject(bar.data(), [bar, percent] {
                        if (bar)
                            bar->setValue(percent);
                    });
                },
                &r.error, &r.failure);
            account.password.fill(QLatin1Char('\0'));
            return r;
        },
        [this, settings, fromKeychain](Outcome r) {
            m_thread = nullptr;
            m_bar->hide();
            m_button->setEnabled(true);
            if (r.ok) {
                prompts().information(m_window, messageEnvoiEffectue());
            } else {
                // A stored password the server refuses is forgotten, so that
                // the next transfer asks for it.
                if (fromKeychain && r.failure == net::Failure::LoginRefused)
                    net::FtpPassword::remove(settings);
                prompts().information(m_window, messageErreurConnexion() + QStringLiteral("\n\n")
                                                    + r.error);
            }
            emit finished(r.ok);
        });
}

} // namespace olmu
