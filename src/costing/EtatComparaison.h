// The printed comparison of calculations: one table, a column per
// calculation, each figure with its difference against the first column;
// A4 landscape when more than three calculations are compared.
#pragma once

#include "costing/CostComputation.h"
#include "report/Report.h"

#include <QDate>
#include <QList>

namespace olmu {

// Default name of the exports of the comparison.
inline constexpr const char *NomFichierComparaison = "Comparaison";

// Text of a figure of row `ligne` ("748 317,33 €", "12 000").
QString texteFigureComparaison(double valeur, int ligne);
// Text of its difference ("+1 200,00 € (+1,63 %)"; "=" when there is none).
QString texteEcartComparaison(double valeur, double reference, int ligne);

report::Document etatComparaison(const QList<ResultatsCout> &calculs, const QDate &edition);

} // namespace olmu
