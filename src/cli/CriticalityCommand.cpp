// olmu-cli criticality [--gravity patient|staff|process|max]
//                      [--period PE_COMPTEUR] [--json]
// Prints the criticality ranking of the step descriptions.
#include "cli/Cli.h"
#include "cli/CliFormat.h"
#include "register/CausesNc.h"
#include "storage/GCode.h"

namespace olmu::cli {

namespace {

// Reads the severity axis and an optional period, turns the period number into bounds, and has
// CalculeCriticite rank the step descriptions in the quality file. The rows are then printed in
// the order received, as JSON or as a table. Each stage can stop the command with a message on
// ctx.err and the code 1, before anything is written to ctx.out.
const char Usage[]
    = "Usage : olmu-cli [--data DOSSIER] criticality [--gravity patient|staff|process|max]\n"
      "          [--period PE_COMPTEUR] [--json]\n";

} // namespace

int runCriticality(Context &ctx)
{
    AxeGravite axe = AxeGravite::Max;
    // Left empty when no period is asked for; the bounds then stay empty too, and the computation
    // receives no limits.
    std::optional<qint64> periode;
    bool json = false;
    for (int i = 0; i < ctx.args.size(); ++i) {
        const QString &a = ctx.args.at(i);
        // True when another word follows. An option that needs a value but comes last matches
        // neither of its branches and ends up as an unknown argument.
        const bool suite = i + 1 < ctx.args.size();
        if (a == QLatin1String("--gravity") && suite) {
            // The increment consumes the value, so the loop does not read it again as an option.
            // Whatever follows is taken: "--gravity --json" complains about the severity "--json".
            const QString g = ctx.args.at(++i);
            if (g == QLatin1String("patient"))
                axe = AxeGravite::Patient;
            else if (g == QLatin1String("staff"))
                axe = AxeGravite::Personnel;
            else if (g == QLatin1String("process"))
                axe = AxeGravite::Process;
            else if (g == QLatin1String("max"))
                axe = AxeGravite::Max;
            else {
                ctx.err << "Gravité inconnue : " << g << '\n' << Usage;
                return 1;
            }
        } else if (a == QLatin1String("--period") && suite) {
            periode = periodeParTexte(ctx.args.at(++i));
            if (!periode) {
                // The index has already moved on, so this prints the rejected value and not
                // "--period".
                ctx.err << "Numéro de période invalide : " << ctx.args.at(i) << '\n';
                return 1;
            }
        } else if (a == QLatin1String("--json")) {
            json = true;
        } else {
            ctx.err << "Argument inconnu : " << a << '\n' << Usage;
            return 1;
        }
    }
    QString erreur;
    std::optional<BornesPeriode> bornes;
    // The bounds must be known before the ranking, and a failed lookup stops here; going on with
    // empty bounds would rank without the period the user asked for.
    if (periode) {
        bornes = BornesPeriodeAnalyse(ctx.dm->dbQualite(), *periode, &erreur);
        if (!bornes) {
            ctx.err << erreur << '\n';
            return 1;
        }
    }
    const auto lignes = CalculeCriticite(ctx.dm->dbQualite(), axe, bornes, &erreur);
    if (!lignes) {
        ctx.err << erreur << '\n';
        return 1;
    }
    if (json) {
        ctx.out << "{\"lignes\": [";
        for (int i = 0; i < lignes->size(); ++i) {
            const LigneCriticite &l = lignes->at(i);
            // The separator is written before each row except the first, which avoids a trailing
            // comma.
            ctx.out << (i ? ",\n  " : "\n  ") << "{\"description\": " << jsonTexte(l.description)
                    << ", \"nombre\": " << l.nombre << ", \"gravite_max\": " << l.graviteMax
                    << ", \"gravite_moyenne\": " << jsonNombre(l.graviteMoyenne)
                    << ", \"criticite\": " << l.criticite << '}';
        }
        // Without rows the array closes on the same line, giving {"lignes": []}; otherwise the
        // bracket goes on a line of its own.
        ctx.out << (lignes->isEmpty() ? "]}\n" : "\n]}\n");
        return 0;
    }
    QVector<QStringList> table {{QStringLiteral("Description"), QStringLiteral("Nombre"),
                                 QStringLiteral("Gravité max"), QStringLiteral("Gravité moyenne"),
                                 QStringLiteral("Criticité")}};
    for (const LigneCriticite &l : *lignes)
        table.append({l.description, formatEntier(double(l.nombre)), formatEntier(double(l.graviteMax)),
                      formatDecimal2(l.graviteMoyenne), formatEntier(double(l.criticite))});
    ctx.out << LibelleAxeGravite(axe) << '\n';
    // These are the positions of the number columns, counted from 0 with the description first;
    // they must follow any change to the columns above.
    imprimeTableau(ctx.out, table, {1, 2, 3, 4});
    // The title and the header row are printed even without rows, so this line tells the user that
    // the table is empty on purpose.
    if (lignes->isEmpty())
        ctx.out << "Aucune étape.\n";
    return 0;
}

} // namespace olmu::cli
