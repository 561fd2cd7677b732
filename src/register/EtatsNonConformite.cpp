/*
 * Loads and lays out two printed reports on non-conformities: the sheet of a single one and the
 * list of a period. Each is done in two stages, a loading function that turns database rows into
 * plain structures and a layout function that works from those structures alone, without a
 * database. For the sheet, chargeFicheNc resolves keys into names and ficheNonConformite places
 * them at fixed positions. For the list, chargeListePeriode checks the period's dates before
 * lignesListeNc queries them. Both layouts also pass their content as data tables along with the
 * drawn bands.
 */
#include "register/EtatsNonConformite.h"

#include "register/AnalyseNc.h"
#include "storage/GCode.h"

#include <QSet>
#include <algorithm>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace olmu {

using report::Band;
using report::Table;

namespace {

// Gives yyyy-MM-dd, whose alphabetical order is also the order of the dates, as the text
// comparison of the period query needs.
QString isoDate(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

QDate lireDate(const QVariant &v)
{
    // A null gives an invalid date, which the callers test with isValid().
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    // Only the first ten characters count, so "2026-03-01 08:30:00" reads as 1 March 2026. Text in
    // another form gives an invalid date.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QString texteDate(const QVariant &v)
{
    const QDate d = lireDate(v);
    // A null or unreadable date prints as a blank, not as an error.
    return d.isValid() ? formatDate(d) : QString();
}

// Name of a parameter item; empty for a key of 0 or less or without a row.
QString nomParametre(const QSqlDatabase &db, const QVariant &cle)
{
    if (cle.isNull() || cle.toLongLong() <= 0)
        return {};
    QSqlQuery q(db);
    q.prepare(QStringLiteral("Select PA_NOM from Parametres where PA_COMPTEUR = ?"));
    q.addBindValue(cle.toLongLong());
    // A failed query and a missing row both give an empty name, so the sheet still prints with a
    // blank.
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

QString nomParCle(const QSqlDatabase &db, const QString &sql, const QVariant &cle)
{
    // Same rule for keys as in nomParametre. The sql passed in must have one positional
    // placeholder for the key and return the name as its first column.
    if (cle.isNull() || cle.toLongLong() <= 0)
        return {};
    QSqlQuery q(db);
    q.prepare(sql);
    q.addBindValue(cle.toLongLong());
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

// The choice fields of the sheet, each with its companion text column.
const char *const Choix[] = {"NC_EQ_ACIDE",       "NC_EQ_AUTOMATE",     "NC_EQ_MAINTENANCE",
                             "NC_EQ_STERILITE",   "NC_HO_FLUX",         "NC_HO_MAINTENANCE",
                             "NC_EN_ZAC",         "NC_EN_MAINTENANCE",  "NC_EN_ELIMINATION"};

// Columns copied as they are, as text. Dates, the user's key and the choice fields are left out
// because chargeFicheNc converts them separately. A new plain field must be added here to reach
// the sheet.
const char *const Textes[] = {"NC_PERSONNE",       "NC_COMMENTAIRE",   "NC_EQ_ISOLATEUR",
                              "NC_EQ_REFIGERATEUR", "NC_EQ_CONGELATEUR", "NC_EQ_PC",
                              "NC_EQ_IMPRIMANTE",  "NC_EQ_ELECTRICITE", "NC_EQ_RESEAU",
                              "NC_EQ_FUITE",       "NC_EQ_INCENDIE",   "NC_HO_HOTTE",
                              "NC_EN_LOCALISATION", "NC_EN_LECTURE",   "NC_NUMERO"};

} // namespace

QString texteChoix(const QString &nom, const QString &autre)
{
    // The free text counts only when the parameter's name is exactly "Autre": with "gants" it
    // gives "Autre : gants". For any other name the companion text is ignored, even if it is
    // filled in.
    if (nom == QLatin1String("Autre"))
        return QStringLiteral("Autre : ") + autre;
    return nom;
}

std::optional<FicheNc> chargeFicheNc(const QSqlDatabase &dbMain, const QSqlDatabase &dbQualite,
                                     qint64 ncCompteur, QString *error)
{
    QSqlQuery nc(dbQualite);
    nc.prepare(QStringLiteral("Select * from NonConformite where NC_COMPTEUR = ?"));
    nc.addBindValue(ncCompteur);
    // A failed query and an unknown key end the same way, with the message that the record does
    // not exist. The caller may pass a null error to do without the message.
    if (!nc.exec() || !nc.next()) {
        if (error)
            *error = QStringLiteral("La non-conformité %1 n'existe pas.").arg(ncCompteur);
        return std::nullopt;
    }
    FicheNc f;
    f.compteur = ncCompteur;
    // Reads a column by name from the record nc stands on. nc must stay on that row until the last
    // field is read, which is why the lookups below use queries of their own.
    auto valeur = [&](const char *col) { return nc.value(QString::fromLatin1(col)); };
    for (const char *col : Textes)
        f.texte.insert(QString::fromLatin1(col), valeur(col).toString());
    // The dates are stored in the sheet already formatted, so the layout prints them as plain
    // text.
    f.texte.insert(QStringLiteral("NC_DATE"), texteDate(valeur("NC_DATE")));
    f.texte.insert(QStringLiteral("NC_EN_DATE"), texteDate(valeur("NC_EN_DATE")));
    // The column holds a user's key, and the sheet stores the user's name under the same column
    // name.
    f.texte.insert(QStringLiteral("NC_SAISI_PAR"),
                   nomParCle(dbQualite,
                             QStringLiteral("Select UT_NOM from Utilisateur where UT_COMPTEUR = ?"),
                             valeur("NC_SAISI_PAR")));
    for (const char *col : Choix) {
        // The companion column is found by its suffix: NC_EN_ZAC goes with NC_EN_ZAC_AUTRE. A
        // column added to Choix must therefore have such a partner in the table.
        const QString autre = valeur((QByteArray(col) + "_AUTRE").constData()).toString();
        f.texte.insert(QString::fromLatin1(col),
                       texteChoix(nomParametre(dbQualite, valeur(col)), autre));
    }

    QSqlQuery et(dbMain);
    // The establishment comes from the main database, unlike the rest of the sheet. The one with
    // the lowest key is taken, and without any the three boxes stay blank.
    if (et.exec(QStringLiteral("Select ET_NOM, ET_TYPE, ET_REFERENT from Etablissement"
                               " order by ET_COMPTEUR limit 1"))
        && et.next()) {
        f.etNom = et.value(0).toString();
        f.etType = et.value(1).toString();
        f.etReferent = et.value(2).toString();
    }

    QSqlQuery steps(dbQualite);
    // The names come from scalar subqueries, so a step whose point or description no longer exists
    // keeps its row with a blank cell instead of vanishing. The order is that of the steps' keys.
    steps.prepare(QStringLiteral("Select (Select ET_NOM from Etape where ET_COMPTEUR = EN_ETAPE),"
                                 " (Select PO_NOM from Point where PO_COMPTEUR = EN_POINT),"
                                 " (Select ")
                  + QString::fromLatin1(TexteDescriptionSql("Description"))
                  + QStringLiteral(" from Description where DE_COMPTEUR = EN_DESCRIPTION)"
                                   " from Etape_NonConformite where EN_NC = ? order by EN_COMPTEUR"));
    steps.addBindValue(ncCompteur);
    // If this query fails the sheet is still returned, with no steps.
    if (steps.exec())
        while (steps.next())
            f.etapes.append({steps.value(0).toString(), steps.value(1).toString(),
                             steps.value(2).toString()});
    return f;
}

report::Document ficheNonConformite(const FicheNc &f, const QDate &edition,
                                    const QString &mention)
{
    report::Layout layout;

    // A strip 10 mm wide at the right of the 180 mm body, with its text turned to run up the page.
    // It is set on the layout as an overlay and not added as a band, so it takes no room from the
    // content.
    Band mentionBand(268, Band::Kind::Overlay);
    mentionBand.cell(180, 0, 10, 268, mention).size(8).rotate90().center();
    layout.setOverlay(mentionBand);

    // One band holds the whole fixed part of the sheet, with tops in mm from the top of the band.
    // Its height of 151 is where the comments box ends, 147 + 4, so moving or adding rows means
    // adjusting it.
    Band m(151, Band::Kind::Master);
    m.cell(0, 0, 180, 9, QStringLiteral("FICHE DE NON CONFORMITÉ N° ") + f.champ("NC_NUMERO"))
        .bold().size(12).center().frame().shadow();
    m.cell(0, 10, 180, 5, QStringLiteral("Edition du ") + formatDate(edition))
        .bold().italic().size(9).center();
    // The headings and the values beneath them share the same left edges and widths: 85 + 23 + 72
    // fills the 180 mm, as does 23 + 77 + 80 in the next pair of rows.
    m.cell(0, 15, 85, 5, QStringLiteral("Etablissement")).grey().center().frame();
    m.cell(85, 15, 23, 5, QStringLiteral("Type")).grey().center().frame();
    m.cell(108, 15, 72, 5, QStringLiteral("Pharmacien responsable de l'activité")).grey().center().frame();
    m.cell(0, 20, 85, 5, f.etNom).bold().size(9).center().frame().grow();
    m.cell(85, 20, 23, 5, f.etType).bold().size(9).center().frame().grow();
    m.cell(108, 20, 72, 5, f.etReferent).bold().size(9).center().frame().grow();
    m.cell(0, 26, 23, 5, QStringLiteral("Date")).grey().center().frame();
    m.cell(23, 26, 77, 5, QStringLiteral("Saisie par")).grey().center().frame();
    m.cell(100, 26, 80, 5, QStringLiteral("Personne déclarante")).grey().center().frame();
    m.cell(0, 31, 23, 5, f.champ("NC_DATE")).bold().size(9).center().frame();
    m.cell(23, 31, 77, 5, f.champ("NC_SAISI_PAR")).bold().size(9).center().frame().grow();
    m.cell(100, 31, 80, 5, f.champ("NC_PERSONNE")).bold().size(9).center().frame().grow();

    // A title is 6 mm high, so the first row under it starts 6 mm lower: 38 then 44, 108 then 114.
    auto titre = [&](double top, const QString &text) {
        m.cell(0, top, 180, 6, text).bold().underline().size(10);
    };
    // A row of one label (25 wide from 5) and one value 150 wide.
    auto ligne = [&](double top, const QString &label, const QString &value, bool entete = false) {
        // With entete only the label is shaded, bold and centred, to mark the first row of a
        // group; the value looks the same as in the other rows.
        report::Cell &l = m.cell(5, top, 25, 5, label).frame();
        if (entete)
            l.grey().bold().center();
        m.cell(30, top, 150, 5, value).bold().frame();
    };
    // Two label/value pairs of 25 + 60, the right one from 95.
    auto paire = [&](double top, const QString &l1, const QString &v1, const QString &l2,
                     const QString &v2) {
        // The left pair ends at 90 and the right one runs from 95 to 180, which is also the right
        // edge of the values placed by ligne.
        m.cell(5, top, 25, 5, l1).frame();
        m.cell(30, top, 60, 5, v1).bold().frame();
        m.cell(95, top, 25, 5, l2).frame();
        m.cell(120, top, 60, 5, v2).bold().frame();
    };

    titre(38, QStringLiteral("ÉQUIPEMENTS :"));
    // Rows are 5 mm high and their tops are written out, so inserting one shifts the tops of all
    // those after it. The jump from 84 to 91 leaves a gap of 2 mm before the hood's group.
    ligne(44, QStringLiteral("Isolateur"), f.champ("NC_EQ_ISOLATEUR"), true);
    ligne(49, QStringLiteral("Acide péracétique"), f.champ("NC_EQ_ACIDE"));
    ligne(54, QStringLiteral("Automate"), f.champ("NC_EQ_AUTOMATE"));
    ligne(59, QStringLiteral("Maintenance"), f.champ("NC_EQ_MAINTENANCE"));
    ligne(64, QStringLiteral("Stérilité"), f.champ("NC_EQ_STERILITE"));
    paire(69, QStringLiteral("Réfrigérateurs"), f.champ("NC_EQ_REFIGERATEUR"),
          QStringLiteral("Congélateurs"), f.champ("NC_EQ_CONGELATEUR"));
    paire(74, QStringLiteral("PC"), f.champ("NC_EQ_PC"), QStringLiteral("Imprimantes"),
          f.champ("NC_EQ_IMPRIMANTE"));
    paire(79, QStringLiteral("Electricité"), f.champ("NC_EQ_ELECTRICITE"),
          QStringLiteral("Réseau Info"), f.champ("NC_EQ_RESEAU"));
    paire(84, QStringLiteral("Fuite"), f.champ("NC_EQ_FUITE"), QStringLiteral("Incendie"),
          f.champ("NC_EQ_INCENDIE"));
    ligne(91, QStringLiteral("Hotte"), f.champ("NC_HO_HOTTE"), true);
    ligne(96, QStringLiteral("Flux d'air"), f.champ("NC_HO_FLUX"));
    ligne(101, QStringLiteral("Maintenance"), f.champ("NC_HO_MAINTENANCE"));
    titre(108, QStringLiteral("ENVIRONNEMENT :"));
    ligne(114, QStringLiteral("Zac"), f.champ("NC_EN_ZAC"));
    // These two short values share one row, with boxes 20 mm wide that neither ligne nor paire
    // provides.
    m.cell(5, 119, 25, 5, QStringLiteral("Date prélèvement")).frame();
    m.cell(30, 119, 20, 5, f.champ("NC_EN_DATE")).bold().center().frame();
    m.cell(60, 119, 20, 5, QStringLiteral("Lecture à J")).frame();
    m.cell(80, 119, 20, 5, f.champ("NC_EN_LECTURE")).bold().center().frame();
    ligne(124, QStringLiteral("Localisation"), f.champ("NC_EN_LOCALISATION"));
    ligne(129, QStringLiteral("Maintenance"), f.champ("NC_EN_MAINTENANCE"));
    ligne(134, QStringLiteral("Elimination"), f.champ("NC_EN_ELIMINATION"));
    titre(140, QStringLiteral("COMMENTAIRES :"));
    // The comments come last in the band because their cell may grow: nothing lies under it to be
    // overlapped.
    m.cell(0, 147, 180, 4, f.champ("NC_COMMENTAIRE")).italic().size(9).justified().top_().grow();
    layout.add(m);

    Band entete(13, Band::Kind::GroupHeader);
    // Keeps the title and column headings on the same page as the first step. The band is added
    // even when there are no steps.
    entete.keepWithNext();
    entete.cell(0, 1, 180, 6, QStringLiteral("ÉTAPES CONCERNÉES :")).bold().underline().size(10);
    entete.cell(0, 8, 40, 5, QStringLiteral("Étape")).grey().center().frame();
    entete.cell(40, 8, 80, 5, QStringLiteral("Point objet de non-conformité")).grey().center().frame();
    entete.cell(120, 8, 60, 5, QStringLiteral("Description")).grey().center().frame();
    layout.add(entete);
    // Filled in the same loop as the printed rows, so the data table and the paper list the same
    // steps in the same order.
    Table etapes;
    etapes.title = QStringLiteral("ÉTAPES CONCERNÉES :");
    etapes.header = {QStringLiteral("Étape"), QStringLiteral("Point objet de non-conformité"),
                     QStringLiteral("Description")};
    for (const EtapeFiche &e : f.etapes) {
        Band d(7, Band::Kind::Detail);
        d.stretchRow();
        d.cell(0, 0, 40, 7, e.etape).frame().grow();
        d.cell(40, 0, 80, 7, e.point).frame().grow();
        d.cell(120, 0, 60, 7, e.description).frame().grow();
        layout.add(d);
        etapes.rows.append({e.etape, e.point, e.description});
    }

    Table champs;
    champs.title = QStringLiteral("FICHE DE NON CONFORMITÉ N° ") + f.champ("NC_NUMERO");
    champs.header = {QStringLiteral("Rubrique"), QStringLiteral("Valeur")};
    // Repeats the fields of the master band as label and value pairs, so a field added to the
    // sheet must be added here too. Out of the page's groups, two labels would be ambiguous, hence
    // "Maintenance (hotte)" and "Maintenance (environnement)".
    const QList<QPair<QString, const char *>> rubriques = {
        {QStringLiteral("Date"), "NC_DATE"},
        {QStringLiteral("Saisie par"), "NC_SAISI_PAR"},
        {QStringLiteral("Personne déclarante"), "NC_PERSONNE"},
        {QStringLiteral("Isolateur"), "NC_EQ_ISOLATEUR"},
        {QStringLiteral("Acide péracétique"), "NC_EQ_ACIDE"},
        {QStringLiteral("Automate"), "NC_EQ_AUTOMATE"},
        {QStringLiteral("Maintenance"), "NC_EQ_MAINTENANCE"},
        {QStringLiteral("Stérilité"), "NC_EQ_STERILITE"},
        {QStringLiteral("Réfrigérateurs"), "NC_EQ_REFIGERATEUR"},
        {QStringLiteral("Congélateurs"), "NC_EQ_CONGELATEUR"},
        {QStringLiteral("PC"), "NC_EQ_PC"},
        {QStringLiteral("Imprimantes"), "NC_EQ_IMPRIMANTE"},
        {QStringLiteral("Electricité"), "NC_EQ_ELECTRICITE"},
        {QStringLiteral("Réseau Info"), "NC_EQ_RESEAU"},
        {QStringLiteral("Fuite"), "NC_EQ_FUITE"},
        {QStringLiteral("Incendie"), "NC_EQ_INCENDIE"},
        {QStringLiteral("Hotte"), "NC_HO_HOTTE"},
        {QStringLiteral("Flux d'air"), "NC_HO_FLUX"},
        {QStringLiteral("Maintenance (hotte)"), "NC_HO_MAINTENANCE"},
        {QStringLiteral("Zac"), "NC_EN_ZAC"},
        {QStringLiteral("Date prélèvement"), "NC_EN_DATE"},
        {QStringLiteral("Lecture à J"), "NC_EN_LECTURE"},
        {QStringLiteral("Localisation"), "NC_EN_LOCALISATION"},
        {QStringLiteral("Maintenance (environnement)"), "NC_EN_MAINTENANCE"},
        {QStringLiteral("Elimination"), "NC_EN_ELIMINATION"},
        {QStringLiteral("Commentaires"), "NC_COMMENTAIRE"}};
    for (const auto &[label, col] : rubriques)
        champs.rows.append({label, f.champ(col)});

    // The two data tables go in reading order, the fields and then the steps.
    return layout.finish(QStringLiteral("Fiche de non conformité"),
                         QStringLiteral("Fiche de non conformité %1 du %2")
                             .arg(f.champ("NC_NUMERO"), edition.toString(QStringLiteral("dd-MM-yyyy"))),
                         {champs, etapes});
}

// ---- list of a period --------------------------------------------------------

QString motifListeImpossible(bool periodeExiste, const QVariant &debut, const QVariant &fin)
{
    // Explains why a period cannot be printed; an empty result means that it can. The dates are
    // taken as raw database values, so a null and an unreadable text both count as missing.
    const QString debutTexte = QStringLiteral("La liste des non-conformités ne peut être imprimée : ");
    if (!periodeExiste)
        return debutTexte + QStringLiteral("aucune période n'est sélectionnée.");
    const bool sansDebut = !lireDate(debut).isValid();
    const bool sansFin = !lireDate(fin).isValid();
    // The case of both dates missing is tested first; otherwise the message would mention the
    // start date alone.
    if (sansDebut && sansFin)
        return debutTexte + QStringLiteral("la période n'a ni date de début ni date de fin.");
    if (sansDebut)
        return debutTexte + QStringLiteral("la période n'a pas de date de début.");
    if (sansFin)
        return debutTexte + QStringLiteral("la période n'a pas de date de fin.");
    return {};
}

QVector<LigneListeNc> lignesListeNc(const QSqlDatabase &db, const QDate &debut, const QDate &fin)
{
    QVector<LigneListeNc> lignes;
    QSqlQuery q(db);
    // The rows are read once from first to last, so the driver need not keep those already passed.
    q.setForwardOnly(true);
    // Left joins keep a non-conformity without steps as one row with blank names, while one with
    // three steps gives three rows. The tests on keys above 0 belong in the join conditions: in
    // the where clause they would drop those rows altogether. Sorting by NC_COMPTEUR after the
    // number keeps the steps of two records with the same number apart.
    q.prepare(QStringLiteral("Select NC_NUMERO, ET_NOM, PO_NOM, ")
              + QString::fromLatin1(TexteDescriptionSql("Description"))
              + QStringLiteral(", NC_COMPTEUR, EN_COMPTEUR"
                               " From NonConformite"
                               " left join Etape_NonConformite on EN_NC = NC_COMPTEUR"
                               " left join Etape on ET_COMPTEUR = EN_ETAPE and EN_ETAPE > 0"
                               " left join Point on PO_COMPTEUR = EN_POINT and EN_POINT > 0"
                               " left join Description on DE_COMPTEUR = EN_DESCRIPTION"
                               " and EN_DESCRIPTION > 0"
                               " Where (NC_DATE between :DEBUT and :FIN)"
                               " order by NC_NUMERO, NC_COMPTEUR, EN_COMPTEUR"));
    q.bindValue(QStringLiteral(":DEBUT"), isoDate(debut));
    q.bindValue(QStringLiteral(":FIN"), isoDate(fin));
    // A failed query returns an empty list, which the caller cannot tell from a period without any
    // non-conformity.
    if (!q.exec())
        return lignes;
    while (q.next())
        lignes.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toLongLong(), !q.value(5).isNull()});
    return lignes;
}

QVector<LigneListeNc> lignesListeNc(const QString &fichierQualite, const QDate &debut,
                                    const QDate &fin)
{
    // Connection names are shared by the whole process, so a random one avoids replacing a
    // connection already open. Having its own connection also lets this overload run in another
    // thread, as Qt ties a connection to the thread that created it.
    const QString connexion = QStringLiteral("olmu-liste-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVector<LigneListeNc> lignes;
    {
        // The inner block destroys db before removeDatabase is called below. With a handle still
        // alive, Qt warns that the connection is in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connexion);
        db.setDatabaseName(fichierQualite);
        // Must be set before open() to take effect. In read-only mode SQLite does not create the
        // file when it is missing; the opening fails and the list stays empty.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open())
            lignes = lignesListeNc(db, debut, fin);
        db.close();
    }
    QSqlDatabase::removeDatabase(connexion);
    return lignes;
}

int ListePeriode::nombreNc() const
{
    // Counts distinct keys because a non-conformity has one line per step. The key is used and not
    // the printed number, so two records with the same number count as two.
    QSet<qint64> nc;
    for (const LigneListeNc &l : lignes)
        nc.insert(l.compteur);
    return int(nc.size());
}

int ListePeriode::nombreEtapes() const
{
    // Lines that stand for a non-conformity without steps are not counted. One record with three
    // steps and another with none give four lines, two non-conformities and three steps.
    return int(std::count_if(lignes.begin(), lignes.end(),
                             [](const LigneListeNc &l) { return l.etapeSaisie; }));
}

QString resumeListe(const ListePeriode &liste)
{
    return QString::number(liste.nombreNc()) + QStringLiteral(" non-conformité(s), ")
        + QString::number(liste.nombreEtapes()) + QStringLiteral(" étape(s)");
}

std::optional<ListePeriode> chargeListePeriode(const QSqlDatabase &db, qint64 peCompteur,
                                               QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("Select PE_DEBUT, PE_FIN from Periode where PE_COMPTEUR = ?"));
    q.addBindValue(peCompteur);
    const bool existe = q.exec() && q.next();
    // The values are read only when the query stands on a row; otherwise null variants take their
    // place.
    const QString motif = motifListeImpossible(existe, existe ? q.value(0) : QVariant(),
                                               existe ? q.value(1) : QVariant());
    if (!existe || !motif.isEmpty()) {
        // For an unknown key the message gives that key, in place of the reason from
        // motifListeImpossible that no period is selected.
        if (error)
            *error = existe ? motif : QStringLiteral("La période %1 n'existe pas.").arg(peCompteur);
        return std::nullopt;
    }
    ListePeriode l;
    // Both dates are known to be valid here, since motifListeImpossible has already read them with
    // the same function.
    l.debut = lireDate(q.value(0));
    l.fin = lireDate(q.value(1));
    l.lignes = lignesListeNc(db, l.debut, l.fin);
    return l;
}

report::Document listeNonConformites(const ListePeriode &liste, const QDate &edition)
{
    report::Layout layout;
    // As a page header it is repeated on each page. The height of 18 is the headings' top at 13
    // plus their 5 mm.
    Band entete(18, Band::Kind::PageHeader);
    // The page number and count are inserted as the report module's own markers, since neither
    // value is known while this single header is being built.
    entete.cell(0, 0, 190, 11,
                QStringLiteral("LISTE DES NON-CONFORMITÉS - Période du ") + formatDate(liste.debut)
                    + QStringLiteral(" au ") + formatDate(liste.fin)
                    + QStringLiteral("\nEdition du ") + formatDate(edition)
                    + QStringLiteral(" - Page ") + QLatin1String(report::PageNumber)
                    + QLatin1Char('/') + QLatin1String(report::PageCount))
        .bold().size(10).center().frame();
    // The columns of 10, 40, 70 and 70 fill the 190 mm. The detail rows below repeat these edges,
    // so a change of width must be made in both.
    entete.cell(0, 13, 10, 5, QStringLiteral("N°")).grey().center().frame();
    entete.cell(10, 13, 40, 5, QStringLiteral("Étape")).grey().center().frame();
    entete.cell(50, 13, 70, 5, QStringLiteral("Point objet de non-conformité")).grey().center().frame();
    entete.cell(120, 13, 70, 5, QStringLiteral("Description")).grey().center().frame();
    layout.setPageHeader(entete);

    Table table;
    table.title = QStringLiteral("LISTE DES NON-CONFORMITÉS - Période du ") + formatDate(liste.debut)
        + QStringLiteral(" au ") + formatDate(liste.fin);
    table.header = {QStringLiteral("N°"), QStringLiteral("Étape"),
                    QStringLiteral("Point objet de non-conformité"), QStringLiteral("Description")};
    table.rows.reserve(liste.lignes.size());
    for (const LigneListeNc &l : liste.lignes) {
        Band d(7, Band::Kind::Detail);
        d.stretchRow();
        // The number is printed again on each step of the same non-conformity. Its cell is the
        // only one of the row that is not set to grow.
        d.cell(0, 0, 10, 7, QString::number(l.numero)).bold().right().frame();
        d.cell(10, 0, 40, 7, l.etape).frame().grow();
        d.cell(50, 0, 70, 7, l.point).frame().grow();
        d.cell(120, 0, 70, 7, l.description).frame().grow();
        layout.add(d);
        // The number goes into the data table as a number, not as the text drawn on paper.
        table.rows.append({l.numero, l.etape, l.point, l.description});
    }
    // Added after the rows even when there are none; the line then reads "0 non-conformité(s), 0
    // étape(s)".
    Band resume(8, Band::Kind::Summary);
    resume.cell(0, 1, 190, 6, resumeListe(liste)).bold();
    layout.add(resume);
    return layout.finish(QStringLiteral("Liste des non-conformités"),
                         QStringLiteral("Liste des non-conformités du %1")
                             .arg(edition.toString(QStringLiteral("dd-MM-yyyy"))),
                         {table});
}

} // namespace olmu
