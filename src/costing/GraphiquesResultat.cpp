/*
 * Turns the computed results into plain lists of names and values, one Camembert per chart, with
 * no chart object involved. The first chart compares the components with each other; the others
 * split one component into its equipment or staff lines.
 */
#include "costing/GraphiquesResultat.h"

#include "storage/GCode.h"

namespace olmu {

// Each value is rounded before any share is taken from it: 10.4 and 20.4 weigh 10 and 20. The list
// order is the slice order, with the environment last.
QList<PartCamembert> tblGraphCout(const ResultatsCout &r)
{
    const QList<QPair<QString, Composante>> lignes = {
        {QStringLiteral("Matériel de production"), Composante::MaterielProduction},
        {QStringLiteral("Matériel associé"), Composante::MaterielAssocie},
        {QStringLiteral("Matériel de prévention"), Composante::MaterielPrevention},
        {QStringLiteral("Personnel de l'unité de préparation"), Composante::PersonnelPreparation},
        {QStringLiteral("Personnel de l'unité de contrôle"), Composante::PersonnelControle},
        {QStringLiteral("Personnel de l'unité de prévention"), Composante::PersonnelPrevention},
        {QStringLiteral("Environnement de fonctionnement"), Composante::Environnement}};
    QList<PartCamembert> parts;
    for (const auto &[nom, c] : lignes)
        parts.append({nom, Arrondi(0, r.composante(c))});
    return parts;
}

QList<Camembert> camembertsResultats(const ResultatsCout &r)
{
    // One slice per line with its unrounded total; lines of the same name stay separate. An empty
    // list gives a chart without slices, and its page remains.
    auto materiel = [](const QList<LigneMateriel> &lignes) {
        QList<PartCamembert> parts;
        for (const LigneMateriel &l : lignes)
            parts.append({l.appareil, l.coutTotal});
        return parts;
    };
    auto personnel = [](const QList<LignePersonnel> &lignes) {
        QList<PartCamembert> parts;
        for (const LignePersonnel &l : lignes)
            parts.append({l.statut, l.coutTotal});
        return parts;
    };
    // Each entry is the tab caption, the chart title, then the slices. Moving an entry moves its
    // page in the window.
    return {
        {QStringLiteral("Répartition des coûts"), QStringLiteral("Répartition des coûts"), tblGraphCout(r)},
        {QStringLiteral("Matériel de production"), QStringLiteral("Matériel de production"),
         materiel(r.materielProduction)},
        {QStringLiteral("Matériel associé"), QStringLiteral("Matériel associé"), materiel(r.materielAssocie)},
        {QStringLiteral("Materiel de prévention"), QStringLiteral("Matériel de prévention"),
         materiel(r.materielPrevention)},
        {QStringLiteral("Personnel"), QStringLiteral("Personnel de l'unité de préparation"),
         personnel(r.personnel)},
        {QStringLiteral("Contrôle"), QStringLiteral("Personnel de l'unité de contrôle"),
         personnel(r.controle)},
        {QStringLiteral("Prévention"), QStringLiteral("Personnel de l'unité de prévention"),
         personnel(r.prevention)},
    };
}

} // namespace olmu
