// olmu-cli sensitivity ID [--step 10] [--json]: every input of a calculation
// moved down and up by the step, ranked by the swing of the cost of one
// preparation. Nothing is written.
#include "cli/Cli.h"
#include "cli/CliJson.h"
#include "costing/Sensibilite.h"
#include "storage/GCode.h"

namespace olmu::cli {

namespace {

// The entries are rendered first, then placed as an array inside the outer object. The final
// newline is added here so that the shell prompt starts on its own line.
QByteArray versJson(const ResultatSensibilite &s)
{
    QList<QByteArray> entrees;
    for (const EntreeSensibilite &e : s.entrees)
        entrees.append(Json::objet({{"nom", Json::texte(e.nom)},
                                    {"valeur", Json::nombre(e.valeur)},
                                    {"bas", Json::nombre(e.bas)},
                                    {"haut", Json::nombre(e.haut)}},
                                   2));
    return Json::objet({{"base", Json::nombre(s.base)}, {"entrees", Json::tableau(entrees, 1)}}, 0)
        + '\n';
}

// In each line the value in brackets is the input itself, while the two amounts after it are costs
// of one preparation, hence the different formats. The step printed is the one held by the result.
void ecritTexte(QTextStream &out, const ResultatSensibilite &s)
{
    out << "Calcul n° " << s.calcul << " : " << s.titre << '\n';
    out << "Coût de revient d'une préparation injectable : " << formatMonnaie(s.base) << '\n';
    out << "Chaque donnée diminuée puis augmentée de " << formatDecimal2(s.pas) << " % :\n";
    for (const EntreeSensibilite &e : s.entrees)
        out << "    " << e.nom << " (" << formatDecimal2(e.valeur) << ") : "
            << formatMonnaie(e.bas) << " à " << formatMonnaie(e.haut) << '\n';
}

// Returns the exit code 1, so that a parsing branch can report and leave in a single return
// statement.
int usageErreur(Context &ctx, const QString &message)
{
    ctx.err << message << '\n'
            << "Usage : olmu-cli [--data DOSSIER] sensitivity ID [--step 10] [--json]\n";
    return 1;
}

} // namespace

int runSensitivity(Context &ctx)
{
    bool json = false;
    double pas = PasSensibiliteDefaut;
    // Needed because pas already holds the default: its value alone cannot tell whether --step was
    // given.
    bool pasDonne = false;
    QString id;
    for (qsizetype i = 0; i < ctx.args.size(); ++i) {
        const QString &a = ctx.args.at(i);
        if (a == QLatin1String("--json")) {
            json = true;
        } else if (a == QLatin1String("--step") || a.startsWith(QLatin1String("--step="))) {
            QString valeur;
            if (a == QLatin1String("--step")) {
                if (i + 1 >= ctx.args.size())
                    return usageErreur(ctx, QStringLiteral("L'option --step demande un pourcentage."));
                // Advancing i consumes the value; otherwise the next turn of the loop would take
                // it for the calculation's number.
                valeur = ctx.args.at(++i);
            } else {
                // 7 is the length of "--step=". With nothing after it, valeur is empty, the
                // conversion fails and the range message is shown.
                valeur = a.mid(7);
            }
            if (pasDonne)
                return usageErreur(ctx, QStringLiteral("L'option --step est donnée deux fois."));
            bool ok = false;
            pas = valeur.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (!ok || !pasSensibiliteValide(pas))
                return usageErreur(
                    ctx, QStringLiteral("Le pas doit être compris entre 0 et 100 %, bornes exclues : %1")
                             .arg(valeur));
            pasDonne = true;
        } else if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("-")) {
            return usageErreur(ctx, QStringLiteral("Option inconnue : %1").arg(a));
        } else if (id.isEmpty()) {
            id = a;
        } else {
            return usageErreur(ctx, QStringLiteral("Argument en trop : %1").arg(a));
        }
    }
    bool ok = false;
    // A missing number leaves id empty, which fails to convert just as "abc" does, so one message
    // covers both.
    const qint64 calcul = id.toLongLong(&ok);
    if (!ok)
        return usageErreur(ctx, QStringLiteral("La commande sensitivity demande le numéro du calcul."));
    QString error;
    const auto s = CalculeSensibilite(ctx.dm->dbMain(), calcul, pas, &error);
    // An empty result means the calculation failed; s must not be dereferenced before this test.
    if (!s) {
        ctx.err << error << '\n';
        return 1;
    }
    // The JSON is built as UTF-8 bytes and decoded for the stream, which does its own encoding.
    if (json)
        ctx.out << QString::fromUtf8(versJson(*s));
    else
        ecritTexte(ctx.out, *s);
    return 0;
}

} // namespace olmu::cli
