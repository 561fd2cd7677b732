/*
 * Reads the tree of stages, points and descriptions from the database and lays it out as a
 * printable list. The loader returns plain nested vectors and the layout works from these alone,
 * without touching the database. One walk through the tree fills both the page bands and a table
 * of the same content, so the two stay in step.
 */
#include "reference/EtatEtapes.h"

#include "storage/GCode.h"

#include <QHash>
#include <QSqlQuery>

namespace olmu {

using report::Band;

QVector<EtapeImprimee> chargeArbreEtapes(const QSqlDatabase &db)
{
    // Three reads, joined in memory: linear in the size of the tree.
    QVector<EtapeImprimee> etapes;
    // Maps a stage's key to its position in etapes. Positions are stored rather than pointers
    // because append() may move the elements.
    QHash<qint64, int> indexEtape;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("Select ET_COMPTEUR, ET_NOM from Etape order by ET_COMPTEUR")))
        while (q.next()) {
            indexEtape.insert(q.value(0).toLongLong(), int(etapes.size()));
            etapes.append({q.value(1).toString(), {}});
        }
    // Maps a point's key to the position of its stage and its own position there: the third point
    // of the first stage is {0, 2}. A point whose stage is unknown is skipped, and so are its
    // descriptions, since it never enters this map.
    QHash<qint64, QPair<int, int>> indexPoint;
    if (q.exec(QStringLiteral("Select PO_COMPTEUR, PO_ETAPE, PO_NOM from Point order by PO_COMPTEUR")))
        while (q.next()) {
            const auto e = indexEtape.constFind(q.value(1).toLongLong());
            if (e == indexEtape.constEnd())
                continue;
            QVector<PointImprime> &points = etapes[*e].points;
            // Must come before the append: size() is then the position the new point is about to
            // take.
            indexPoint.insert(q.value(0).toLongLong(), {*e, int(points.size())});
            points.append({q.value(2).toString(), {}});
        }
    // The order runs over the whole table, but since each row is appended to its own point, the
    // descriptions of a point keep their entry order.
    if (q.exec(QStringLiteral("Select DE_POINT, DE_NOM, DE_DECISION from Description"
                              " order by DE_COMPTEUR")))
        while (q.next()) {
            const auto p = indexPoint.constFind(q.value(0).toLongLong());
            if (p == indexPoint.constEnd())
                continue;
            etapes[p->first].points[p->second].descriptions.append(
                {q.value(1).toString(), q.value(2).toLongLong()});
        }
    return etapes;
}

QString texteDecisionStandard(qint64 decision)
{
    switch (decision) {
    case 1:
        return QStringLiteral("Préparation détruite");
    case 2:
        return QStringLiteral("Préparation administrée");
    case 3:
        return QStringLiteral("Préparation recyclée");
    default:
        return {};
    }
}

// A stage with one point and two descriptions, followed by an empty stage, gives five bands but
// three table rows: one per description and one for the empty stage.
report::Document listeEtapes(const QVector<EtapeImprimee> &etapes, const QDate &edition)
{
    report::Layout layout;
    Band entete(12, Band::Kind::PageHeader);
    // The page number and page count are text constants from the report module, joined into the
    // title like the rest of its text.
    entete.cell(0, 0, 190, 8,
                QStringLiteral("LISTE DES ETAPES - Edition du ") + formatDate(edition)
                    + QStringLiteral(" - Page ") + QLatin1String(report::PageNumber)
                    + QLatin1Char('/') + QLatin1String(report::PageCount))
        .bold().size(10).center().frame();
    layout.setPageHeader(entete);

    report::Table table;
    table.title = QStringLiteral("LISTE DES ETAPES");
    table.header = {QStringLiteral("Étape"), QStringLiteral("Point"), QStringLiteral("Description"),
                    QStringLiteral("Décision standard")};
    for (const EtapeImprimee &e : etapes) {
        Band be(7, Band::Kind::Master);
        be.cell(0, 1, 190, 6, e.nom).bold().size(10).grow();
        // Keeps a heading from being left alone at the foot of a page. It is set only when
        // something follows under it.
        if (!e.points.isEmpty())
            be.keepWithNext();
        layout.add(be);
        // Without this short row, a stage that has no points would be missing from the table, as
        // rows are otherwise added further down the tree.
        if (e.points.isEmpty())
            table.rows.append({e.nom});
        for (const PointImprime &p : e.points) {
            Band bp(5, Band::Kind::GroupHeader);
            bp.cell(10, 0, 180, 5, p.nom).bold().size(9).grow();
            if (!p.descriptions.isEmpty())
                bp.keepWithNext();
            layout.add(bp);
            if (p.descriptions.isEmpty())
                table.rows.append({e.nom, p.nom});
            for (const DescriptionImprimee &d : p.descriptions) {
                Band bd(5, Band::Kind::Detail);
                bd.cell(20, 0, 140, 5, d.nom).grow();
                // Starts where the description ends (20 + 140 = 160) and closes at 190, the right
                // edge shared by the bands above. An unknown decision leaves the cell empty.
                bd.cell(160, 0, 30, 5, texteDecisionStandard(d.decision)).italic().grow();
                layout.add(bd);
                table.rows.append({e.nom, p.nom, d.nom, texteDecisionStandard(d.decision)});
            }
        }
    }
    return layout.finish(QStringLiteral("Liste des étapes"),
                         QStringLiteral("Liste des étapes du %1")
                             .arg(edition.toString(QStringLiteral("dd-MM-yyyy"))),
                         {table});
}

} // namespace olmu
