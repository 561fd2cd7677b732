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
    connect(dm, &TdmdDatas::ecritureEchouee, this, &RapportEcriture::signale);
}

void RapportEcriture::setMuet(bool muet)
{
    m_muet = muet;
}

void RapportEcriture::signale(const QString &message)
{
    if (m_muet || m_enAttente.contains(message))
        return;
    m_enAttente << message;
    if (m_enAttente.size() == 1 && !m_affichage)
        QTimer::singleShot(0, this, &RapportEcriture::affiche);
}

void RapportEcriture::affiche()
{
    // A box being shown moves the focus, which may post again and fail
    // again: those repeats are not queued while it is open.
    m_affichage = true;
    while (!m_enAttente.isEmpty()) {
        const QString message = m_enAttente.first();
        if (!m_muet)
            prompts().information(m_window, message, QStringLiteral("Olmu"));
        m_enAttente.removeFirst();
    }
    m_affichage = false;
}

} // namespace olmu
