// olmu-cli pareto --field CHAMP [--period PE_COMPTEUR] [--level nc|steps]
//                 [--json]
// Prints the Pareto of a field: categories by descending count with their
// share and cumulative share.
#include "cli/Cli.h"
#include "cli/CliFormat.h"
#include "register/CausesNc.h"
#include "storage/GCode.h"

namespace olmu::cli {

namespace {

// Reads the field, the level and an optional period, gets the period's bounds, and has
// CalculePareto count the categories in the quality file. The shares and running shares are
// computed there; the code here formats them as JSON or as a table, in the order received. A
// failure at any stage prints its message on ctx.err and returns 1 with nothing on ctx.out.
const char Usage[]
    = "Usage : olmu-cli [--data DOSSIER] pareto --field CHAMP [--period PE_COMPTEUR]\n"
      "          [--level nc|steps] [--json]\n";

} // namespace

int runPareto(Context &ctx)
{
    QString champ;
    std::optional<qint64> periode;
    // Non-conformities are counted unless --level says otherwise.
    NiveauAnalyse niveau = NiveauAnalyse::NonConformite;
    bool json = false;
    for (int i = 0; i < ctx.args.size(); ++i) {
        const QString &a = ctx.args.at(i);
        const bool suite = i + 1 < ctx.args.size();
        if (a == QLatin1String("--field") && suite) {
            champ = ctx.args.at(++i);
        } else if (a == QLatin1String("--period") && suite) {
            periode = periodeParTexte(ctx.args.at(++i));
            if (!periode) {
                ctx.err << "Numéro de période invalide : " << ctx.args.at(i) << '\n';
                return 1;
            }
        } else if (a == QLatin1String("--level") && suite) {
            // An unknown level is refused and does not fall back to the default, so a typing
            // mistake cannot produce figures for the wrong level.
            const auto n = niveauParNom(ctx.args.at(++i));
            if (!n) {
                ctx.err << "Niveau inconnu : " << ctx.args.at(i) << " (nc ou steps)\n";
                return 1;
            }
            niveau = *n;
        } else if (a == QLatin1String("--json")) {
            json = true;
        } else {
            ctx.err << "Argument inconnu : " << a << '\n' << Usage;
            return 1;
        }
    }
    // Tested after the loop, so the options may come in any order. The accepted names are taken
    // from ChampsPareto(), which keeps this help in step with the fields that exist.
    if (champ.isEmpty()) {
        ctx.err << "L'option --field est obligatoire.\n" << Usage << "Champs :";
        for (const ChampCause &c : ChampsPareto())
            ctx.err << ' ' << c.nom;
        ctx.err << '\n';
        return 1;
    }
    QString erreur;
    std::optional<BornesPeriode> bornes;
    // Without a period the bounds stay empty and are passed on as such.
    if (periode) {
        bornes = BornesPeriodeAnalyse(ctx.dm->dbQualite(), *periode, &erreur);
        if (!bornes) {
            ctx.err << erreur << '\n';
            return 1;
        }
    }
    // The field name has not been compared with the known ones yet; an empty result covers
    // whatever the computation refuses.
    const auto r = CalculePareto(ctx.dm->dbQualite(), champ, niveau, bornes, &erreur);
    if (!r) {
        ctx.err << erreur << '\n';
        return 1;
    }
    if (json) {
        ctx.out << "{\"total\": " << r->total << ", \"categories\": [";
        for (int i = 0; i < r->categories.size(); ++i) {
            const CategoriePareto &c = r->categories.at(i);
            ctx.out << (i ? ",\n  " : "\n  ") << "{\"libelle\": " << jsonTexte(c.libelle)
                    << ", \"nombre\": " << c.nombre << ", \"pourcentage\": " << jsonNombre(c.pourcentage)
                    << ", \"cumul\": " << jsonNombre(c.cumul) << '}';
        }
        // With no category the output ends in "categories": [] on one line.
        ctx.out << (r->categories.isEmpty() ? "]}\n" : "\n]}\n");
        return 0;
    }
    // The field is looked up again for its label and used without a test. This counts on
    // CalculePareto having returned a result for the same name, so it must stay after that check.
    QVector<QStringList> lignes {{ChampParetoParNom(champ)->libelle, QStringLiteral("Nombre"),
                                  QStringLiteral("%"), QStringLiteral("Cumul %")}};
    for (const CategoriePareto &c : r->categories)
        lignes.append({c.libelle, formatEntier(double(c.nombre)), formatDecimal2(c.pourcentage),
                       formatDecimal2(c.cumul)});
    // The total has no share of its own, but the row still needs four cells to match the header.
    lignes.append({QStringLiteral("Total"), formatEntier(double(r->total)), QString(), QString()});
    imprimeTableau(ctx.out, lignes, {1, 2, 3});
    return 0;
}

} // namespace olmu::cli
