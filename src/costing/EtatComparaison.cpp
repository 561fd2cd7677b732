/*
 * Builds the comparison twice in one pass: as bands drawn on the page and as a table of raw values
 * for export. The first calculation is the reference; each later one gets its figure plus the
 * difference against it. Row numbers run through the comparison lines and also decide whether a
 * figure is a count or an amount.
 */
#include "costing/EtatComparaison.h"

#include "costing/Comparaison.h"
#include "storage/GCode.h"

namespace olmu {

using report::Band;
using report::Table;

QString texteFigureComparaison(double valeur, int ligne)
{
    return ligneEnPreparations(ligne) ? formatEntier(valeur) : formatMonnaie(valeur);
}

// On a count row, 12 000 against 10 000 gives "+2 000 (+20,00 %)". Only the plus is added here, as
// a negative figure brings its own sign. Without a percentage the bracket is left out.
QString texteEcartComparaison(double valeur, double reference, int ligne)
{
    const Ecart e = ecart(valeur, reference);
    if (e.valeur == 0)
        return QStringLiteral("=");
    QString t = (e.valeur > 0 ? QStringLiteral("+") : QString())
        + texteFigureComparaison(e.valeur, ligne);
    if (e.pourcent)
        t += QStringLiteral(" (") + (*e.pourcent > 0 ? QStringLiteral("+") : QString())
            + formatDecimal2(*e.pourcent) + QStringLiteral(" %)");
    return t;
}

report::Document etatComparaison(const QList<ResultatsCout> &calculs, const QDate &edition)
{
    report::PageSetup setup;
    if (calculs.size() > 3)
        setup.paper = QSizeF(297, 210);
    const double largeur = setup.bodyWidth();
    report::Layout layout(setup);

    Band titre(20, Band::Kind::Title);
    titre.cell(0, 0, largeur, 9, QStringLiteral("COMPARAISON DES CALCULS"))
        .bold().size(12).center().frame().shadow();
    titre.cell(0, 11, largeur, 5,
               QStringLiteral("Écarts par rapport à « %1 »   -   Edition du %2")
                   .arg(calculs.isEmpty() ? QString() : calculs.first().titre,
                        formatDate(edition)))
        .italic().size(9).center();
    layout.add(titre);

    const double libelle = calculs.size() > 3 ? 75 : 70;
    // On a body 190 mm wide, three calculations get (190 - 70) / 3 = 40 mm each.
    const double colonne = calculs.isEmpty() ? 0 : (largeur - libelle) / double(calculs.size());
    Band entete(10, Band::Kind::Detail);
    entete.stretchRow();
    entete.cell(0, 0, libelle, 10, QString()).grey().frame();
    for (qsizetype i = 0; i < calculs.size(); ++i)
        entete.cell(libelle + colonne * double(i), 0, colonne, 10, calculs.at(i).titre)
            .grey().bold().center().frame().grow();
    layout.add(entete);

    Table table;
    table.title = QStringLiteral("Comparaison des calculs");
    table.header << QStringLiteral("Donnée");
    // The reference takes one export column and the others three, so three calculations make 1 + 1
    // + 2 × 3 = 8 columns. The rows below must follow the same order.
    for (qsizetype i = 0; i < calculs.size(); ++i) {
        table.header << calculs.at(i).titre;
        if (i > 0)
            table.header << QStringLiteral("Écart") << QStringLiteral("Écart (%)");
    }

    for (int ligne = 0; ligne < NombreLignesComparaison; ++ligne) {
        // Bold starts at Total and runs to the last line, so it depends on the enum's order.
        const bool fort = ligne >= int(LigneComparaison::Total);
        Band b(10, Band::Kind::Detail);
        b.stretchRow();
        b.cell(0, 0, libelle, 10, libelleLigneComparaison(ligne)).bold(fort).frame().grow();
        QVariantList row {libelleLigneComparaison(ligne)};
        const double reference = figureComparaison(calculs.first(), ligne);
        for (qsizetype i = 0; i < calculs.size(); ++i) {
            const double v = figureComparaison(calculs.at(i), ligne);
            const double x = libelle + colonne * double(i);
            // An empty framed cell goes under two unframed texts: the figure in the upper half,
            // the difference below.
            b.cell(x, 0, colonne, 10, QString()).frame();
            b.cell(x, 0.5, colonne, 5, texteFigureComparaison(v, ligne)).bold(fort).right();
            if (ligneEnPreparations(ligne))
                row << qint64(v);
            else
                row << v;
            if (i > 0) {
                b.cell(x, 5, colonne, 4.5, texteEcartComparaison(v, reference, ligne))
                    .size(7).italic().right();
                const Ecart e = ecart(v, reference);
                // An absent percentage still adds an empty value, which keeps later columns
                // aligned.
                row << e.valeur << (e.pourcent ? QVariant(*e.pourcent) : QVariant(QString()));
            }
        }
        layout.add(b);
        table.rows.append(row);
    }
    return layout.finish(QStringLiteral("Comparaison des calculs"),
                         QString::fromLatin1(NomFichierComparaison), {table});
}

} // namespace olmu
