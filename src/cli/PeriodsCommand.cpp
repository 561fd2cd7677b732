// olmu-cli periods [--json]: recomputes the open observation periods as the
// "Périodes d'observation" tab does when shown, then prints every period with
// its key (PE_COMPTEUR, the key "export" and "report period" take).
#include "cli/Cli.h"
#include "register/Registre.h"
#include "storage/GCode.h"

namespace olmu::cli {

namespace {

// A null value and one that does not convert to a valid date both become the bare word null. A
// valid date is quoted here, so 5 March 2024 gives "2024-03-05"; digits and hyphens need no JSON
// escaping.
QString jsonDate(const QVariant &v)
{
    if (v.isNull() || !v.toDate().isValid())
        return QStringLiteral("null");
    return QLatin1Char('"') + v.toDate().toString(Qt::ISODate) + QLatin1Char('"');
}

// Keeps a missing count apart from a real zero: null gives null, 0 gives 0.
QString jsonInteger(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("null") : QString::number(v.toLongLong());
}

QString jsonNumber(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("null") : QString::number(v.toDouble(), 'g', 15);
}

// In the text table a missing or invalid date leaves the cell empty, where the JSON output says
// null.
QString texteDate(const QVariant &v)
{
    return v.isNull() || !v.toDate().isValid() ? QString() : formatDate(v.toDate());
}

QString texteEntier(const QVariant &v)
{
    return v.isNull() ? QString() : formatEntier(v.toDouble());
}

QString texteTaux(const QVariant &v)
{
    return v.isNull() ? QString() : formatDecimal3(v.toDouble());
}

} // namespace

// Also called by runRates. On failure the message and its cause are already on ctx.err, so a
// caller only has to return 1.
bool recomputePeriods(Context &ctx)
{
    QString error;
    if (CalculePeriodes(ctx.dm->tblPeriodeQualite, &error))
        return true;
    // Nothing was written: the command says so and why.
    ctx.err << "Les périodes n'ont pas été recalculées : rien n'a été enregistré.\n" << error << '\n';
    return false;
}

int runPeriods(Context &ctx)
{
    bool json = false;
    for (const QString &arg : ctx.args) {
        if (arg == QLatin1String("--json")) {
            json = true;
        } else {
            ctx.err << "Argument inconnu : " << arg << '\n'
                    << "Usage : olmu-cli [--data DOSSIER] periods [--json]\n";
            return 1;
        }
    }
    DataTable *periodes = ctx.dm->tblPeriodeQualite;
    // Must come before ListePeriodes, which reads the same table: listed first, the open periods
    // would show their former figures.
    if (!recomputePeriods(ctx))
        return 1;
    const QVector<Periode> list = ListePeriodes(periodes);

    if (json) {
        ctx.out << '[';
        for (int i = 0; i < list.size(); ++i) {
            const Periode &p = list.at(i);
            // The comma goes before each element except the first, so none trails after the last.
            // An empty list closes at once and prints [].
            ctx.out << (i ? ",\n " : "\n ") << "{\"cle\": " << p.cle
                    << ", \"debut\": " << jsonDate(p.debut)
                    << ", \"fin\": " << jsonDate(p.fin)
                    << ", \"nb_prep\": " << jsonInteger(p.nbPrep)
                    << ", \"nb_nc\": " << jsonInteger(p.nbNc)
                    << ", \"pct_nc\": " << jsonNumber(p.pctNc)
                    << ", \"terminee\": " << (p.terminee ? "true" : "false") << '}';
        }
        ctx.out << (list.isEmpty() ? "]\n" : "\n]\n");
        return 0;
    }

    const QStringList titles
        = {QStringLiteral("Clé"),                  QStringLiteral("Date de début"),
           QStringLiteral("Date de fin"),          QStringLiteral("Nbre de préparations"), QStringLiteral("Nbre de non-conformités"),
           QStringLiteral("% de non-conformités"), QStringLiteral("Période terminée")};
    QVector<QStringList> rows;
    // The titles are row 0, so they count in the column widths and are printed by the same loop as
    // the data.
    rows.append(titles);
    for (const Periode &p : list)
        rows.append({QString::number(p.cle), texteDate(p.debut), texteDate(p.fin),
                     texteEntier(p.nbPrep), texteEntier(p.nbNc), texteTaux(p.pctNc),
                     p.terminee ? QStringLiteral("oui") : QStringLiteral("non")});
    // One width per title: a row with more cells than titles would index past the end.
    QVector<int> widths(titles.size(), 0);
    for (const QStringList &r : rows)
        for (int c = 0; c < r.size(); ++c)
            widths[c] = qMax(widths[c], int(r.at(c).size()));
    for (const QStringList &r : rows) {
        QString line;
        for (int c = 0; c < r.size(); ++c) {
            // Dates and texts to the left, numbers to the right.
            const bool right = c == 0 || (c >= 3 && c <= 5);
            const QString cell
                = right ? r.at(c).rightJustified(widths[c]) : r.at(c).leftJustified(widths[c]);
            line += (c ? QStringLiteral("  ") : QString()) + cell;
        }
        // The last column is padded too: "non" gets 13 spaces to match the 16 characters of its
        // title. They are cut here.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        ctx.out << line << '\n';
    }
    // The title line is already out at this point, and an empty list still ends with code 0.
    if (list.isEmpty())
        ctx.out << "Aucune période.\n";
    return 0;
}

} // namespace olmu::cli
