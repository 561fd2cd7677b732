// olmu-cli analyse [--rows F,...] [--cols F,...] [--values F:agg,...]
//                  [--filter F=V,...] [--level nc|steps]
//                  [--show value|pct-total|pct-row|pct-col] [--json|--csv]
//                  [--detail]
// Prints the cells of the analysis grid for a layout (the default one when
// no layout option is given): as the grid (text), as CSV or as JSON. With
// --detail, the non-conformities behind the rows the filters keep (a cell
// of the grid is its row's and its column's values given as filters).
#include "cli/Cli.h"
#include "cli/CliFormat.h"
#include "register/AnalyseNc.h"
#include "register/CausesNc.h"
#include "register/Pivot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace olmu::cli {

namespace {

const char Usage[]
    = "Usage : olmu-cli [--data DOSSIER] analyse [--rows CHAMP,...] [--cols CHAMP,...]\n"
      "          [--values CHAMP:sum|count|min|max|avg,...] [--filter CHAMP=VALEUR,...]\n"
      "          [--level nc|steps] [--show value|pct-total|pct-row|pct-col] [--json|--csv]\n"
      "          [--detail]\n"
      "--detail liste les non-conformités que les filtres retiennent (numéro, date,\n"
      "service, première description) : une case de la grille est le filtre de sa\n"
      "ligne et de sa colonne.\n"
      "Un champ se nomme par sa colonne ou son libellé ; parties de date : DATE:annee,\n"
      "DATE:trimestre, DATE:mois, DATE:semaine, DATE:jour, DATE:jour_semaine ;\n"
      "\"#MESURES\" place les mesures sur un axe.\n";

// Both spellings are accepted in upper or lower case; the help text names only the French one.
bool estMesures(const QString &nom)
{
    return nom.compare(QLatin1String("#MESURES"), Qt::CaseInsensitive) == 0
           || nom.compare(QLatin1String("#MEASURES"), Qt::CaseInsensitive) == 0;
}

// Splits a comma-separated option value: "A, B,,C" gives A, B and C. A comma therefore separates
// values and cannot be part of one.
QStringList liste(const QString &valeur)
{
    QStringList l;
    for (const QString &p : valeur.split(QLatin1Char(','), Qt::SkipEmptyParts))
        l.append(p.trimmed());
    return l;
}

// The values A and B give ["A", "B"]; an empty list gives [].
QString jsonListe(const QStringList &l)
{
    QStringList parts;
    for (const QString &v : l)
        parts.append(jsonTexte(v));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// A text field: never taken for a formula, quoted when it must be.
QString csv(const QString &texte)
{
    // The formula guard comes first, so that the quoting below applies to the text as it will be
    // written.
    const QString v = TexteSansFormule(texte);
    // Only the separator, a quote or a line break forces quoting; other texts are written bare.
    if (!v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('"'))
        && !v.contains(QLatin1Char('\n')) && !v.contains(QLatin1Char('\r')))
        return v;
    QString q = v;
    // Inner quotes are doubled before the outer ones are added: a;"b" becomes "a;""b""". The other
    // order would double the outer quotes too.
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

enum class SortieDetail { Texte, Json, Csv };

// The non-conformities behind the grand total of the layout's filters.
int afficheDetail(Context &ctx, const TableAnalyse &table, DispositionPivot d, SortieDetail sortie)
{
    // With both axes emptied, the result has one cell left, the grand total, at row 0 and column
    // 0, which ClesCellule is asked for below. The layout is a copy, so the caller's own keeps its
    // axes.
    d.lignes.clear();
    d.colonnes.clear();
    const ResultatPivot r = CalculePivot(table, d);
    const QVector<qint64> cles = ClesCellule(table, r, 0, 0);
    // Checked after both calls, since each works on the table and a failed read shows only in its
    // error text, not in a return value.
    if (!table.erreur().isEmpty()) {
        ctx.err << table.erreur() << '\n';
        return 1;
    }
    QString erreur;
    const std::optional<QVector<ResumeNc>> liste
        = ResumeNonConformites(ctx.dm->dbQualite(), cles, &erreur);
    // No value means the read failed; an empty list is a valid answer and is printed as such.
    if (!liste) {
        ctx.err << erreur << '\n';
        return 1;
    }
    // For CSV and text, a missing or invalid date gives an empty field; JSON writes its own ISO
    // form below.
    const auto date = [](const ResumeNc &nc) {
        return nc.date.isValid() ? nc.date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    };
    switch (sortie) {
    case SortieDetail::Json:
        ctx.out << "{\"non_conformites\": [";
        for (qsizetype i = 0; i < liste->size(); ++i) {
            const ResumeNc &nc = liste->at(i);
            // The comma goes before each object except the first, so none is left hanging after
            // the last.
            ctx.out << (i ? ",\n  " : "\n  ") << "{\"cle\": " << nc.cle
                    << ", \"numero\": " << nc.numero << ", \"date\": "
                    << jsonTexte(nc.date.isValid() ? nc.date.toString(Qt::ISODate) : QString())
                    << ", \"service\": " << jsonTexte(nc.service)
                    << ", \"description\": " << jsonTexte(nc.description) << '}';
        }
        // An empty list closes on the same line: {"non_conformites": []}.
        ctx.out << (liste->isEmpty() ? "]}\n" : "\n]}\n");
        return 0;
    case SortieDetail::Csv:
        ctx.out << "N°;Date;Service;Description\n";
        // Number and date cannot contain a separator or a quote; only the two free texts go
        // through csv().
        for (const ResumeNc &nc : *liste)
            ctx.out << nc.numero << ';' << date(nc) << ';' << csv(nc.service) << ';'
                    << csv(nc.description) << '\n';
        return 0;
    case SortieDetail::Texte:
        break;
    }
    // Starts at the width of the heading, 7, so that the heading still fits when each service name
    // is shorter; a name of 12 characters widens the column to 12.
    int largeurService = int(QStringLiteral("Service").size());
    for (const ResumeNc &nc : *liste)
        largeurService = qMax(largeurService, int(nc.service.size()));
    // The widths 7 and 10 must match those of the rows below; 10 is the length of a dd/MM/yyyy
    // date.
    ctx.out << QStringLiteral("%1  %2  %3  Description\n")
                   .arg(QStringLiteral("N°").rightJustified(7), QStringLiteral("Date").leftJustified(10),
                        QStringLiteral("Service").leftJustified(largeurService));
    for (const ResumeNc &nc : *liste) {
        // One arg() call with four texts replaces the markers in a single pass, so a "%1" inside a
        // description is printed as it stands.
        QString ligne = QStringLiteral("%1  %2  %3  %4")
                            .arg(QString::number(nc.numero).rightJustified(7),
                                 date(nc).leftJustified(10), nc.service.leftJustified(largeurService),
                                 nc.description);
        // An empty description would otherwise leave the padding of the service column at the end
        // of the line.
        while (ligne.endsWith(QLatin1Char(' ')))
            ligne.chop(1);
        ctx.out << ligne << '\n';
    }
    // French takes the singular for 0 as well as for 1, hence the test for more than one.
    ctx.out << liste->size() << (liste->size() > 1 ? " non-conformités\n" : " non-conformité\n");
    return 0;
}

} // namespace

// Builds the help from a table that is given no file, so it needs no open database, and its list
// of fields follows the columns that the table declares.
QString aideAnalyse()
{
    QString aide = QString::fromUtf8(Usage);
    const TableAnalyse table;
    aide += QStringLiteral("\nChamps (colonne, libellé) :\n");
    for (int c = 0; c < table.colonnes(); ++c)
        aide += QStringLiteral("  %1  %2\n")
                    .arg(table.colonne(c).nom.leftJustified(24), table.colonne(c).libelle);
    aide += QStringLiteral("Parties de date :\n");
    for (const char *partie : {"annee", "trimestre", "mois", "semaine", "jour", "jour_semaine"}) {
        const QString nom = QStringLiteral("DATE:") + QLatin1String(partie);
        // A date part is listed only when ChampParNom accepts it, the same lookup that --rows,
        // --cols and --filter use, so the help offers no name that the command would refuse.
        if (const std::optional<ChampPivot> champ = ChampParNom(table, nom))
            aide += QStringLiteral("  %1  %2\n").arg(nom.leftJustified(24),
                                                     LibelleChamp(table, *champ));
    }
    aide += QStringLiteral("Agrégats des valeurs : sum, count, min, max, avg.\n");
    return aide;
}

// Works in four steps: read the options, turn names into a layout, add the filters, then compute
// and print. Each error returns 1 before anything is written to ctx.out, so a failed command
// leaves only a message on the error stream.
int runAnalyse(Context &ctx)
{
    QString rows, cols, values, json;
    QStringList filtres;
    // Set by --rows, --cols and --values only. A command with just --filter, --level or --show
    // keeps the default layout.
    bool layout = false;
    bool detail = false;
    NiveauAnalyse niveau = NiveauAnalyse::NonConformite;
    AffichageValeur affichage = AffichageValeur::Valeur;
    // When both --json and --csv are given, the last one wins.
    enum { Texte, Json, Csv } format = Texte;
    for (int i = 0; i < ctx.args.size(); ++i) {
        const QString &a = ctx.args.at(i);
        // An option that needs a value but comes last fails this test and ends in the unknown
        // argument branch. The value itself is not examined: "--rows --json" takes "--json" as the
        // list of rows.
        const bool suite = i + 1 < ctx.args.size();
        if (a == QLatin1String("--rows") && suite) {
            rows = ctx.args.at(++i);
            layout = true;
        } else if (a == QLatin1String("--cols") && suite) {
            cols = ctx.args.at(++i);
            layout = true;
        } else if (a == QLatin1String("--values") && suite) {
            values = ctx.args.at(++i);
            layout = true;
        } else if (a == QLatin1String("--filter") && suite) {
            // Filters add up when the option is repeated, whereas a second --rows, --cols or
            // --values replaces the first.
            filtres += liste(ctx.args.at(++i));
        } else if (a == QLatin1String("--level") && suite) {
            const auto n = niveauParNom(ctx.args.at(++i));
            if (!n) {
                ctx.err << "Niveau inconnu : " << ctx.args.at(i) << " (nc ou steps)\n";
                return 1;
            }
            niveau = *n;
        } else if (a == QLatin1String("--show") && suite) {
            // These names must match exactly, in lower case; the aggregates of --values are
            // accepted in either case.
            static const QHash<QString, AffichageValeur> affichages
                = {{QStringLiteral("value"), AffichageValeur::Valeur},
                   {QStringLiteral("pct-total"), AffichageValeur::PctTotal},
                   {QStringLiteral("pct-row"), AffichageValeur::PctLigne},
                   {QStringLiteral("pct-col"), AffichageValeur::PctColonne}};
            const QString v = ctx.args.at(++i);
            if (!affichages.contains(v)) {
                ctx.err << "Affichage inconnu : " << v << '\n' << Usage;
                return 1;
            }
            affichage = affichages.value(v);
        } else if (a == QLatin1String("--json")) {
            format = Json;
        } else if (a == QLatin1String("--csv")) {
            format = Csv;
        } else if (a == QLatin1String("--detail")) {
            detail = true;
        } else {
            ctx.err << "Argument inconnu : " << a << '\n' << Usage;
            return 1;
        }
    }

    // Only the columns the layout uses are read, by the computation.
    TableAnalyse table;
    table.setNiveau(niveau);
    table.setFichier(ctx.dm->dbQualite());
    // The starting point even when layout options are given: they replace parts of it, and what
    // they leave alone keeps its default.
    DispositionPivot d = DispositionParDefaut(table);
    // Resolves a field name for rows, columns and filters. It prints its own message for an
    // unknown name, so the callers only have to return 1. The measures marker is tested first
    // because it names no column of the table.
    auto champ = [&](const QString &nom, ChampPivot *c) {
        if (estMesures(nom)) {
            *c = ChampPivot::mesures();
            return true;
        }
        const std::optional<ChampPivot> trouve = ChampParNom(table, nom);
        if (!trouve) {
            ctx.err << "Champ inconnu : " << nom << '\n';
            return false;
        }
        *c = *trouve;
        return true;
    };
    // One layout option is enough to drop both default axes: with --rows alone there are no column
    // fields, and with --values alone neither axis has a field.
    if (layout) {
        d.lignes.clear();
        d.colonnes.clear();
        for (const QString &n : liste(rows)) {
            ChampPivot c;
            if (!champ(n, &c))
                return 1;
            d.lignes.append(c);
        }
        for (const QString &n : liste(cols)) {
            ChampPivot c;
            if (!champ(n, &c))
                return 1;
            d.colonnes.append(c);
        }
        // Without --values the default measures stay, so "--rows A" still has something to
        // compute.
        if (!values.isEmpty()) {
            d.mesures.clear();
            for (const QString &v : liste(values)) {
                // The last colon separates the aggregate: "A:B:max" is the field "A:B" with max,
                // and "A" without a colon is summed. A date part is no measure: "DATE:mois" is
                // read as DATE with the aggregate "mois" and refused below.
                const int deuxPoints = int(v.lastIndexOf(QLatin1Char(':')));
                const QString nom = deuxPoints < 0 ? v : v.left(deuxPoints);
                const QString agregat = deuxPoints < 0 ? QStringLiteral("sum") : v.mid(deuxPoints + 1);
                const int colonne = table.indexColonne(nom);
                static const QHash<QString, Agregat> agregats
                    = {{QStringLiteral("sum"), Agregat::Somme},
                       {QStringLiteral("count"), Agregat::Compte},
                       {QStringLiteral("min"), Agregat::Minimum},
                       {QStringLiteral("max"), Agregat::Maximum},
                       {QStringLiteral("avg"), Agregat::Moyenne}};
                if (colonne < 0 || !agregats.contains(agregat.toLower())) {
                    ctx.err << "Mesure inconnue : " << v << '\n';
                    return 1;
                }
                d.mesures.append(MesurePivot {colonne, agregats.value(agregat.toLower()), {}});
            }
        }
    }
    for (const QString &f : std::as_const(filtres)) {
        // The first equals sign separates, so a value may contain others: "CHAMP=a=b" keeps the
        // value "a=b".
        const int egal = int(f.indexOf(QLatin1Char('=')));
        ChampPivot c;
        if (egal < 0 || estMesures(f.left(egal)) || !champ(f.left(egal), &c)) {
            // An unknown field has already been reported by champ(); only the missing equals sign
            // still needs its message.
            if (egal < 0)
                ctx.err << "Filtre attendu sous la forme CHAMP=VALEUR : " << f << '\n';
            return 1;
        }
        // Several values for a field keep each of them; "" is the empty value.
        QString valeur = f.mid(egal + 1);
        if (valeur.isEmpty())
            valeur = LibelleVide();
        bool ajoute = false;
        // "CHAMP=A,CHAMP=B" must end as one filter that keeps A and B. The first value creates the
        // filter through the flag below, and the second finds it here and joins it.
        for (FiltrePivot &existant : d.selections) {
            if (existant.champ == c) {
                existant.gardees.append(valeur);
                ajoute = true;
            }
        }
        if (!ajoute)
            d.selections.append(FiltrePivot {c, {valeur}});
    }

    d.affichage = affichage;
    // Filters and level are settled by now, which is what the detail depends on; names given to
    // --rows and --cols have been checked but no longer matter, as afficheDetail empties both
    // axes. The format is translated because its enum is local to this function.
    if (detail)
        return afficheDetail(ctx, table, d, format == Json ? SortieDetail::Json
                                            : format == Csv  ? SortieDetail::Csv
                                                             : SortieDetail::Texte);
    const ResultatPivot r = CalculePivot(table, d);
    // The columns are read during the computation, so a read error can only be seen after it and
    // must be tested before the first output.
    if (!table.erreur().isEmpty()) {
        ctx.err << table.erreur() << '\n';
        return 1;
    }
    if (format == Json) {
        // Keys in the documented order: lignes, colonnes, mesure, valeur.
        const QVector<CellulePivot> cellules = CellulesPivot(r);
        ctx.out << "{\"cellules\": [";
        for (int i = 0; i < cellules.size(); ++i) {
            const CellulePivot &c = cellules.at(i);
            ctx.out << (i ? ",\n  " : "\n  ") << "{\"lignes\": " << jsonListe(c.lignes)
                    << ", \"colonnes\": " << jsonListe(c.colonnes)
                    << ", \"mesure\": " << jsonTexte(c.mesure)
                    << ", \"valeur\": " << jsonNombre(c.valeur) << '}';
        }
        ctx.out << (cellules.isEmpty() ? "]}\n" : "\n]}\n");
        return 0;
    }
    // CSV has one line per cell rather than the shape of the grid: row values, column values,
    // measure, value.
    if (format == Csv) {
        QStringList tete;
        // The measures marker gets no heading of its own, since the fixed "Mesure" column already
        // names the measure of each line. With A in rows and B and the marker in columns, the
        // headings are A, B, Mesure, Valeur.
        for (const ChampPivot &c : r.champsLignes())
            if (!c.estMesures())
                tete.append(csv(LibelleChamp(table, c)));
        for (const ChampPivot &c : r.champsColonnes())
            if (!c.estMesures())
                tete.append(csv(LibelleChamp(table, c)));
        tete << QStringLiteral("Mesure") << QStringLiteral("Valeur");
        ctx.out << tete.join(QLatin1Char(';')) << '\n';
        for (const CellulePivot &c : CellulesPivot(r)) {
            QStringList champs;
            for (const QString &v : c.lignes + c.colonnes)
                champs.append(csv(v));
            // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 is written 0.3; the
            // decimal sign is a point whatever the locale.
            champs << csv(c.mesure) << QString::number(c.valeur, 'g', 15);
            ctx.out << champs.join(QLatin1Char(';')) << '\n';
        }
        return 0;
    }
    // The grid, columns aligned: headings to the left, values to the right.
    const GrillePivot g = GrilleDuPivot(r, table);
    // An empty grid has no first row to measure. Otherwise the first row sets the number of
    // columns, and no later row may be longer, as the loops below index the widths by column.
    QVector<int> largeurs(g.cases.isEmpty() ? 0 : g.cases.first().size(), 0);
    for (const QVector<CaseGrille> &ligne : g.cases)
        for (int c = 0; c < ligne.size(); ++c)
            largeurs[c] = qMax(largeurs[c], int(ligne.at(c).texte.size()));
    // A second pass, because the width of a column is known only after each row has been seen.
    for (const QVector<CaseGrille> &ligne : g.cases) {
        QString texte;
        for (int c = 0; c < ligne.size(); ++c) {
            const CaseGrille &x = ligne.at(c);
            if (c)
                texte += QStringLiteral("  ");
            // Values go to the right, and so does a cell that is no heading but lies beyond the
            // heading columns. In a width of 6, "42" as a value gets four blanks before it, as a
            // heading four after it.
            texte += x.valeur || (!x.entete && c >= g.colonnesEntete)
                         ? x.texte.rightJustified(largeurs.at(c))
                         : x.texte.leftJustified(largeurs.at(c));
        }
        // Left-aligned text in the last column is padded like the others; those blanks are removed
        // once the line is complete.
        while (texte.endsWith(QLatin1Char(' ')))
            texte.chop(1);
        ctx.out << texte << '\n';
    }
    return 0;
}

} // namespace olmu::cli
