/*
 * Reads the observation periods from the database and turns them into control chart points.
 * PeriodesTaux delivers them in date order, and CalculeSuiviTaux relies on the order it is given
 * only to find runs. The calculation takes two passes, because each period's limits depend on the
 * totals over all the kept periods.
 */
#include "register/SuiviTaux.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace olmu {

SuiviTaux CalculeSuiviTaux(const QVector<PeriodeTaux> &periodes)
{
    SuiviTaux s;
    qint64 sommeX = 0, sommeN = 0;
    for (const PeriodeTaux &p : periodes) {
        if (p.preparations <= 0)
            continue;
        sommeX += p.nc;
        sommeN += p.preparations;
        s.points.append(PointTaux {p, double(p.nc) * 100.0 / double(p.preparations)});
    }
    // Only kept periods are summed, so here points is empty and centre stays unset.
    if (sommeN <= 0)
        return s;
    const double pBarre = double(sommeX) / double(sommeN);
    s.centre = pBarre * 100.0;
    // More non-conformities than preparations would make the variance
    // negative: it is then taken as 0.
    const double variance = std::max(0.0, pBarre * (1.0 - pBarre));
    // Side of the centre line, compared exactly: x / n against Σx / Σn.
    QVector<int> cotes;
    for (PointTaux &pt : s.points) {
        // Fewer preparations give wider limits. With 2 of 100 and 6 of 100, pBarre is 0.04 and
        // ecart about 0.0588, so lsc is about 9.88 and lic is floored at 0.
        const double ecart = 3.0 * std::sqrt(variance / double(pt.periode.preparations));
        pt.lsc = (pBarre + ecart) * 100.0;
        pt.lic = std::max(0.0, pBarre - ecart) * 100.0;
        pt.horsLimites = pt.taux > pt.lsc || pt.taux < pt.lic;
        // Integer cross products keep equality exact: for 2 of 100 against 8 of 200, 2 × 200 = 400
        // is below 8 × 100 = 800, giving -1.
        const qint64 gauche = pt.periode.nc * sommeN, droite = sommeX * pt.periode.preparations;
        cotes.append(gauche > droite ? 1 : (gauche < droite ? -1 : 0));
    }
    for (int i = 0; i < cotes.size();) {
        int j = i;
        while (j < cotes.size() && cotes.at(j) == cotes.at(i))
            ++j;
        if (cotes.at(i) != 0 && j - i >= LongueurSerie)
            for (int k = i; k < j; ++k)
                s.points[k].serie = true;
        i = j;
    }
    return s;
}

std::optional<QVector<PeriodeTaux>> PeriodesTaux(const QSqlDatabase &db, QString *erreur)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select PE_COMPTEUR, PE_DEBUT, PE_FIN, PE_NB_PREP, PE_NB_NC from "
                               "Periode where PE_NB_PREP > 0 and PE_DEBUT is not null and "
                               "PE_NB_NC is not null order by PE_DEBUT, PE_COMPTEUR"))) {
        if (erreur)
            *erreur = q.lastError().text();
        return std::nullopt;
    }
    QVector<PeriodeTaux> periodes;
    while (q.next()) {
        PeriodeTaux p;
        p.cle = q.value(0).toLongLong();
        p.debut = q.value(1).toDate();
        p.fin = q.value(2).toDate();
        p.preparations = q.value(3).toLongLong();
        p.nc = q.value(4).toLongLong();
        // A column that is not null may still fail to convert to a date.
        if (p.debut.isValid())
            periodes.append(p);
    }
    return periodes;
}

} // namespace olmu
