// What moves the cost of one preparation: every input of a calculation moved
// down and up by a step, the cost of one preparation computed again each
// time by the cost computation itself, the inputs ranked by the width of the
// swing; and the cost of one preparation along the annual preparations.
// Nothing is written.
#pragma once

#include "costing/CostComputation.h"

#include <QList>
#include <QPointF>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace olmu {

inline constexpr double PasSensibiliteDefaut = 10; // percent

struct EntreeSensibilite
{
    QString nom; // "Consommation isolateur", "Isolateur : Iso 4 gants - coût d'acquisition"
    double valeur = 0; // the input's value in the calculation
    double bas = 0; // cost of one preparation with the input moved down by the step
    double haut = 0; // cost of one preparation with the input moved up by the step
    double ecart() const; // |haut - bas|
};

struct ResultatSensibilite
{
    qint64 calcul = 0;
    QString titre;
    double pas = PasSensibiliteDefaut; // percent
    double base = 0; // cost of one preparation as computed
    double preparations = 0; // annual preparations of the establishment
    // Sorted by |haut - bas|, widest first (inputs of equal width keep their order).
    QList<EntreeSensibilite> entrees;
    // Cost of one preparation for annual preparations from half to twice the
    // current count (empty when the count is 0).
    QList<QPointF> courbe;
};

// Points of the curve (the current count is one of them).
inline constexpr int PointsCourbe = 31;

// True when `pas` is a usable step in percent: above 0 and below 100.
bool pasSensibiliteValide(double pas);

ResultatSensibilite CalculeSensibilite(const EntreesCalcul &entrees, double pas);

// Reads calculation `calcul` and computes its sensitivity. Nothing when the
// calculation does not exist or the step is not valid (`error` holds the
// French message).
std::optional<ResultatSensibilite> CalculeSensibilite(const QSqlDatabase &db, qint64 calcul,
                                                      double pas = PasSensibiliteDefaut,
                                                      QString *error = nullptr);

} // namespace olmu
