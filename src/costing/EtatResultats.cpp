/*
 * Turns computed results into the printed cost statement and its exportable tables.
 * donneesResultats() joins the results with the facility and calculation rows read from the
 * database; etatResultats() then works from that structure alone, without any query. Most content
 * is produced twice, as formatted cells in bands and as raw values in a Table, so a change to one
 * usually needs the same change in the other. The main part and the annex are laid out separately
 * and joined at the end.
 */
#include "costing/EtatResultats.h"

#include "storage/GCode.h"

#include <QSqlQuery>

namespace olmu {

using report::Band;
using report::Table;

namespace {

constexpr double Largeur = 180; // the notice takes the last 10 mm of the body

// A share that could not be given prints as blank, not as zero. No percent sign is added, since
// the headings carry it.
QString pourcent(const std::optional<double> &part)
{
    return part ? formatDecimal2(*part) : QString();
}

// The heading line of a section: title, "Total" and amount, "%" and share.
void ligneTitre(Band &b, double top, const QString &titre, double total,
                const std::optional<double> &part)
{
    // The five cells touch: 110 + 15 + 30 + 10 + 15 = 180, the full Largeur. Changing one width
    // means moving every cell after it.
    b.cell(0, top, 110, 6, titre).bold().size(8).grey().frame();
    b.cell(110, top, 15, 6, QStringLiteral("Total")).bold().center().grey().frame();
    b.cell(125, top, 30, 6, formatMonnaie(total)).bold().right().frame();
    b.cell(155, top, 10, 6, QStringLiteral("%")).bold().center().grey().frame();
    b.cell(165, top, 15, 6, pourcent(part)).bold().right().frame();
}

// Columns of the six sections: name, count, yearly cost, last column.
constexpr double Col[] = {0, 74, 92, 125};
// Each start in Col is the sum of the widths before it: 74, then 74 + 18 = 92, then 92 + 33 = 125.
// The last column ends at 125 + 55 = 180, so both arrays must be changed together.
constexpr double Larg[] = {74, 18, 33, 55};

// Holds the section's heading and its column captions in one band, kept with the next one so that
// a heading is not left alone at the foot of a page. The heading fills 2 to 8 mm and the captions
// 9 to 14, the band's full height. colonnes must hold at least four texts.
Band enteteSection(Composante c, const ResultatsCout &r, const QStringList &colonnes)
{
    Band b(14, Band::Kind::GroupHeader);
    b.keepWithNext();
    ligneTitre(b, 2, titreComposante(c), r.composante(c), r.part(c));
    for (int i = 0; i < 4; ++i)
        b.cell(Col[i], 9, Larg[i], 5, colonnes.at(i)).size(7.5).grey().center().frame();
    return b;
}

// Serves equipment and staff lines alike. The last column arrives as ready text because it is an
// amount for one and percentages for the other; dernierCentre picks the alignment to suit.
Band ligneSection(const QString &nom, qint64 nombre, double coutTotal, const QString &dernier,
                  bool dernierCentre)
{
    Band b(5);
    b.stretchRow();
    b.cell(Col[0], 0, Larg[0], 5, nom).frame().grow();
    b.cell(Col[1], 0, Larg[1], 5, formatEntier(double(nombre))).center().frame();
    b.cell(Col[2], 0, Larg[2], 5, formatMonnaie(coutTotal)).right().frame();
    // The cell is kept by reference because its alignment is chosen after it has been added.
    report::Cell &last = b.cell(Col[3], 0, Larg[3], 5, dernier).frame().grow();
    if (dernierCentre)
        last.center();
    else
        last.right();
    return b;
}

// Total and share go into the title because the columns have no place for them. Only title and
// header are set here; the caller adds the rows.
Table tableSection(Composante c, const ResultatsCout &r, const QStringList &colonnes)
{
    Table t;
    t.title = titreComposante(c) + QStringLiteral(" - Total ") + formatMonnaie(r.composante(c))
        + QStringLiteral(" - % ") + pourcent(r.part(c));
    t.header = colonnes;
    return t;
}

// Goes through the components in their fixed order and picks each one's lines out of r.lignes, so
// the list need not be grouped beforehand; within a component its order is kept. A component
// without lines still prints its heading with its amount. The layout is its own, sharing only the
// side notice with the main part.
report::Document annexeDetail(const DonneesResultats &d, const QDate &edition, const Band &notice)
{
    const ResultatsCout &r = d.resultats;
    report::Layout layout;
    layout.setOverlay(notice);
    Band titre(16, Band::Kind::Title);
    titre.cell(0, 0, Largeur, 8, QStringLiteral("ANNEXE : COÛT ANNUEL DE CHAQUE LIGNE"))
        .bold().size(11).center().frame();
    titre.cell(0, 9, Largeur, 5,
               d.titre + QStringLiteral("   -   Edition du ") + formatDate(edition))
        .italic().size(9).center();
    layout.add(titre);
    Table t;
    t.title = QStringLiteral("Détail par ligne");
    t.header = {QStringLiteral("Composante"), QStringLiteral("Ligne"), QStringLiteral("Montant"),
                QStringLiteral("%")};
    for (Composante c : toutesComposantes()) {
        Band entete(7, Band::Kind::GroupHeader);
        entete.keepWithNext();
        // The widths 130 + 30 + 20 fill the 180 mm, and the detail lines below use the same three
        // columns.
        entete.cell(0, 1, 130, 6, titreComposante(c)).bold().grey().frame();
        entete.cell(130, 1, 30, 6, formatMonnaie(r.composante(c))).bold().grey().right().frame();
        entete.cell(160, 1, 20, 6, pourcent(r.part(c))).bold().grey().right().frame();
        layout.add(entete);
        for (const LigneCout &l : r.lignes) {
            if (l.composante != c)
                continue;
            Band ligne(5, Band::Kind::Detail);
            ligne.stretchRow();
            ligne.cell(0, 0, 130, 5, QStringLiteral("    ") + l.libelle).frame().grow();
            ligne.cell(130, 0, 30, 5, formatMonnaie(l.montant)).right().frame();
            ligne.cell(160, 0, 20, 5, pourcent(l.part)).right().frame();
            layout.add(ligne);
            // The component's title is repeated on each row, since the export has no heading rows
            // to group by. Amount and share stay numbers, and a missing share becomes an empty
            // value.
            t.rows.append({titreComposante(c), l.libelle, l.montant,
                           l.part ? QVariant(*l.part) : QVariant(QString())});
        }
    }
    return layout.finish(QString(), QString(), {t});
}

// A NULL column reads as 0, so a cost left blank prints as a zero amount.
double nombre(const QSqlQuery &q, const char *field)
{
    return q.value(QString::fromLatin1(field)).toDouble();
}

} // namespace

// Takes the facility with the lowest ET_COMPTEUR and the calculation the results were computed
// for. Neither query is required to succeed: when one fails or finds no row, its fields keep their
// initial values and the statement can still be built.
DonneesResultats donneesResultats(const QSqlDatabase &db, const ResultatsCout &resultats)
{
    DonneesResultats d;
    d.resultats = resultats;
    QSqlQuery et(db);
    if (et.exec(QStringLiteral("Select ET_NOM, ET_TYPE, ET_REFERENT, ET_CP, ET_VILLE"
                               " from Etablissement order by ET_COMPTEUR limit 1"))
        && et.next()) {
        d.etNom = et.value(0).toString();
        d.etType = et.value(1).toString();
        d.etReferent = et.value(2).toString();
        d.etCp = et.value(3).toString();
        d.etVille = et.value(4).toString();
    }
    QSqlQuery ca(db);
    ca.prepare(QStringLiteral("Select * from Calcul where CA_COMPTEUR = ?"));
    ca.addBindValue(resultats.calcul);
    if (ca.exec() && ca.next()) {
        d.titre = ca.value(QStringLiteral("CA_TITRE")).toString();
        d.descriptif = ca.value(QStringLiteral("CA_DESCRIPTIF")).toString();
        d.ftDecontamination = nombre(ca, "CA_FT_DECONTAMINATION");
        d.ftComptage = nombre(ca, "CA_FT_COMPTAGE");
        d.ftDechet = nombre(ca, "CA_FT_DECHET");
        d.ftIsolateur = nombre(ca, "CA_FT_ISOLATEUR");
        d.ftHotte = nombre(ca, "CA_FT_HOTTE");
        d.ftAutomate = nombre(ca, "CA_FT_AUTOMATE");
        d.ftPreparation = nombre(ca, "CA_FT_PREPARATION");
        d.ftControle = nombre(ca, "CA_FT_CONTROLE");
        d.ftHygiene = nombre(ca, "CA_FT_HYGIENE");
        d.ftTransport = nombre(ca, "CA_FT_TRANSPORT");
        d.ftExternalisation = nombre(ca, "CA_FT_EXTERNALISATION");
    }
    return d;
}

// The computation comes first, and its failure ends the call before anything else is read. error
// is only handed to CalculeResultats(), so it says nothing about the lookups that follow.
std::optional<DonneesResultats> chargeDonneesResultats(const QSqlDatabase &db, qint64 calcul,
                                                       QString *error)
{
    const std::optional<ResultatsCout> r = CalculeResultats(db, calcul, error);
    if (!r)
        return std::nullopt;
    return donneesResultats(db, *r);
}

// Assembles the statement in reading order: title block, environment footer, three equipment
// sections, three staff sections, then the annex. d must hold results and texts of the same
// calculation, as chargeDonneesResultats() provides.
report::Document etatResultats(const DonneesResultats &d, const QDate &edition,
                               const QString &mention)
{
    const ResultatsCout &r = d.resultats;
    report::Layout layout;
    QList<Table> tables;

    // The notice runs up the side, turned by 90 degrees: it starts at 181 mm, 1 mm clear of the
    // content, and ends at 190. The same band is passed on to the annex.
    Band notice(277, Band::Kind::Overlay);
    notice.cell(Largeur + 1, 0, 9, 277, mention).size(7).italic().rotate90().center();
    layout.setOverlay(notice);

    // Title block.
    Band titre(52, Band::Kind::Title);
    titre.cell(0, 0, Largeur, 9, QStringLiteral("COÛT DE REVIENT D'UNE PRÉPARATION INJECTABLE"))
        .bold().size(12).center().frame().shadow();
    titre.cell(0, 11, Largeur, 5,
               d.titre + QStringLiteral("   -   Edition du ") + formatDate(edition))
        .bold().italic().size(9).center();
    const QStringList etTitres = {QStringLiteral("Etablissement"), QStringLiteral("Type"),
                                  QStringLiteral("Pharmacien responsable de l'activité"),
                                  QStringLiteral("CP"), QStringLiteral("Ville")};
    const QStringList etValeurs = {d.etNom, d.etType, d.etReferent, d.etCp, d.etVille};
    // Titles, values and widths are matched by position, five of each. The widths add up to 70 +
    // 16 + 50 + 14 + 30 = 180, and x moves on by each one.
    const double etLarg[] = {70, 16, 50, 14, 30};
    double x = 0;
    for (int i = 0; i < 5; ++i) {
        titre.cell(x, 18, etLarg[i], 5, etTitres.at(i)).grey().center().frame();
        titre.cell(x, 23, etLarg[i], 5, etValeurs.at(i)).bold().center().frame().grow();
        x += etLarg[i];
    }
    titre.cell(0, 30, Largeur, 5, d.descriptif).size(9).justified().top_().grow();
    const QStringList prTitres = {QStringLiteral("Nombre de préparations"),
                                  QStringLiteral("Coût total"),
                                  QStringLiteral("Coût de revient d'une préparation injectable")};
    const QStringList prValeurs = {formatEntier(double(r.preparationsEtablissement)),
                                   formatMonnaie(r.total), formatMonnaie(r.coutPreparation)};
    // Three boxes this time, again filling 50 + 50 + 80 = 180 mm; x has to restart from 0.
    const double prLarg[] = {50, 50, 80};
    x = 0;
    for (int i = 0; i < 3; ++i) {
        titre.cell(x, 38, prLarg[i], 5, prTitres.at(i)).grey().center().frame();
        titre.cell(x, 43, prLarg[i], 7, prValeurs.at(i)).bold().size(10).center().frame();
        x += prLarg[i];
    }
    layout.add(titre);
    Table synthese;
    synthese.title = QStringLiteral("COÛT DE REVIENT D'UNE PRÉPARATION INJECTABLE - ") + d.titre;
    synthese.header = prTitres;
    // The export gets the plain numbers where the page shows prValeurs, their formatted texts.
    synthese.rows.append({r.preparationsEtablissement, r.total, r.coutPreparation});
    tables.append(synthese);

    // Environment footer.
    Band pied(39, Band::Kind::PageFooter);
    ligneTitre(pied, 1, titreComposante(Composante::Environnement),
               r.composante(Composante::Environnement), r.part(Composante::Environnement));
    // Energy is the one item taken from the computed results; the other eleven are the yearly
    // amounts stored with the calculation. Both lists must keep six entries, because the loop
    // below reads them by the same index.
    const QList<QPair<QString, double>> gauche = {
        {QStringLiteral("Coût énergie"), r.energie},
        {QStringLiteral("Décontamination aérienne"), d.ftDecontamination},
        {QStringLiteral("Comptage particulaire en continu"), d.ftComptage},
        {QStringLiteral("Gestion des déchets cytotoxiques"), d.ftDechet},
        {QStringLiteral("Consommation isolateur"), d.ftIsolateur},
        {QStringLiteral("Consommation hotte"), d.ftHotte}};
    const QList<QPair<QString, double>> droite = {
        {QStringLiteral("Consommation automate"), d.ftAutomate},
        {QStringLiteral("Consommation liée à la préparation"), d.ftPreparation},
        {QStringLiteral("Consommation liée au contrôle"), d.ftControle},
        {QStringLiteral("Consommation liée à l'hygiène"), d.ftHygiene},
        {QStringLiteral("Coûts liés au transport interne"), d.ftTransport},
        {QStringLiteral("Coûts liés à l'externalisation"), d.ftExternalisation}};
    Table env;
    env.title = titreComposante(Composante::Environnement) + QStringLiteral(" - Total ")
        + formatMonnaie(r.composante(Composante::Environnement)) + QStringLiteral(" - % ")
        + pourcent(r.part(Composante::Environnement));
    env.header = {QStringLiteral("Poste"), QStringLiteral("Montant")};
    for (int i = 0; i < 6; ++i) {
        // Rows start under the heading, which ends at 7 mm. The first is at 9 and the sixth at 9 +
        // 5 × 5 = 34, ending at 39, the height of the band. A seventh row would need a taller
        // footer.
        const double top = 9 + 5 * i;
        pied.cell(0, top, 60, 5, gauche.at(i).first).frame();
        pied.cell(60, top, 30, 5, formatMonnaie(gauche.at(i).second)).right().frame();
        pied.cell(90, top, 60, 5, droite.at(i).first).frame();
        pied.cell(150, top, 30, 5, formatMonnaie(droite.at(i).second)).right().frame();
    }
    // The page sets the two lists side by side, while the export puts the whole left list before
    // the right one.
    for (const auto &l : gauche)
        env.rows.append({l.first, l.second});
    for (const auto &l : droite)
        env.rows.append({l.first, l.second});
    layout.setPageFooter(pied);

    // The six sections.
    const QStringList colMateriel = {QStringLiteral("Appareil"), QStringLiteral("Nombre"),
                                     QStringLiteral("Coût total"),
                                     QStringLiteral("Coût préparation")};
    const QStringList colPersonnel = {QStringLiteral("Statuts"), QStringLiteral("Nombre"),
                                      QStringLiteral("Coût total"),
                                      QStringLiteral("Pourcentages équivalent temps plein")};
    // Pointers into r avoid copying the lists, and stay valid because r refers to d for the whole
    // call. Equipment and staff need separate loops since their line types differ.
    const QList<QPair<Composante, const QList<LigneMateriel> *>> materiels = {
        {Composante::MaterielProduction, &r.materielProduction},
        {Composante::MaterielAssocie, &r.materielAssocie},
        {Composante::MaterielPrevention, &r.materielPrevention}};
    for (const auto &[c, lignes] : materiels) {
        layout.add(enteteSection(c, r, colMateriel));
        Table t = tableSection(c, r, colMateriel);
        for (const LigneMateriel &l : *lignes) {
            layout.add(ligneSection(l.appareil, l.nombre, l.coutTotal, formatMonnaie(l.cout), false));
            // Same four values as the printed line, in the order of colMateriel, but with both
            // amounts unformatted.
            t.rows.append({l.appareil, l.nombre, l.coutTotal, l.cout});
        }
        tables.append(t);
    }
    const QList<QPair<Composante, const QList<LignePersonnel> *>> personnels = {
        {Composante::PersonnelPreparation, &r.personnel},
        {Composante::PersonnelControle, &r.controle},
        {Composante::PersonnelPrevention, &r.prevention}};
    for (const auto &[c, lignes] : personnels) {
        layout.add(enteteSection(c, r, colPersonnel));
        Table t = tableSection(c, r, colPersonnel);
        for (const LignePersonnel &l : *lignes) {
            // pourcentages is already text, so it goes unchanged to both page and export, and is
            // centred instead of right-aligned.
            layout.add(ligneSection(l.statut, l.nombre, l.coutTotal, l.pourcentages, true));
            t.rows.append({l.statut, l.nombre, l.coutTotal, l.pourcentages});
        }
        tables.append(t);
    }
    // Added only now, so the exported tables run summary, six sections, environment, then the
    // annex, although the footer was built before the sections.
    tables.append(env);
    report::Document doc = layout.finish(
        QStringLiteral("Coût de revient d'une préparation injectable"),
        QString::fromLatin1(NomFichierResultats), tables);

    // The annex on pages of its own (without the environment footer): every
    // line's own cost under its component.
    const report::Document detail = annexeDetail(d, edition, notice);
    // Both documents are already laid out, so the annex's pages simply follow the main ones and
    // its table comes last. Title and file name remain those of the main part.
    doc.pages += detail.pages;
    doc.tables += detail.tables;
    return doc;
}

} // namespace olmu
