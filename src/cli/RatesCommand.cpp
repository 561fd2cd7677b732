// olmu-cli rates [--json]: recomputes the open observation periods as the
// "Périodes d'observation" tab does when shown, then prints the rate
// control chart of the periods with preparations: centre line, limits,
// points outside them and runs on one side of the centre.
#include "cli/Cli.h"
#include "cli/CliFormat.h"
#include "register/Registre.h"
#include "register/SuiviTaux.h"
#include "storage/GCode.h"

namespace olmu::cli {

namespace {

// Takes a QDate, unlike the QVariant version of the periods command. A period's end date may be
// invalid and then gives null.
QString jsonDate(const QDate &d)
{
    return d.isValid() ? jsonTexte(d.toString(Qt::ISODate)) : QStringLiteral("null");
}

} // namespace

// The arguments are checked before the recomputation, so a mistyped option ends the command
// without touching the periods. In both output forms the chart is computed from the periods read
// after that step.
int runRates(Context &ctx)
{
    bool json = false;
    for (const QString &arg : ctx.args) {
        if (arg == QLatin1String("--json")) {
            json = true;
        } else {
            ctx.err << "Argument inconnu : " << arg << '\n'
                    << "Usage : olmu-cli [--data DOSSIER] rates [--json]\n";
            return 1;
        }
    }
    if (!recomputePeriods(ctx))
        return 1;
    QString erreur;
    const auto periodes = PeriodesTaux(ctx.dm->dbQualite(), &erreur);
    // A false result means the reading failed and erreur says why. An empty list of periods is not
    // a failure: it goes on to the calculation.
    if (!periodes) {
        ctx.err << erreur << '\n';
        return 1;
    }
    const SuiviTaux s = CalculeSuiviTaux(*periodes);
    if (json) {
        // The centre may be absent. JSON then carries null and the command still succeeds, so a
        // reader must test it before use.
        ctx.out << "{\"centre\": " << (s.centre ? jsonNombre(*s.centre) : QStringLiteral("null"))
                << ", \"periodes\": [";
        for (int i = 0; i < s.points.size(); ++i) {
            const PointTaux &p = s.points.at(i);
            ctx.out << (i ? ",\n  " : "\n  ") << "{\"cle\": " << p.periode.cle
                    << ", \"debut\": " << jsonDate(p.periode.debut)
                    << ", \"fin\": " << jsonDate(p.periode.fin)
                    << ", \"preparations\": " << p.periode.preparations
                    << ", \"nc\": " << p.periode.nc << ", \"taux\": " << jsonNombre(p.taux)
                    << ", \"lic\": " << jsonNombre(p.lic) << ", \"lsc\": " << jsonNombre(p.lsc)
                    << ", \"hors_limites\": " << jsonBooleen(p.horsLimites)
                    << ", \"serie\": " << jsonBooleen(p.serie) << '}';
        }
        ctx.out << (s.points.isEmpty() ? "]}\n" : "\n]}\n");
        return 0;
    }
    // The text form stops here when there is no centre, with code 0 as in JSON. The line below
    // dereferences s.centre and relies on this return.
    if (!s.centre) {
        ctx.out << "Aucune période avec des préparations.\n";
        return 0;
    }
    ctx.out << "Taux moyen (ligne centrale) : " << formatDecimal3(*s.centre) << " %\n";
    QVector<QStringList> lignes {{QStringLiteral("Début"), QStringLiteral("Fin"),
                                  QStringLiteral("Préparations"), QStringLiteral("NC"),
                                  QStringLiteral("Taux %"), QStringLiteral("LIC %"),
                                  QStringLiteral("LSC %"), QStringLiteral("Signal")}};
    for (const PointTaux &p : s.points) {
        // The two signals are independent: a point with both shows "hors limites, série", a point
        // with neither an empty cell.
        QStringList signal;
        if (p.horsLimites)
            signal << QStringLiteral("hors limites");
        if (p.serie)
            signal << QStringLiteral("série");
        // The cells follow the order of the eight titles above; a period without a valid end date
        // leaves its second cell blank.
        lignes.append({formatDate(p.periode.debut),
                       p.periode.fin.isValid() ? formatDate(p.periode.fin) : QString(),
                       formatEntier(double(p.periode.preparations)), formatEntier(double(p.periode.nc)),
                       formatDecimal3(p.taux), formatDecimal3(p.lic), formatDecimal3(p.lsc),
                       signal.join(QStringLiteral(", "))});
    }
    // Column indexes counted from 0, from "Préparations" to "LSC %". They must be shifted if a
    // column is added before them.
    imprimeTableau(ctx.out, lignes, {2, 3, 4, 5, 6});
    return 0;
}

} // namespace olmu::cli
