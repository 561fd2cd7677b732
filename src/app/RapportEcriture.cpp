/*
 * Collects the write failures signalled by the main and quality tables and shows them one at a
 * time from the event loop. signale() filters and queues, the first entry starts a zero-delay
 * timer, and affiche() empties the queue.
 */
#include "app/RapportEcriture.h"

#include "common/Prompts.h"
#include "storage/Datas_dmd.h"

#include <QTimer>
#include <QWidget>

namespace olmu {

RapportEcriture::RapportEcriture(TdmdDatas *dm, QWidget *window)
    : QObject(window)
    , m_window(window)
{
    for (DataTable *table : dm->mainTables() + dm->qualityTables())
        connect(table, &DataTable::postFailed, this,
                [this, table](const QString &message) { signale(table, message); });
}

void RapportEcriture::setMuet(bool muet)
{
    m_muet = muet;
}

void RapportEcriture::signale(DataTable *table, const QString &message)
{
    if (m_muet)
        return;
    // Compared by text alone: the same message from two tables is queued once.
    for (const Echec &e : std::as_const(m_enAttente)) {
        if (e.message == message)
            return;
    }
    m_enAttente << Echec {message, table};
    // Three failures in one event start one timer; those added while a box is open are taken by
    // the running loop.
    if (m_enAttente.size() == 1 && !m_affichage)
        QTimer::singleShot(0, this, &RapportEcriture::affiche);
}

void RapportEcriture::affiche()
{
    // A box being shown moves the focus, which may post again and fail
    // again: those repeats are not queued while it is open.
    m_affichage = true;
    while (!m_enAttente.isEmpty()) {
        // The entry stays at the head until answered, which lets signale() recognise its repeats.
        const Echec echec = m_enAttente.first();
        if (m_muet) {
            // said by the closing's own question
        } else if (!echec.table || !echec.table->isEditing()) {
            // With the table gone or no longer editing, there is nothing to cancel.
            prompts().information(m_window, echec.message, QStringLiteral("Olmu"));
        } else if (prompts().question(m_window,
                                      echec.message
                                          + QStringLiteral("\n\nVoulez-vous annuler cette "
                                                           "modification ? Les données "
                                                           "enregistrées restent telles "
                                                           "qu'elles étaient."),
                                      QStringLiteral("Olmu"))) {
            echec.table->cancel();
        }
        m_enAttente.removeFirst();
    }
    m_affichage = false;
}

} // namespace olmu
