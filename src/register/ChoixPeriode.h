// A drop-down of the observation periods an analysis can be limited to:
// "Toutes les périodes" first, then each period with both dates.
#pragma once

#include "register/CausesNc.h"

#include <QComboBox>

namespace olmu {

class ChoixPeriode : public QComboBox
{
    Q_OBJECT
public:
    explicit ChoixPeriode(const QString &name, QWidget *parent = nullptr);
    // Lists the periods again, keeping the chosen one when it is still there.
    void recharge(const QSqlDatabase &dbQualite);
    // The chosen period's dates; none for "Toutes les périodes".
    std::optional<BornesPeriode> bornes() const;

private:
    QVector<PeriodeAnalysable> m_periodes;
};

} // namespace olmu
