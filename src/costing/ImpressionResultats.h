// What the "Imprimer les résultats" and "Graphiques" buttons of the results
// page open, from the results of the last computation.
#pragma once

#include "costing/CostComputation.h"

class QWidget;

namespace olmu {

class TdmdDatas;

// Previews the printed results (exports named "Bremova").
void imprimeResultats(QWidget *parent, TdmdDatas *dm, const ResultatsCout &resultats);
// Opens the chart window, built afresh, modally.
void afficheGraphiques(QWidget *parent, const ResultatsCout &resultats);

} // namespace olmu
