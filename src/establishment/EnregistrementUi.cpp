/*
 * Registers the establishment from the page's button without blocking the interface. A click
 * checks the row and gathers the settings and form values on the interface thread, a background
 * thread only posts the form, and the completion callback shows the reply, stores the number and
 * emits finished. A click stopped by an empty required field emits nothing.
 */
#include "establishment/EnregistrementUi.h"

#include "common/Background.h"
#include "common/DataWidgets.h"
#include "common/Prompts.h"
#include "establishment/Enregistrement.h"
#include "establishment/IdentificationPage.h"
#include "net/NetworkSettings.h"
#include "storage/Datas_dmd.h"

namespace olmu {

EnregistrementUi::EnregistrementUi(TdmdDatas *dm, IdentificationPage *page,
                                   const QString &settingsFile)
    : QObject(page)
    , m_dm(dm)
    , m_page(page)
    , m_settingsFile(settingsFile)
{
    // The page creates its button disabled; it becomes usable once this object is there to answer
    // it.
    page->setRegistrationEnabled(true);
    connect(page, &IdentificationPage::registrationRequested, this,
            &EnregistrementUi::btnEnregistrerClick);
}

EnregistrementUi::~EnregistrementUi()
{
    // Cancelled before the wait, which could otherwise last as long as the request's own time
    // limit.
    if (m_transfer)
        m_transfer->cancel();
    if (m_thread)
        m_thread->wait();
}

void EnregistrementUi::btnEnregistrerClick()
{
    if (busy())
        return;
    DataTable *et = m_dm->tblEtablissement;
    // Brings what is still being typed into the row before it is checked and copied.
    ValideSaisie(et);
    if (const ChampObligatoire *vide = premierChampVide(et)) {
        prompts().information(m_page, vide->message);
        m_page->focusField(vide->field);
        return;
    }
    m_page->setRegistrationStatus(texteConnexionEnCours());
    m_page->setRegistrationEnabled(false);
    m_page->clearReply();

    const net::NetworkSettings settings = net::NetworkSettings::load(m_settingsFile);
    const QString url = settings.registrationUrl();
    const auto form = formulaireEnregistrement(et, systemeExploitation());
    m_transfer = std::make_shared<net::Transfer>();
    m_transfer->setCaFile(settings.caFile);
    limiteTransfertEnregistrement(*m_transfer);
    // The background task holds its own reference, so the transfer outlives the request even if
    // m_transfer changes.
    auto transfer = m_transfer;
    m_thread = runInBackground<net::Result>(
        this, [transfer, url, form] { return transfer->postForm(url, form); },
        [this](net::Result r) {
            // Cleared before the button is enabled again: the thread may still be ending, and
            // busy() would then ignore a new click.
            m_thread = nullptr;
            m_page->setRegistrationEnabled(true);
            if (!r.body.isEmpty())
                m_page->appendReply(QString::fromUtf8(r.body));
            QString error = r.error;
            // A failed request keeps the transfer's error, and a reply such as "abc" gets the
            // message below. If storing the number fails, enregistreNumero fills the error
            // instead.
            const std::optional<int> numero = r.ok ? numeroEnregistrement(r.body) : std::nullopt;
            if (r.ok && !numero)
                error = QStringLiteral("la réponse du serveur n'est pas un numéro "
                                       "d'enregistrement.");
            if (numero && enregistreNumero(m_dm->tblEtablissement, *numero, &error)) {
                m_page->setRegistrationStatus(texteEnregistrementEffectue());
                emit finished(true);
                return;
            }
            m_page->setRegistrationStatus(texteEnregistrementEchoue());
            prompts().information(m_page, messageEnregistrementEchoue(error));
            emit finished(false);
        });
}

} // namespace olmu
