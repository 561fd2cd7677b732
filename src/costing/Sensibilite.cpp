/*
 * Measures how far the cost of one preparation moves when a single input is scaled down, then up,
 * by the same percentage. entreesDe flattens the loaded inputs into a list of names, current
 * values and closures; CalculeSensibilite runs each closure on a fresh copy of the inputs and
 * hands that copy to CalculeResultats, so one move never adds to another. The swings are then
 * sorted by width, and a separate loop samples the cost against the annual count. The overload
 * that takes a database checks the step, loads the inputs and passes them to the other one.
 */
#include "costing/Sensibilite.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>

namespace olmu {

// Absolute, because haut can lie below bas: a larger count of preparations spreads the same total.
// With a base of 10 and a step of 10 %, bas is 11.11 and haut 9.09, a width of 2.02.
double EntreeSensibilite::ecart() const
{
    return std::abs(haut - bas);
}

// The upper bound keeps the low factor 1 - pas/100 above zero. At 100 that factor would be 0 and
// would wipe out the count of preparations that divides the total.
bool pasSensibiliteValide(double pas)
{
    return std::isfinite(pas) && pas > 0 && pas < 100;
}

namespace {

using Deplacement = std::function<void(EntreesCalcul &, double facteur)>;

// deplace finds its input by index or post number, not by reference, so it works on any copy laid
// out like the inputs the list was built from.
struct Entree
{
    QString nom;
    double valeur;
    Deplacement deplace;
};

QString nomEquipe(int i)
{
    switch (i) {
    case 0:
        return QStringLiteral("Préparation");
    case 1:
        return QStringLiteral("Contrôle");
    default:
        return QStringLiteral("Prévention");
    }
}

// A blank name leaves the kind alone; "Isolateur" with " Iso 4 gants " gives "Isolateur : Iso 4
// gants".
QString nomLigne(const QString &genre, const QString &nom)
{
    return nom.trimmed().isEmpty() ? genre : genre + QStringLiteral(" : ") + nom.trimmed();
}

// The order of the appends shows in the result: the stable sort keeps it between inputs of equal
// swing.
QList<Entree> entreesDe(const EntreesCalcul &e)
{
    QList<Entree> out;
    for (int i = 0; i < NombreFrais; ++i)
        out.append({fraisFonctionnement()[size_t(i)].libelle, e.frais[size_t(i)],
                    [i](EntreesCalcul &x, double f) { x.frais[size_t(i)] *= f; }});
    out.append({QStringLiteral("Surface de la zône de pharmacotechnie (m²)"), e.surface,
                [](EntreesCalcul &x, double f) { x.surface *= f; }});
    for (qsizetype i = 0; i < e.prix.size(); ++i)
        out.append({QStringLiteral("Prix au m² : %1").arg(e.prix.at(i).nom), e.prix.at(i).prix,
                    [i](EntreesCalcul &x, double f) { x.prix[i].prix *= f; }});

    for (qsizetype i = 0; i < e.materiel.size(); ++i) {
        const EntreeMateriel &m = e.materiel.at(i);
        QString genre;
        // An unmatched letter leaves genre empty, which is what the test after the loop relies on.
        for (const TypeMateriel &t : typesMateriel()) {
            if (t.lettre == m.type)
                genre = t.resume;
        }
        if (genre.isEmpty())
            continue; // a letter the computation ignores
        const QString nom = nomLigne(genre, m.nom);
        out.append({nom + QStringLiteral(" - coût d'acquisition"), m.acquisition,
                    [i](EntreesCalcul &x, double f) { x.materiel[i].acquisition *= f; }});
        out.append({nom + QStringLiteral(" - maintenance annuelle"), m.maintenance,
                    [i](EntreesCalcul &x, double f) { x.materiel[i].maintenance *= f; }});
        out.append({nom + QStringLiteral(" - années d'amortissement"), m.anneesChoix,
                    [i](EntreesCalcul &x, double f) { x.materiel[i].anneesChoix *= f; }});
    }

    // Staff lines the computation prices (their post is named by the grid).
    QList<PosteUtilise> postes;
    // The same post can appear in several teams. Its staff lines are listed under each team, but
    // the post goes into postes once, so its salary becomes a single input.
    QSet<qint64> postesVus;
    for (int t = 0; t < 3; ++t) {
        for (const PosteUtilise &p : e.postes[size_t(t)]) {
            if (!postesVus.contains(p.poste)) {
                postesVus.insert(p.poste);
                postes.append(p);
            }
            for (qsizetype i = 0; i < e.equipes[size_t(t)].size(); ++i) {
                const EntreeEquipe &l = e.equipes[size_t(t)].at(i);
                if (l.poste != p.poste)
                    continue;
                const QString nom = l.nom.trimmed().isEmpty()
                    ? p.statut
                    : l.nom.trimmed() + QStringLiteral(" (") + p.statut + QLatin1Char(')');
                out.append({nomEquipe(t) + QStringLiteral(" : ") + nom
                                + QStringLiteral(" - équivalent temps plein"),
                            l.pourcentage, [t, i](EntreesCalcul &x, double f) {
                                x.equipes[size_t(t)][i].pourcentage *= f;
                            }});
            }
        }
    }
    for (const PosteUtilise &p : postes) {
        // The value displayed for a salary is the first one of the first line found on that post,
        // in team order, or 0 when no line has one. The closure below is wider: it scales all the
        // salaries of all the lines on the post, in the three teams.
        double salaire = 0;
        bool trouve = false;
        for (int t = 0; t < 3 && !trouve; ++t) {
            for (const EntreeEquipe &l : e.equipes[size_t(t)]) {
                if (l.poste == p.poste && !l.salaires.isEmpty()) {
                    salaire = l.salaires.first();
                    trouve = true;
                    break;
                }
            }
        }
        const qint64 poste = p.poste;
        out.append({QStringLiteral("Salaire : %1").arg(p.statut), salaire,
                    [poste](EntreesCalcul &x, double f) {
                        for (auto &equipe : x.equipes) {
                            for (EntreeEquipe &l : equipe) {
                                if (l.poste == poste) {
                                    for (double &s : l.salaires)
                                        s *= f;
                                }
                            }
                        }
                    }});
    }
    out.append({QStringLiteral("Nombre de préparations annuelles"), e.preparations,
                [](EntreesCalcul &x, double f) { x.preparations *= f; }});
    return out;
}

} // namespace

// The step is not checked here, so callers must pass one that pasSensibiliteValide accepts; the
// page does so through the range of its spin box.
ResultatSensibilite CalculeSensibilite(const EntreesCalcul &e, double pas)
{
    ResultatSensibilite r;
    r.calcul = e.calcul;
    r.titre = e.titre;
    r.pas = pas;
    r.preparations = e.preparations;
    const ResultatsCout base = CalculeResultats(e);
    r.base = base.coutPreparation;

    // A step of 10 gives the factors 0.9 and 1.1.
    const double bas = 1 - pas / 100;
    const double haut = 1 + pas / 100;
    for (const Entree &entree : entreesDe(e)) {
        EntreeSensibilite s;
        s.nom = entree.nom;
        s.valeur = entree.valeur;
        EntreesCalcul x = e;
        entree.deplace(x, bas);
        s.bas = CalculeResultats(x).coutPreparation;
        // Starts again from the untouched inputs; without this the high factor would apply to the
        // lowered value, 0.9 x 1.1 = 0.99 of the original.
        x = e;
        entree.deplace(x, haut);
        s.haut = CalculeResultats(x).coutPreparation;
        r.entrees.append(s);
    }
    std::stable_sort(r.entrees.begin(), r.entrees.end(),
                     [](const EntreeSensibilite &a, const EntreeSensibilite &b) {
                         return a.ecart() > b.ecart();
                     });

    // The total does not depend on the count, so the curve divides it; the
    // current count is the middle point (half to twice, on a log-even scale
    // of the ratio so that 1 falls on a point).
    if (e.preparations > 0) {
        // The exponent runs from -1 to 1 over the 31 points: i = 0 gives a ratio of 0.5, i = 15
        // gives 1 and i = 30 gives 2. A count of 1000 is therefore drawn from 500 to 2000.
        for (int i = 0; i < PointsCourbe; ++i) {
            const double ratio = std::pow(2.0, -1.0 + 2.0 * i / (PointsCourbe - 1));
            EntreesCalcul x = e;
            x.preparations = i == (PointsCourbe - 1) / 2 ? e.preparations : e.preparations * ratio;
            r.courbe.append(QPointF(x.preparations, CalculeResultats(x).coutPreparation));
        }
    }
    return r;
}

// The step is tested before anything is read, so a bad step is reported even when the calculation
// does not exist either. error may be null.
std::optional<ResultatSensibilite> CalculeSensibilite(const QSqlDatabase &db, qint64 calcul,
                                                      double pas, QString *error)
{
    if (!pasSensibiliteValide(pas)) {
        if (error)
            *error = QStringLiteral("Le pas doit être compris entre 0 et 100 %, bornes exclues.");
        return std::nullopt;
    }
    const std::optional<EntreesCalcul> e = ChargeEntrees(db, calcul, error);
    if (!e)
        return std::nullopt;
    return CalculeSensibilite(*e, pas);
}

} // namespace olmu
