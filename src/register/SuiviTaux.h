// The follow-up of the non-conformity rate over the observation periods, as
// a proportion control chart: centre line p̄ = Σx / Σn, limits
// p̄ ± 3·√(p̄(1−p̄)/n) per period (the lower one floored at 0), points outside
// the limits and runs of 8 or more periods on the same side of the centre
// line. Rates and limits are in percent, like the periods' rate, not rounded.
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

namespace olmu {

// One period as the chart reads it.
struct PeriodeTaux
{
    qint64 cle = 0; // PE_COMPTEUR
    QDate debut, fin;
    qint64 preparations = 0; // PE_NB_PREP
    qint64 nc = 0; // PE_NB_NC
};

struct PointTaux
{
    PeriodeTaux periode;
    double taux = 0; // nc / preparations × 100
    double lic = 0, lsc = 0; // lower and upper control limits
    bool horsLimites = false; // strictly above the upper or below the lower limit
    bool serie = false; // in a run of 8 or more on the same side of the centre
};

struct SuiviTaux
{
    std::optional<double> centre; // none without any period
    QVector<PointTaux> points;
};

// Length of a run that is a signal.
constexpr int LongueurSerie = 8;

// The chart of the given periods, in the given order; periods without
// preparations are left out. A point on the centre line ends a run.
SuiviTaux CalculeSuiviTaux(const QVector<PeriodeTaux> &periodes);

// The periods of the quality file that have preparations (PE_NB_PREP > 0),
// a start date and a count, by start date (then key). nullopt with the
// message on a database error.
std::optional<QVector<PeriodeTaux>> PeriodesTaux(const QSqlDatabase &dbQualite, QString *erreur);

} // namespace olmu
