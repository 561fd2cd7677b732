/*
 * Stores each period's key as item data, with 0 for the whole register, so that the choice
 * survives a refill and its dates can be found again by key.
 */
#include "register/ChoixPeriode.h"

#include "register/EtatsCauses.h"

#include <QSignalBlocker>

namespace olmu {

ChoixPeriode::ChoixPeriode(const QString &name, QWidget *parent) : QComboBox(parent)
{
    setObjectName(name);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    addItem(TextePeriodeAnalyse(std::nullopt), 0);
}

void ChoixPeriode::recharge(const QSqlDatabase &db)
{
    const qint64 avant = currentData().toLongLong();
    // Clearing and refilling would otherwise signal changes of choice; listeners hear nothing,
    // even when a vanished period falls back to the first item.
    const QSignalBlocker bloque(this);
    clear();
    m_periodes = PeriodesAnalysables(db);
    addItem(TextePeriodeAnalyse(std::nullopt), 0);
    for (const PeriodeAnalysable &p : std::as_const(m_periodes))
        addItem(TextePeriodeAnalyse(p.bornes), p.cle);
    const int i = findData(avant);
    setCurrentIndex(i < 0 ? 0 : i);
}

std::optional<BornesPeriode> ChoixPeriode::bornes() const
{
    const qint64 cle = currentData().toLongLong();
    for (const PeriodeAnalysable &p : m_periodes)
        if (p.cle == cle)
            return p.bornes;
    return std::nullopt;
}

} // namespace olmu
