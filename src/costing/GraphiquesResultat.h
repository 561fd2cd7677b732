// The data of the seven pie charts of the results: the cost distribution
// and the six summary tables, with their labels.
#pragma once

#include "costing/CostComputation.h"

#include <QList>
#include <QString>

namespace olmu {

struct PartCamembert
{
    QString nom; // GR_NOM, MP_APPAREIL, PE_STATUT...
    double valeur = 0; // GR_VALEUR (whole units), MP_COUT_TOTAL...
};

struct Camembert
{
    QString onglet; // tab caption
    QString titre; // chart title
    QList<PartCamembert> parts;
};

// The rows of the cost-distribution chart, one per component, each value
// rounded to a whole unit (Arrondi(0, ...)); seven rows, so that the shares
// agree with the printed report.
QList<PartCamembert> tblGraphCout(const ResultatsCout &r);

// The seven charts in the order of the window's pages, built afresh.
QList<Camembert> camembertsResultats(const ResultatsCout &r);

} // namespace olmu
