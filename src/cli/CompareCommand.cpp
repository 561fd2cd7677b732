// olmu-cli compare ID ID [ID...] [--json]: two to six calculations side by
// side, each figure with its difference against the first one.
#include "cli/Cli.h"
#include "cli/CliJson.h"
#include "costing/Comparaison.h"
#include "storage/GCode.h"

namespace olmu::cli {

namespace {

// Turns the command's words into a list of ids, has CompareCalculs compute them from the main
// file, then writes the result as JSON or as indented text. Both writers take the same list, but
// differences appear in the text form alone; the JSON carries the plain figures of each
// calculation. The loop in runCompare checks how each id is written, not how many there are, so a
// refusal on the list as a whole comes back as an empty result with its message. Nothing reaches
// the normal output before the computation has succeeded.
QByteArray versJson(const QList<ResultatsCout> &calculs)
{
    QList<QByteArray> colonnes;
    for (const ResultatsCout &r : calculs) {
        QList<QByteArray> composantes;
        for (Composante c : toutesComposantes()) {
            // The share is optional: null in the JSON means there is none, which a reader must be
            // able to tell from a share of 0.
            const auto part = r.part(c);
            composantes.append(
                Json::objet({{"nom", Json::texte(cleComposante(c))},
                             {"montant", Json::nombre(r.composante(c))},
                             {"part", part ? Json::nombre(*part) : QByteArray("null")}},
                            4));
        }
        colonnes.append(Json::objet({{"cle", Json::entier(r.calcul)},
                                     {"titre", Json::texte(r.titre)},
                                     {"composantes", Json::tableau(composantes, 3)},
                                     {"total", Json::nombre(r.total)},
                                     {"preparations", Json::entier(r.preparationsEtablissement)},
                                     {"cout_preparation", Json::nombre(r.coutPreparation)}},
                                    2));
    }
    return Json::objet({{"calculs", Json::tableau(colonnes, 1)}}, 0) + '\n';
}

// The row number alone picks the format, so a difference is shown in the same unit as the figures
// it comes from.
QString texteFigure(double v, int ligne)
{
    return ligneEnPreparations(ligne) ? formatEntier(v) : formatMonnaie(v);
}

void ecritTexte(QTextStream &out, const QList<ResultatsCout> &calculs)
{
    // Needs a list with at least one calculation, since first() must not be called on an empty
    // QList.
    const ResultatsCout &reference = calculs.first();
    for (qsizetype i = 0; i < calculs.size(); ++i) {
        const ResultatsCout &r = calculs.at(i);
        out << "Calcul n° " << r.calcul << " : " << r.titre;
        if (i == 0)
            out << " (référence)";
        out << '\n';
        for (int ligne = 0; ligne < NombreLignesComparaison; ++ligne) {
            const double v = figureComparaison(r, ligne);
            out << "    " << libelleLigneComparaison(ligne) << " : " << texteFigure(v, ligne);
            if (i > 0) {
                // The plus sign is written by hand for strictly positive values; a difference of
                // zero gets none. The percentage is optional, and without it the bracket closes
                // right after the amount.
                const Ecart e = ecart(v, figureComparaison(reference, ligne));
                out << " (écart " << (e.valeur > 0 ? "+" : "") << texteFigure(e.valeur, ligne);
                if (e.pourcent)
                    out << ", " << (*e.pourcent > 0 ? "+" : "") << formatDecimal2(*e.pourcent)
                        << " %";
                out << ')';
            }
            out << '\n';
        }
    }
}

} // namespace

int runCompare(Context &ctx)
{
    bool json = false;
    QList<qint64> ids;
    for (const QString &a : ctx.args) {
        if (a == QLatin1String("--json")) {
            json = true;
            continue;
        }
        bool ok = false;
        const qint64 id = a.toLongLong(&ok);
        // A word counts as an option only once it has failed to read as a number: "-5" parses and
        // joins the ids, "-x" is reported as an unknown option and "12a" as an invalid number.
        if (!ok) {
            ctx.err << (a.startsWith(QLatin1Char('-')) ? QStringLiteral("Option inconnue : %1\n")
                                                       : QStringLiteral("Numéro de calcul invalide : %1\n"))
                               .arg(a)
                    << "Usage : olmu-cli [--data DOSSIER] compare ID ID [ID...] [--json]\n";
            return 1;
        }
        ids.append(id);
    }
    QString error;
    const auto calculs = CompareCalculs(ctx.dm->dbMain(), ids, &error);
    if (!calculs) {
        ctx.err << error << '\n';
        return 1;
    }
    if (json)
        ctx.out << QString::fromUtf8(versJson(*calculs));
    else
        ecritTexte(ctx.out, *calculs);
    return 0;
}

} // namespace olmu::cli
