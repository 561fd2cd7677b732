// Printed tables of the causes: the Pareto of a field and the criticality
// ranking, one line per category, with the period they cover. The window
// puts the chart's page before them.
#pragma once

#include "register/CausesNc.h"
#include "report/Report.h"

namespace olmu {

// "Toutes les périodes" or "Période du 01/03/2026 au 31/03/2026".
QString TextePeriodeAnalyse(const std::optional<BornesPeriode> &periode);

report::Document documentPareto(const ResultatPareto &pareto, const QString &champ,
                                const QString &niveau, const QString &periode);
report::Document documentCriticite(const QVector<LigneCriticite> &lignes, AxeGravite axe,
                                   const QString &periode);

} // namespace olmu
