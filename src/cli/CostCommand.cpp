// olmu-cli cost ID [--json] [--detail]: the cost of one preparation for a stored calculation.
#include "cli/Cli.h"
#include "cli/CliJson.h"
#include "costing/CostComputation.h"
#include "storage/GCode.h"


namespace olmu::cli {

namespace {

// Computes one stored calculation through CalculeResultats and prints it as JSON or as text, with
// the cost lines added when --detail is given. Both forms walk toutesComposantes(), so the
// components come out in the same order in each. The small list builders produce JSON arrays that
// versJson nests in its object; their level argument must match the depth at which the array is
// placed. The result is read and never changed here, and the main file must already be open in
// ctx.dm.
QByteArray lignesMateriel(const QList<LigneMateriel> &lignes, int niveau)
{
    QList<QByteArray> a;
    for (const LigneMateriel &l : lignes)
        a.append(Json::objet({{"appareil", Json::texte(l.appareil)},
                              {"nombre", Json::entier(l.nombre)},
                              {"cout_total", Json::nombre(l.coutTotal)},
                              {"cout", Json::nombre(l.cout)}},
                             niveau + 1));
    return Json::tableau(a, niveau);
}

// Staff lines have no cost per preparation, unlike equipment lines; they carry their percentages
// instead, as ready-made text and not as numbers.
QByteArray lignesPersonnel(const QList<LignePersonnel> &lignes, int niveau)
{
    QList<QByteArray> a;
    for (const LignePersonnel &l : lignes)
        a.append(Json::objet({{"statut", Json::texte(l.statut)},
                              {"nombre", Json::entier(l.nombre)},
                              {"cout_total", Json::nombre(l.coutTotal)},
                              {"pourcentages", Json::texte(l.pourcentages)}},
                             niveau + 1));
    return Json::tableau(a, niveau);
}

// Gives the lines in their stored order, each tagged with the key of its component, whereas the
// text form groups them under headings.
QByteArray lignesDetail(const ResultatsCout &r, int niveau)
{
    QList<QByteArray> a;
    for (const LigneCout &l : r.lignes)
        a.append(Json::objet({{"composante", Json::texte(cleComposante(l.composante))},
                              {"libelle", Json::texte(l.libelle)},
                              {"montant", Json::nombre(l.montant)},
                              {"part", l.part ? Json::nombre(*l.part) : QByteArray("null")}},
                             niveau + 1));
    return Json::tableau(a, niveau);
}

// Builds the whole document from the inside out: the component objects first, then the summary,
// then the root object at level 0.
QByteArray versJson(const ResultatsCout &r, bool detail)
{
    Json::Membres composantes;
    Json::Membres parts;
    // Amounts and shares are filled in the same pass under the same keys, so a reader can look up
    // one component in both objects. A missing share stays present as null, which keeps the two
    // sets of keys equal.
    for (Composante c : toutesComposantes()) {
        const QByteArray cle = cleComposante(c).toUtf8();
        composantes.append({cle, Json::nombre(r.composante(c))});
        const auto part = r.part(c);
        parts.append({cle, part ? Json::nombre(*part) : QByteArray("null")});
    }
    // The arrays are at level 2 because they sit inside "resume", itself at level 1 under the
    // root. Moving this block means changing both numbers.
    const Json::Membres resume = {
        {"materiel_production", lignesMateriel(r.materielProduction, 2)},
        {"materiel_associe", lignesMateriel(r.materielAssocie, 2)},
        {"materiel_prevention", lignesMateriel(r.materielPrevention, 2)},
        {"personnel_preparation", lignesPersonnel(r.personnel, 2)},
        {"personnel_controle", lignesPersonnel(r.controle, 2)},
        {"personnel_prevention", lignesPersonnel(r.prevention, 2)},
    };
    // "coherent" and "message" are written whatever the outcome, and the message goes out whole;
    // the text form splits it into lines and shows it only for an incoherent result.
    Json::Membres membres = {
                   {"calcul", Json::entier(r.calcul)},
                   {"titre", Json::texte(r.titre)},
                   {"composantes", Json::objet(composantes, 1)},
                   {"total", Json::nombre(r.total)},
                   {"parts", Json::objet(parts, 1)},
                   {"energie", Json::nombre(r.energie)},
                   {"preparations_etablissement", Json::entier(r.preparationsEtablissement)},
                   {"preparations_externalisees", Json::entier(r.preparationsExternalisees)},
                   {"controles_etablissement", Json::entier(r.controlesEtablissement)},
                   {"controles_externalises", Json::entier(r.controlesExternalises)},
                   {"cout_preparation", Json::nombre(r.coutPreparation)},
                   {"coherent", Json::booleen(r.coherent)},
                   {"message", Json::texte(r.message)},
                   {"resume", Json::objet(resume, 1)},
    };
    // Added last, so the members before it are the same with or without --detail.
    if (detail)
        membres.append({"lignes", lignesDetail(r, 1)});
    return Json::objet(membres, 0) + '\n';
}

// Goes through all the lines once per component. That groups them under their headings without
// sorting, and the lines of one component keep the order they have in r.lignes. A component
// without lines still gets its heading.
void ecritDetail(QTextStream &out, const ResultatsCout &r)
{
    out << '\n' << "Détail par ligne" << '\n';
    for (Composante c : toutesComposantes()) {
        out << titreComposante(c) << '\n';
        for (const LigneCout &l : r.lignes) {
            if (l.composante != c)
                continue;
            out << "    " << l.libelle << " : " << formatMonnaie(l.montant);
            if (l.part)
                out << " (" << formatDecimal2(*l.part) << " %)";
            out << '\n';
        }
    }
}

// Prints each component with its amount and share, followed by the equipment or staff behind it,
// then the total, the yearly counts and the cost of one preparation.
void ecritTexte(QTextStream &out, const ResultatsCout &r)
{
    out << "Calcul n° " << r.calcul << " : " << r.titre << '\n' << '\n';
    for (Composante c : toutesComposantes()) {
        out << titreComposante(c) << " : " << formatMonnaie(r.composante(c));
        if (const auto part = r.part(c))
            out << " (" << formatDecimal2(*part) << " %)";
        out << '\n';
        // The two kinds of list have different types, hence two pointers. They start at null for
        // each component and the switch sets at most one, so at most one of the two loops below
        // runs.
        const QList<LigneMateriel> *materiel = nullptr;
        const QList<LignePersonnel> *personnel = nullptr;
        // There is no default branch: a component added to the enumeration without a case here
        // would print its heading line and no breakdown.
        switch (c) {
        case Composante::MaterielProduction:
            materiel = &r.materielProduction;
            break;
        case Composante::MaterielAssocie:
            materiel = &r.materielAssocie;
            break;
        case Composante::MaterielPrevention:
            materiel = &r.materielPrevention;
            break;
        case Composante::PersonnelPreparation:
            personnel = &r.personnel;
            break;
        case Composante::PersonnelControle:
            personnel = &r.controle;
            break;
        case Composante::PersonnelPrevention:
            personnel = &r.prevention;
            break;
        // Energy is a single amount and not a list, so it is printed at once and both pointers
        // stay null.
        case Composante::Environnement:
            out << "    Coût énergie : " << formatMonnaie(r.energie) << '\n';
            break;
        }
        if (materiel) {
            for (const LigneMateriel &l : *materiel)
                out << "    " << l.appareil << " : " << formatEntier(double(l.nombre))
                    << ", coût total " << formatMonnaie(l.coutTotal) << ", coût préparation "
                    << formatMonnaie(l.cout) << '\n';
        }
        if (personnel) {
            for (const LignePersonnel &l : *personnel) {
                out << "    " << l.statut << " : " << formatEntier(double(l.nombre))
                    << ", coût total " << formatMonnaie(l.coutTotal);
                // An empty text means there is nothing to show, and the label is dropped with it.
                if (!l.pourcentages.isEmpty())
                    out << ", pourcentages " << l.pourcentages;
                out << '\n';
            }
        }
    }
    out << "TOTAL : " << formatMonnaie(r.total) << '\n' << '\n';
    out << "Nombre de préparations annuelles : "
        << formatEntier(double(r.preparationsEtablissement))
        << " (dont externalisées : " << formatEntier(double(r.preparationsExternalisees)) << ")\n";
    out << "Nombre de contrôles annuels : " << formatEntier(double(r.controlesEtablissement))
        << " (dont externalisés : " << formatEntier(double(r.controlesExternalises)) << ")\n";
    out << "Coût de revient d'une préparation injectable : " << formatMonnaie(r.coutPreparation)
        << '\n';
    // An incoherent result is still printed in full; the message follows the figures and the
    // command still returns 0.
    if (!r.coherent) {
        out << '\n';
        // The message is cut at carriage returns, and trimmed() removes a line feed left by a CR
        // LF pair: "A", CR, LF, "B" splits into "A" and LF "B", which print as two clean lines.
        for (const QString &ligne : r.message.split(QChar(13)))
            out << ligne.trimmed() << '\n';
    }
}

} // namespace

// Returns 1 for a bad command line or a failed computation, with the reason on ctx.err, and 0 once
// the result is printed.
int runCost(Context &ctx)
{
    bool json = false;
    bool detail = false;
    QString id;
    // The first word that is not a known option becomes the id, and a further one replaces it with
    // "?", which can never parse. So "cost 12 13" goes from "12" to "?" and ends in the usage
    // text, as does an unknown option such as "--foo".
    for (const QString &a : ctx.args) {
        if (a == QLatin1String("--json"))
            json = true;
        else if (a == QLatin1String("--detail"))
            detail = true;
        else if (id.isEmpty())
            id = a;
        else
            id = QStringLiteral("?");
    }
    bool ok = false;
    const qint64 calcul = id.toLongLong(&ok);
    // Covers a missing id as well, since an empty string does not convert to a number.
    if (!ok) {
        ctx.err << "Usage : olmu-cli [--data DOSSIER] cost ID [--json] [--detail]\n";
        return 1;
    }
    QString error;
    const std::optional<ResultatsCout> r = CalculeResultats(ctx.dm->dbMain(), calcul, &error);
    if (!r) {
        ctx.err << error << '\n';
        return 1;
    }
    if (json) {
        ctx.out << QString::fromUtf8(versJson(*r, detail));
    } else {
        // The detail comes after the summary and opens with its own blank line, so the order of
        // these two calls matters.
        ecritTexte(ctx.out, *r);
        if (detail)
            ecritDetail(ctx.out, *r);
    }
    return 0;
}

} // namespace olmu::cli
