/*
 * Sends both databases on a click and shows the progress in the bar. The click stores pending
 * edits, turns away an unregistered establishment, asks for confirmation, then passes a task built
 * on envoieBases to startTransfer. The button and bar change only once the transfer has started,
 * and the completion callback puts them back.
 */
#include "establishment/EnvoiBaseUi.h"

#include "common/Background.h"
#include "common/DataWidgets.h"
#include "common/Prompts.h"
#include "establishment/EnvoiBase.h"
#include "storage/Datas_dmd.h"

#include <QAbstractButton>
#include <QProgressBar>

namespace olmu {

EnvoiBaseUi::EnvoiBaseUi(TdmdDatas *dm, QAbstractButton *button, QProgressBar *bar, QWidget *window,
                         const QString &settingsFile)
    : FtpTransferUi(window, settingsFile)
    , m_dm(dm)
    , m_button(button)
    , m_bar(bar)
{
    m_button->setEnabled(true);
    m_bar->setRange(0, 100);
    m_bar->setFormat(QStringLiteral("%p %"));
    m_bar->setAlignment(Qt::AlignCenter);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: #2e9e3e; }"));
    m_bar->hide();
    connect(m_button, &QAbstractButton::clicked, this, &EnvoiBaseUi::btnEnvoiClick);
}

void EnvoiBaseUi::btnEnvoiClick()
{
    if (busy())
        return;
    // What the user typed is part of what is sent.
    for (DataTable *t : m_dm->mainTables() + m_dm->qualityTables())
        ValideSaisie(t);
    const qint64 etId = m_dm->tblEtablissement->integer(QStringLiteral("ET_ID"));
    // The remote names are built from this number; without the test, unregistered establishments
    // would all send to "Datas_0.abs".
    if (etId == 0) {
        prompts().information(window(), messageEnvoiNonEnregistre());
        return;
    }
    if (!prompts().question(window(), questionEnvoi()))
        return;

    // Paths and number are copied into the task, which therefore never reads m_dm.
    const QString mainFile = m_dm->mainFilePath();
    const QString qualityFile = m_dm->qualityFilePath();
    QPointer<QProgressBar> bar(m_bar);
    auto work = [mainFile, qualityFile, etId, bar](net::Transfer &transfer,
                                                   const net::FtpAccount &account, QString *error,
                                                   net::Failure *failure) {
        int last = -1;
        return envoieBases(
            transfer, account, mainFile, qualityFile, etId,
            [&](int file, qint64 done, qint64 total) {
                // 0-100 % once per file
                const int percent = total > 0 ? int(done * 100 / total) : 0;
                // One key for file and percentage: 37 % of the second file gives 1037, so it
                // cannot be mistaken for 37 % of the first. Repeated keys are dropped, which keeps
                // the interface from being flooded with identical updates.
                const int key = file * 1000 + percent;
                if (key == last || !bar)
                    return;
                last = key;
                // Widgets may only be changed on the interface thread, so the value is posted
                // there. The bar is tested again on arrival, as it may have been destroyed in
                // between.
                postToObject(bar.data(), [bar, percent] {
                    if (bar)
                        bar->setValue(percent);
                });
            },
            error, failure);
    };
    // Restores the controls after success and failure alike; only success gives a message here.
    const bool started = startTransfer(work, [this](bool sent) {
        m_bar->hide();
        m_button->setEnabled(true);
        if (sent)
            prompts().information(window(), messageEnvoiEffectue());
    });
    // Nothing has been changed yet, so the button stays enabled and the bar hidden.
    if (!started)
        return;
    m_button->setEnabled(false);
    m_bar->setValue(0);
    m_bar->show();
}

} // namespace olmu
