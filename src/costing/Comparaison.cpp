/*
 * Turns a row index and a set of calculation keys into the labels, figures and columns of a
 * comparison. Indexes below NombreComposantes address a component and the next three are
 * LigneComparaison values, so labels and figures stay aligned as long as both follow that split.
 * CompareCalculs checks the whole choice before it computes anything, and its result keeps the
 * order of the keys.
 */
#include "costing/Comparaison.h"

#include <QSet>
#include <QSqlQuery>
#include <cmath>

namespace olmu {

Ecart ecart(double figure, double reference)
{
    Ecart e;
    e.valeur = figure - reference;
    // Dividing by the absolute value keeps the percentage's sign equal to that of the difference:
    // -40 against -50 gives +10 and +20 %. With a reference of 0, pourcent stays unset.
    if (reference != 0)
        e.pourcent = e.valeur / std::abs(reference) * 100;
    return e;
}

QString libelleLigneComparaison(int ligne)
{
    if (ligne >= 0 && ligne < NombreComposantes)
        return titreComposante(toutesComposantes()[size_t(ligne)]);
    // LigneComparaison starts at NombreComposantes, so the index converts directly. An index
    // outside the rows matches no case and gives an empty label.
    switch (LigneComparaison(ligne)) {
    case LigneComparaison::Total:
        return QStringLiteral("TOTAL");
    case LigneComparaison::Preparations:
        return QStringLiteral("Nombre de préparations annuelles");
    case LigneComparaison::CoutPreparation:
        return QStringLiteral("Coût de revient d'une préparation injectable");
    }
    return {};
}

double figureComparaison(const ResultatsCout &r, int ligne)
{
    if (ligne >= 0 && ligne < NombreComposantes)
        return r.composante(toutesComposantes()[size_t(ligne)]);
    switch (LigneComparaison(ligne)) {
    case LigneComparaison::Total:
        return r.total;
    case LigneComparaison::Preparations:
        return double(r.preparationsEtablissement);
    case LigneComparaison::CoutPreparation:
        return r.coutPreparation;
    }
    return 0;
}

bool ligneEnPreparations(int ligne)
{
    return ligne == int(LigneComparaison::Preparations);
}

QList<CalculChoisissable> CalculsChoisissables(const QSqlDatabase &db)
{
    QList<CalculChoisissable> out;
    QSqlQuery q(db);
    // A failed query gives an empty list, which the caller cannot tell from a table without
    // calculations.
    if (!q.exec(QStringLiteral("Select CA_COMPTEUR, CA_TITRE, CA_VEROUILLE, CA_PASSE from Calcul "
                               "order by CA_COMPTEUR")))
        return out;
    // A NULL lock counts as unlocked.
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(),
                    !q.value(2).isNull() && q.value(2).toLongLong() != 0, q.value(3).toString()});
    return out;
}

std::optional<QList<ResultatsCout>> CompareCalculs(const QSqlDatabase &db,
                                                   const QList<qint64> &calculs, QString *error)
{
    const auto refuse = [&](const QString &message) -> std::optional<QList<ResultatsCout>> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (calculs.size() < ComparaisonMin || calculs.size() > ComparaisonMax)
        return refuse(QStringLiteral("Choisissez de %1 à %2 calculs à comparer.")
                          .arg(ComparaisonMin)
                          .arg(ComparaisonMax));
    QSet<qint64> vus;
    for (qint64 id : calculs) {
        if (vus.contains(id))
            return refuse(QStringLiteral("Le calcul n° %1 est choisi deux fois.").arg(id));
        vus.insert(id);
    }
    QList<ResultatsCout> out;
    // One calculation that cannot be computed discards the columns already done, so a partial
    // comparison is never returned.
    for (qint64 id : calculs) {
        std::optional<ResultatsCout> r = CalculeResultats(db, id, error);
        if (!r)
            return std::nullopt;
        out.append(std::move(*r));
    }
    return out;
}

} // namespace olmu
