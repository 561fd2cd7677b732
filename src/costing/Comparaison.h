// Calculations side by side: the seven components, the total, the
// preparations and the cost of one preparation of two to six calculations,
// each figure with its difference against the first calculation chosen.
#pragma once

#include "costing/CostComputation.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace olmu {

inline constexpr int ComparaisonMin = 2;
inline constexpr int ComparaisonMax = 6;

// A figure's difference against the reference column.
struct Ecart
{
    double valeur = 0; // figure - reference
    std::optional<double> pourcent; // relative to the reference; none when it is 0
};
Ecart ecart(double figure, double reference);

// The rows of a comparison: the seven components, then these three.
enum class LigneComparaison { Total = NombreComposantes, Preparations, CoutPreparation };
inline constexpr int NombreLignesComparaison = NombreComposantes + 3;
// Label of row `ligne` (0..NombreLignesComparaison-1).
QString libelleLigneComparaison(int ligne);
// The figure of row `ligne` for one calculation.
double figureComparaison(const ResultatsCout &r, int ligne);
// True for the row counted in preparations rather than in euros.
bool ligneEnPreparations(int ligne);

// A calculation that may be chosen, in the list's stored order.
struct CalculChoisissable
{
    qint64 cle = 0; // CA_COMPTEUR
    QString titre;
    bool verrouille = false; // CA_VEROUILLE not 0: its figures need its password
    QString passe; // CA_PASSE as stored
};
QList<CalculChoisissable> CalculsChoisissables(const QSqlDatabase &db);

// Computes each calculation, in the order given, exactly as a cost run does.
// Nothing when fewer than two or more than six are given, one is given twice
// or one does not exist (`error` holds the French message).
std::optional<QList<ResultatsCout>> CompareCalculs(const QSqlDatabase &db,
                                                   const QList<qint64> &calculs,
                                                   QString *error = nullptr);

} // namespace olmu
