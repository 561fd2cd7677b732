/*
 * Turns Pareto and criticality results into printable tables. documentPareto and documentCriticite
 * only format their figures into rows of text, and both hand them to tableau, which lays out the
 * title, the subtitles, the headings and the rows. The columns are described by parallel lists of
 * headings, widths and alignments, which must stay the same length as each row.
 */
#include "register/EtatsCauses.h"

#include "storage/GCode.h"

namespace olmu {

namespace {

// A titled table: heading row, then one framed row per line; columns in mm,
// those flagged right-aligned.
report::Document tableau(const QString &titre, const QStringList &sousTitres,
                         const QStringList &entetes, const QVector<double> &largeurs,
                         const QVector<bool> &aDroite, const QVector<QStringList> &lignes)
{
    report::PageSetup setup;
    setup.paper = QSizeF(297, 210); // landscape, like the chart's page
    report::Layout layout(setup);
    const double largeurPage = setup.bodyWidth();
    // The height follows the number of subtitles, each 6 mm high from 10 mm down: two of them lie
    // at 10 and 16 and end at 22, which is 10 + 6 × 2.
    report::Band tete(10 + 6 * double(sousTitres.size()), report::Band::Kind::Title);
    tete.cell(0, 0, largeurPage, 9, titre).size(14).bold().center();
    for (int i = 0; i < sousTitres.size(); ++i)
        tete.cell(0, 10 + 6 * i, largeurPage, 6, sousTitres.at(i)).size(10).center();
    layout.add(tete);
    // Builds the heading and the data rows alike, so their columns line up. Widths and alignments
    // are read by the column's index, so both lists need an entry for each text of the row.
    auto rangee = [&](const QStringList &textes, bool entete) {
        report::Band b(6.5, entete ? report::Band::Kind::GroupHeader : report::Band::Kind::Detail);
        b.stretchRow();
        double x = 0;
        for (int c = 0; c < textes.size(); ++c) {
            report::Cell &cell = b.cell(x, 0, largeurs.at(c), 6.5, textes.at(c)).size(9).frame().grow();
            if (entete)
                cell.bold().grey();
            // Headings are not right-aligned, even over a column of numbers.
            if (aDroite.at(c) && !entete)
                cell.right();
            // x is the left edge of the next cell. With the criticality widths the cells start at
            // 0, 14, 164, 189, 214 and 244.
            x += largeurs.at(c);
        }
        // Keeps the heading from being left alone at the foot of a page.
        if (entete)
            b.keepWithNext();
        return b;
    };
    layout.add(rangee(entetes, true));
    for (const QStringList &l : lignes)
        layout.add(rangee(l, false));
    // The same rows are handed over a second time as a data table beside the drawn bands. The
    // values are the formatted texts, not numbers.
    report::Table table {titre, entetes, {}};
    for (const QStringList &l : lignes) {
        QVariantList valeurs;
        for (const QString &t : l)
            valeurs.append(t);
        table.rows.append(valeurs);
    }
    return layout.finish(titre, titre, {table});
}

} // namespace

QString TextePeriodeAnalyse(const std::optional<BornesPeriode> &periode)
{
    // No bounds means no restriction on the period, not an unknown one.
    if (!periode)
        return QStringLiteral("Toutes les périodes");
    return QStringLiteral("Période du %1 au %2").arg(formatDate(periode->debut), formatDate(periode->fin));
}

report::Document documentPareto(const ResultatPareto &pareto, const QString &champ,
                                const QString &niveau, const QString &periode)
{
    QVector<QStringList> lignes;
    for (const CategoriePareto &c : pareto.categories)
        lignes.append({c.libelle, formatEntier(double(c.nombre)), formatDecimal2(c.pourcentage),
                       formatDecimal2(c.cumul)});
    // The total has no percentage or cumulative figure, but the two blank cells are still needed
    // for the row to be framed across its four columns. With no category it is the only row.
    lignes.append({QStringLiteral("Total"), formatEntier(double(pareto.total)), QString(), QString()});
    // The field's name is lowered within the sentence of the title but keeps its case as a column
    // heading.
    return tableau(QStringLiteral("Pareto des non-conformités par %1").arg(champ.toLower()),
                   {periode, niveau}, {champ, QStringLiteral("Nombre"), QStringLiteral("%"),
                                       QStringLiteral("Cumul %")},
                   {160, 30, 30, 30}, {false, true, true, true}, lignes);
}

report::Document documentCriticite(const QVector<LigneCriticite> &lignes, AxeGravite axe,
                                   const QString &periode)
{
    QVector<QStringList> rangees;
    for (int i = 0; i < lignes.size(); ++i) {
        const LigneCriticite &l = lignes.at(i);
        // The rank is the position in the list received, so the caller must pass the lines already
        // ranked. CriticitePage numbers its grid the same way, which keeps paper and screen in
        // agreement.
        rangees.append({QString::number(i + 1), l.description, formatEntier(double(l.nombre)),
                        formatEntier(double(l.graviteMax)), formatDecimal2(l.graviteMoyenne),
                        formatEntier(double(l.criticite))});
    }
    // The widths add up to 269 mm (14 + 150 + 25 + 25 + 30 + 25). Widening one column means taking
    // the space from another or checking it against the body width of the landscape page.
    return tableau(QStringLiteral("Criticité des descriptions d'étape"),
                   {periode, LibelleAxeGravite(axe)},
                   {QStringLiteral("Rang"), QStringLiteral("Description"), QStringLiteral("Nombre"),
                    QStringLiteral("Gravité max"), QStringLiteral("Gravité moyenne"),
                    QStringLiteral("Criticité")},
                   {14, 150, 25, 25, 30, 25}, {true, false, true, true, true, true}, rangees);
}

} // namespace olmu
