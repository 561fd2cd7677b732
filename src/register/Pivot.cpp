/*
 * Computes pivots over a coded table: a column holds its distinct values once and a row refers to
 * them by code, -1 meaning empty. CalculePivot turns codes into members, grows a tree of member
 * paths per axis, adds each kept row to the crossings of its row and column nodes, then flattens
 * the trees into sorted lines. ResultatPivot derives values and percentages from those
 * accumulators on demand, without the table. The grid, flat cell and chart builders work from a
 * finished result, while ClesCellule returns to the table for the records behind one cell.
 */
#include "register/Pivot.h"

#include "storage/FrenchOrder.h"
#include "storage/GCode.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <limits>

namespace olmu {

namespace {

// NomChamp writes cle after the column name; ChampParNom accepts either cle or libelle there,
// ignoring case.
struct PartieInfo
{
    PartieDate partie;
    const char *cle; // as typed on the command line
    const char *libelle;
};

// The order here is the order in which ChampsDisponibles offers the parts. PartieDate::Aucune has
// no entry, so the searches that miss it fall through to the plain column name or an empty label.
const PartieInfo Parties[] = {
    {PartieDate::Annee, "annee", "Année"},
    {PartieDate::Trimestre, "trimestre", "Trimestre"},
    {PartieDate::Mois, "mois", "Mois"},
    {PartieDate::Semaine, "semaine", "Semaine"},
    {PartieDate::Jour, "jour", "Jour"},
    {PartieDate::JourSemaine, "jour_semaine", "Jour de la semaine"},
};

QString libellePartie(PartieDate p)
{
    for (const PartieInfo &i : Parties)
        if (i.partie == p)
            return QString::fromUtf8(i.libelle);
    return {};
}

QString capitalise(QString s)
{
    if (!s.isEmpty())
        s[0] = s.at(0).toUpper();
    return s;
}

// Sort key of a member: numbers (and dates) by value, texts in French
// alphabetical order, the empty value last.
struct CleTri
{
    bool vide = false;
    bool numerique = false;
    double nombre = 0;
    QString texte;
};

// The members of one field and, for each distinct value of its column, the
// member it falls in.
struct Dimension
{
    QStringList libelles;
    QVector<CleTri> cles;
    QVector<int> parCode; // code + 1 -> member (index 0: the empty value)
    int vide = -1; // member of the empty value, when there is one
};

// Walks the distinct values, not the rows, and merges those that give the same label: 3 March 2023
// and 9 March 2024 are two values but one member, "Mars", when the part is the month. Members are
// numbered in order of first appearance; sorting is left to the callers, through cles.
Dimension construitDimension(const TableAnalyse &table, const ChampPivot &champ)
{
    Dimension dim;
    const ColonneAnalyse &col = table.colonne(champ.colonne);
    QHash<QString, int> parLibelle;
    // One slot more than there are values, so that code + 1 is a valid index for the empty code
    // -1. Code 0 is then found at index 1.
    dim.parCode.resize(col.valeurs.size() + 1);
    const QLocale fr = frenchLocale();
    // Returns the member already holding this label, or creates it with the given key. The key of
    // the first value is the one kept, which is enough because dates that share a label here also
    // share their key.
    auto membre = [&](const QString &libelle, const CleTri &cle) {
        auto it = parLibelle.constFind(libelle);
        if (it != parLibelle.constEnd())
            return it.value();
        const int id = int(dim.libelles.size());
        dim.libelles.append(libelle);
        dim.cles.append(cle);
        parLibelle.insert(libelle, id);
        return id;
    };
    for (int v = 0; v < col.valeurs.size(); ++v) {
        const QVariant &val = col.valeurs.at(v);
        CleTri cle;
        QString libelle;
        if (col.genre == GenreColonne::Date) {
            const QDate d = val.toDate();
            int annee = 0;
            cle.numerique = true;
            switch (champ.partie) {
            case PartieDate::Aucune:
                libelle = d.toString(QStringLiteral("dd/MM/yyyy"));
                cle.nombre = double(d.toJulianDay());
                break;
            case PartieDate::Annee:
                libelle = QString::number(d.year());
                cle.nombre = d.year();
                break;
            case PartieDate::Trimestre:
                // Integer division groups the months by three: November gives (11 - 1) / 3 + 1 =
                // 4, so "T4".
                libelle = QStringLiteral("T%1").arg((d.month() - 1) / 3 + 1);
                cle.nombre = (d.month() - 1) / 3 + 1;
                break;
            case PartieDate::Mois:
                libelle = capitalise(fr.standaloneMonthName(d.month()));
                cle.nombre = d.month();
                break;
            case PartieDate::Semaine: {
                // Weeks start on Monday; the week belongs to its own year.
                const int semaine = d.weekNumber(&annee);
                libelle = QStringLiteral("%1-S%2").arg(annee).arg(semaine, 2, 10, QLatin1Char('0'));
                // Year and week in one number keep weeks in time order across years. 1 January
                // 2021 falls in week 53 of 2020, so it is labelled "2020-S53" with key 202053,
                // just before 202101.
                cle.nombre = annee * 100 + semaine;
                break;
            }
            case PartieDate::Jour:
                libelle = QString::number(d.day());
                cle.nombre = d.day();
                break;
            case PartieDate::JourSemaine:
                libelle = capitalise(fr.standaloneDayName(d.dayOfWeek()));
                cle.nombre = d.dayOfWeek();
                break;
            }
        } else if (col.genre == GenreColonne::Entier) {
            libelle = QString::number(val.toLongLong());
            cle.numerique = true;
            cle.nombre = double(val.toLongLong());
        } else {
            libelle = val.toString();
            cle.texte = libelle;
        }
        dim.parCode[v + 1] = membre(libelle, cle);
    }
    // The empty member exists only when some row is empty. It bypasses membre and parLibelle,
    // which is what keeps it separate from a real text.
    if (col.codes.contains(-1)) {
        // Its own member, apart from any text that would read the same.
        CleTri cle;
        cle.vide = true;
        dim.vide = int(dim.libelles.size());
        dim.libelles.append(LibelleVide());
        dim.cles.append(cle);
    }
    // Stays -1 when the column has no empty row; no row then leads to this slot.
    dim.parCode[0] = dim.vide;
    return dim;
}

// <0, 0, >0 like strcmp.
int compareCles(const CleTri &a, const CleTri &b)
{
    // Tested before the other fields because an empty key has numerique false and a blank texte,
    // and would otherwise be ranked among the texts.
    if (a.vide != b.vide)
        return a.vide ? 1 : -1;
    if (a.numerique && b.numerique)
        return a.nombre < b.nombre ? -1 : (a.nombre > b.nombre ? 1 : 0);
    if (a.numerique != b.numerique)
        return a.numerique ? -1 : 1;
    return compareFrench(a.texte, b.texte);
}

double nan()
{
    return std::numeric_limits<double>::quiet_NaN();
}

// A tree of the member paths of one axis: node 0 is the whole axis.
struct Arbre
{
    // The three vectors run in parallel, indexed by node number, and start with the root alone. A
    // node is added after its parent, so a parent's number is lower than its children's.
    QVector<int> parent{-1};
    QVector<int> membre{-1};
    QVector<int> profondeur{0};
    QHash<quint64, int> enfant; // (parent, member) -> node

    // Finds the child of noeud for member m, or creates it. The same member under two parents
    // gives two nodes, so "Mars" under 2023 and "Mars" under 2024 keep separate figures.
    int descend(int noeud, int m)
    {
        // Parent in the high 32 bits, member in the low ones: parent 2 and member 5 give 2 x
        // 4294967296 + 5 = 8589934597. Going through quint32 stops a negative member from
        // spreading its sign over the parent's half.
        const quint64 cle = (quint64(quint32(noeud)) << 32) | quint32(m);
        auto it = enfant.constFind(cle);
        if (it != enfant.constEnd())
            return it.value();
        const int id = int(parent.size());
        parent.append(noeud);
        membre.append(m);
        profondeur.append(profondeur.at(noeud) + 1);
        enfant.insert(cle, id);
        return id;
    }
};

} // namespace

QString LibelleVide()
{
    return QStringLiteral("(vide)");
}

QString LibelleChamp(const TableAnalyse &table, const ChampPivot &champ)
{
    // Tested first because the measures pseudo-field has no column to look up.
    if (champ.estMesures())
        return QStringLiteral("Valeurs");
    const QString base = table.colonne(champ.colonne).libelle;
    if (champ.partie == PartieDate::Aucune)
        return base;
    return QStringLiteral("%1 (%2)").arg(base, libellePartie(champ.partie));
}

// A label given in the layout wins over the built one. A sum takes the bare column label; the
// other aggregates are spelled out before it.
QString LibelleMesure(const TableAnalyse &table, const MesurePivot &mesure)
{
    if (!mesure.libelle.isEmpty())
        return mesure.libelle;
    const QString base = table.colonne(mesure.colonne).libelle;
    switch (mesure.agregat) {
    case Agregat::Somme:
        return base;
    case Agregat::Compte:
        return QStringLiteral("Nombre de %1").arg(base);
    case Agregat::Minimum:
        return QStringLiteral("Minimum de %1").arg(base);
    case Agregat::Maximum:
        return QStringLiteral("Maximum de %1").arg(base);
    case Agregat::Moyenne:
        return QStringLiteral("Moyenne de %1").arg(base);
    }
    return base;
}

// With the measures alone on the columns, the axis has one line per measure and no total line, so
// this layout shows a single value column beside the services.
DispositionPivot DispositionParDefaut(const TableAnalyse &table)
{
    DispositionPivot d;
    d.lignes.append(ChampPivot {table.indexColonne(QStringLiteral("SERVICE"))});
    d.colonnes.append(ChampPivot::mesures());
    d.mesures.append(MesurePivot {table.indexColonne(QStringLiteral("QTE")), Agregat::Somme,
                                  QStringLiteral("Quantité")});
    return d;
}

// A date column is offered seven times: whole, then once for each of its six parts.
QVector<ChampPivot> ChampsDisponibles(const TableAnalyse &table)
{
    QVector<ChampPivot> champs;
    for (int c = 0; c < table.colonnes(); ++c) {
        champs.append(ChampPivot {c});
        if (table.colonne(c).genre == GenreColonne::Date)
            for (const PartieInfo &p : Parties)
                champs.append(ChampPivot {c, p.partie});
    }
    return champs;
}

// Accepts a column name, a full label as LibelleChamp builds it, or a column name and a date part
// joined by a colon, such as NAME:mois. Anything else gives nullopt.
std::optional<ChampPivot> ChampParNom(const TableAnalyse &table, const QString &nom)
{
    const QString n = nom.trimmed();
    const int deuxPoints = int(n.indexOf(QLatin1Char(':')));
    if (deuxPoints < 0) {
        const int c = table.indexColonne(n);
        if (c >= 0)
            return ChampPivot {c};
        // A date part by its full label: "Date (Année)".
        for (const ChampPivot &champ : ChampsDisponibles(table))
            if (LibelleChamp(table, champ).compare(n, Qt::CaseInsensitive) == 0)
                return champ;
        return std::nullopt;
    }
    const int c = table.indexColonne(n.left(deuxPoints));
    // A part is refused on a column that is not a date, since construitDimension would ignore it
    // and group by the plain value.
    if (c < 0 || table.colonne(c).genre != GenreColonne::Date)
        return std::nullopt;
    const QString partie = n.mid(deuxPoints + 1);
    for (const PartieInfo &p : Parties)
        if (partie.compare(QLatin1String(p.cle), Qt::CaseInsensitive) == 0
            || partie.compare(QString::fromUtf8(p.libelle), Qt::CaseInsensitive) == 0)
            return ChampPivot {c, p.partie};
    return std::nullopt;
}

// For a real column this gives a form that ChampParNom can read: the name alone, or name:cle for a
// date part.
QString NomChamp(const TableAnalyse &table, const ChampPivot &champ)
{
    if (champ.estMesures())
        return QStringLiteral("#MESURES");
    const QString nom = table.colonne(champ.colonne).nom;
    for (const PartieInfo &p : Parties)
        if (p.partie == champ.partie)
            return nom + QLatin1Char(':') + QLatin1String(p.cle);
    return nom;
}

// Lists the labels in the order a pivot axis sorts them by default. A filter's gardees is compared
// with these same labels. The measures field, or a column that cannot be read, gives an empty
// list.
QStringList ValeursChamp(const TableAnalyse &table, const ChampPivot &champ)
{
    if (champ.estMesures() || !table.assure({champ.colonne}, false))
        return {};
    const Dimension dim = construitDimension(table, champ);
    // Member numbers are sorted instead of the labels, because the sort keys sit in a parallel
    // vector.
    QVector<int> ordre(dim.libelles.size());
    std::iota(ordre.begin(), ordre.end(), 0);
    std::stable_sort(ordre.begin(), ordre.end(), [&](int a, int b) {
        return compareCles(dim.cles.at(a), dim.cles.at(b)) < 0;
    });
    QStringList valeurs;
    for (int m : ordre)
        valeurs.append(dim.libelles.at(m));
    return valeurs;
}

// Runs in a fixed order: settle the layout, load the columns, build the dimensions, accumulate in
// one pass over the rows, then sort and flatten each axis. Sorting comes last because it may
// compare totals that are complete only after the pass.
ResultatPivot CalculePivot(const TableAnalyse &table, const DispositionPivot &disposition)
{
    ResultatPivot r;
    r.m_disposition = disposition;
    // The edits below go to the result's own copy. The caller's layout stays as given, and the
    // result carries the one actually used.
    DispositionPivot &d = r.m_disposition;
    // The measures pseudo-field is on exactly one axis when there are
    // measures (on the columns unless placed), on none otherwise.
    auto retireMesures = [](QVector<ChampPivot> &axe) {
        axe.removeIf([](const ChampPivot &c) { return c.estMesures(); });
    };
    // When the measures are placed on both axes, the rows keep them.
    const bool mesuresEnLigne = d.lignes.contains(ChampPivot::mesures());
    if (mesuresEnLigne)
        retireMesures(d.colonnes);
    if (d.mesures.isEmpty()) {
        retireMesures(d.lignes);
        retireMesures(d.colonnes);
    } else if (!mesuresEnLigne && !d.colonnes.contains(ChampPivot::mesures())) {
        // Added as the innermost level, so each column group is split by measure and not the
        // reverse.
        d.colonnes.append(ChampPivot::mesures());
    }
    r.m_champsLignes = d.lignes;
    r.m_champsColonnes = d.colonnes;

    // The columns the layout uses, read now if they were not (grouped: a
    // pivot needs no more).
    QVector<int> utiles;
    // Fields in filtres are loaded but exclude no row by themselves; selections do that.
    for (const QVector<ChampPivot> *axe : {&d.lignes, &d.colonnes, &d.filtres})
        for (const ChampPivot &c : *axe)
            if (!c.estMesures())
                utiles.append(c.colonne);
    for (const FiltrePivot &f : std::as_const(d.selections))
        if (!f.champ.estMesures())
            utiles.append(f.champ.colonne);
    for (const MesurePivot &m : std::as_const(d.mesures))
        utiles.append(m.colonne);
    // After a failed read the result still names its fields but has no lines and no cells, so the
    // grid comes out with headings only and the chart empty.
    if (!table.assure(utiles, false)) {
        d.mesures.clear();
        return r;
    }

    const int nbMesures = int(d.mesures.size());
    // Each distinct value is converted once here and the row pass only looks it up. A text column
    // counted by Compte holds 1.0, a mere mark that the value exists; with any other aggregate it
    // holds NaN and is skipped.
    QVector<QVector<double>> valeursMesures(nbMesures); // per measure, per code + 1
    for (int m = 0; m < nbMesures; ++m) {
        const MesurePivot &mesure = d.mesures.at(m);
        r.m_libellesMesures.append(LibelleMesure(table, mesure));
        r.m_agregats.append(mesure.agregat);
        const ColonneAnalyse &col = table.colonne(mesure.colonne);
        const bool entier = col.genre == GenreColonne::Entier;
        // Decides between whole and two-decimal display. A count is whole whatever the column
        // holds, and an average is treated as decimal even over whole numbers.
        r.m_mesuresEntieres.append(mesure.agregat == Agregat::Compte
                                   || (entier && mesure.agregat != Agregat::Moyenne));
        QVector<double> &v = valeursMesures[m];
        v.resize(col.valeurs.size() + 1);
        v[0] = nan(); // empty: not counted
        // Only numbers add up; any value is counted.
        for (int i = 0; i < col.valeurs.size(); ++i)
            v[i + 1] = entier ? double(col.valeurs.at(i).toLongLong())
                              : (mesure.agregat == Agregat::Compte ? 1.0 : nan());
    }

    // Dimensions of the placed fields, then of the filtered ones.
    QHash<ChampPivot, int> indexDimension;
    QVector<Dimension> dimensions;
    // Builds a dimension once per field, so a field both placed and filtered uses the same member
    // numbers. It returns an index, not a reference, because a later append can move the vector's
    // elements.
    auto dimension = [&](const ChampPivot &c) {
        auto it = indexDimension.constFind(c);
        if (it != indexDimension.constEnd())
            return it.value();
        dimensions.append(construitDimension(table, c));
        indexDimension.insert(c, int(dimensions.size()) - 1);
        return int(dimensions.size()) - 1;
    };
    QVector<int> niveauxLignes, niveauxColonnes; // dimension of each real level
    for (const ChampPivot &c : std::as_const(d.lignes))
        if (!c.estMesures())
            niveauxLignes.append(dimension(c));
    for (const ChampPivot &c : std::as_const(d.colonnes))
        if (!c.estMesures())
            niveauxColonnes.append(dimension(c));
    struct Selection
    {
        int dimension;
        QVector<bool> garde;
    };
    QVector<Selection> selections;
    for (const FiltrePivot &f : std::as_const(d.selections)) {
        if (f.champ.estMesures())
            continue;
        const int di = dimension(f.champ);
        // Taken after dimension() has run, since that call may grow the vector and leave an
        // earlier reference dangling.
        const Dimension &dim = dimensions.at(di);
        // Members start excluded and are kept by label. A kept label that the column no longer
        // holds matches nothing, and a selection that keeps no label excludes all rows.
        Selection s {di, QVector<bool>(dim.libelles.size(), false)};
        for (int m = 0; m < dim.libelles.size(); ++m)
            s.garde[m] = f.gardees.contains(dim.libelles.at(m));
        selections.append(s);
    }
    // One entry per real level, none for the measures field, which is why estVide and libelle
    // count the real levels before a given one. The labels are copied, so the result stays
    // readable if the table is read again.
    for (int n : niveauxLignes) {
        r.m_membresLignes.append(dimensions.at(n).libelles);
        r.m_videsLignes.append(dimensions.at(n).vide);
    }
    for (int n : niveauxColonnes) {
        r.m_membresColonnes.append(dimensions.at(n).libelles);
        r.m_videsColonnes.append(dimensions.at(n).vide);
    }

    // Pass over the rows: every cell of the row's paths (its groups at every
    // level, totals included) takes the row's measures.
    Arbre arbreLignes, arbreColonnes;
    // One entry more than there are real levels: entry 0 is the root and entry l + 1 the node
    // reached at level l.
    QVector<int> cheminLignes(niveauxLignes.size() + 1), cheminColonnes(niveauxColonnes.size() + 1);
    QVector<int> colonnesDimension(dimensions.size());
    for (int i = 0; i < dimensions.size(); ++i)
        colonnesDimension[i] = -1;
    // Inverts indexDimension, giving the table column behind each dimension so the row pass needs
    // no hash lookup for it.
    for (auto it = indexDimension.constBegin(); it != indexDimension.constEnd(); ++it)
        colonnesDimension[it.value()] = it.key().colonne;
    QVector<int> colonnesMesures;
    for (const MesurePivot &m : std::as_const(d.mesures))
        colonnesMesures.append(m.colonne);

    for (int row = 0; row < table.lignes(); ++row) {
        bool garde = true;
        for (const Selection &s : std::as_const(selections)) {
            const Dimension &dim = dimensions.at(s.dimension);
            const int code = table.colonne(colonnesDimension.at(s.dimension)).codes.at(row);
            const int m = dim.parCode.at(code + 1);
            if (m < 0 || !s.garde.at(m)) {
                garde = false;
                break;
            }
        }
        if (!garde)
            continue;
        // Starting at the root puts each kept row in the grand total, whether or not the layout
        // displays it. Sorting by total and percentages rely on this.
        cheminLignes[0] = 0;
        for (int l = 0; l < niveauxLignes.size(); ++l) {
            const int di = niveauxLignes.at(l);
            const int code = table.colonne(colonnesDimension.at(di)).codes.at(row);
            cheminLignes[l + 1] = arbreLignes.descend(cheminLignes.at(l),
                                                      dimensions.at(di).parCode.at(code + 1));
        }
        cheminColonnes[0] = 0;
        for (int l = 0; l < niveauxColonnes.size(); ++l) {
            const int di = niveauxColonnes.at(l);
            const int code = table.colonne(colonnesDimension.at(di)).codes.at(row);
            cheminColonnes[l + 1] = arbreColonnes.descend(cheminColonnes.at(l),
                                                          dimensions.at(di).parCode.at(code + 1));
        }
        // A grouped table row can stand for several records. Its weight multiplies the sum and the
        // count but has no bearing on the minimum or maximum.
        const qint64 poids = table.poids(row);
        // With two row fields and one column field, a row has 3 row nodes and 2 column nodes and
        // is added to 6 cells: the detail, the subtotals and the grand total.
        for (int rn : std::as_const(cheminLignes)) {
            for (int cn : std::as_const(cheminColonnes)) {
                const quint64 cle = (quint64(quint32(rn)) << 32) | quint32(cn);
                auto it = r.m_cellules.find(cle);
                if (it == r.m_cellules.end()) {
                    // A cell stores the position of its first accumulator and measure m sits m
                    // places further. With two measures, the third new cell starts at 4.
                    it = r.m_cellules.insert(cle, int(r.m_accumulateurs.size()));
                    // At least one slot even without measures, so that each cell still gets a
                    // position of its own.
                    r.m_accumulateurs.resize(r.m_accumulateurs.size() + qMax(1, nbMesures));
                }
                for (int m = 0; m < nbMesures; ++m) {
                    const int code = table.colonne(colonnesMesures.at(m)).codes.at(row);
                    // NaN marks a value that does not take part: it raises neither the sum nor the
                    // count, so an average divides by the filled values alone.
                    const double v = valeursMesures.at(m).at(code + 1);
                    if (std::isnan(v))
                        continue;
                    ResultatPivot::Accumulateur &a = r.m_accumulateurs[it.value() + m];
                    // The first value sets both bounds, so whatever they held before cannot pass
                    // for a minimum or maximum.
                    if (a.nombre == 0) {
                        a.min = a.max = v;
                    } else {
                        a.min = std::min(a.min, v);
                        a.max = std::max(a.max, v);
                    }
                    // A value of 10 with weight 3 and a value of 4 with weight 1 give a sum of 34
                    // and a count of 4, hence an average of 8.5.
                    a.somme += v * double(poids);
                    a.nombre += poids;
                }
            }
        }
    }

    // Lines of each axis: depth first, siblings sorted, a subtotal after the
    // children of a group, the grand total last.
    auto lignesAxe = [&](const QVector<ChampPivot> &champs, const QVector<int> &niveaux,
                         Arbre &arbre, const TriAxe &tri, bool axeLignes) {
        // Turns the parent links into lists of children, at first in the order the members
        // appeared in the rows.
        QVector<QVector<int>> enfants(arbre.parent.size());
        for (int n = 1; n < arbre.parent.size(); ++n)
            enfants[arbre.parent.at(n)].append(n);
        // The figure that siblings are compared by when sorting by total: the node crossed with
        // the root of the other axis. Row node 3 reads cell (3, 0), column node 3 reads cell (0,
        // 3).
        auto total = [&](int noeud) {
            if (nbMesures == 0)
                return 0.0;
            // A sort measure outside the list falls back to the nearest one instead of reading
            // past the cell's accumulators.
            const int mt = qBound(0, tri.mesure, nbMesures - 1);
            const quint64 cle = axeLignes ? (quint64(quint32(noeud)) << 32)
                                          : quint64(quint32(noeud));
            auto it = r.m_cellules.constFind(cle);
            if (it == r.m_cellules.constEnd())
                return 0.0;
            const ResultatPivot::Accumulateur &a = r.m_accumulateurs.at(it.value() + mt);
            switch (d.mesures.at(mt).agregat) {
            case Agregat::Somme:
                return a.somme;
            case Agregat::Compte:
                return double(a.nombre);
            case Agregat::Minimum:
                return a.min;
            case Agregat::Maximum:
                return a.max;
            case Agregat::Moyenne:
                return a.nombre ? a.somme / double(a.nombre) : 0.0;
            }
            return 0.0;
        };
        for (QVector<int> &liste : enfants) {
            if (liste.isEmpty())
                continue;
            // Siblings share a depth, so the first one is enough to find their level. The root has
            // depth 0, hence the - 1 to reach the first real level.
            const int niveau = arbre.profondeur.at(liste.first()) - 1;
            const Dimension &dim = dimensions.at(niveaux.at(niveau));
            std::stable_sort(liste.begin(), liste.end(), [&](int a, int b) {
                // The empty value stays last whatever the order.
                const bool va = dim.cles.at(arbre.membre.at(a)).vide;
                const bool vb = dim.cles.at(arbre.membre.at(b)).vide;
                if (va != vb)
                    return vb;
                int c = 0;
                if (tri.critere == TriAxe::ParTotal) {
                    const double ta = total(a), tb = total(b);
                    c = ta < tb ? -1 : (ta > tb ? 1 : 0);
                }
                // Equal totals are settled by the members' own order, and a descending sort
                // reverses that order as well.
                if (c == 0)
                    c = compareCles(dim.cles.at(arbre.membre.at(a)), dim.cles.at(arbre.membre.at(b)));
                return tri.decroissant ? c > 0 : c < 0;
            });
        }
        QVector<TuplePivot> sortie;
        QVector<int> membres;
        // Walks the layout's fields depth first. niveau counts all fields, the measures field
        // included, while noeud moves down only on a real one. membres is the current path: each
        // branch adds its member and removes it on return, so a total written afterwards names
        // just its group.
        std::function<void(int, int, int)> parcours = [&](int noeud, int niveau, int mesure) {
            // An axis without fields arrives here at once and gives a single line that covers the
            // whole axis.
            if (niveau == champs.size()) {
                sortie.append(TuplePivot {membres, mesure, noeud, false});
                return;
            }
            // The measures repeat the same node once each, and the return skips the total: adding
            // different measures together would mean nothing.
            if (champs.at(niveau).estMesures()) {
                for (int m = 0; m < nbMesures; ++m) {
                    membres.append(m);
                    parcours(noeud, niveau + 1, m);
                    membres.removeLast();
                }
                return;
            }
            for (int enfant : std::as_const(enfants.at(noeud))) {
                membres.append(arbre.membre.at(enfant));
                parcours(enfant, niveau + 1, mesure);
                membres.removeLast();
            }
            // Depth 0 is the root even when the measures field comes first. In that layout the
            // root is visited once per measure, and each measure gets its own grand total.
            const bool grandTotal = arbre.profondeur.at(noeud) == 0;
            if (grandTotal ? !d.totauxGeneraux : !d.sousTotaux)
                return;
            // Rows follow a path through all the levels, so only the root can lack children here,
            // when no row passed the filters. No total is written over nothing.
            if (enfants.at(noeud).isEmpty())
                return;
            // When the measures come further along this axis, one total per
            // measure.
            bool mesuresPlusLoin = false;
            for (int n = niveau + 1; n < champs.size(); ++n)
                mesuresPlusLoin = mesuresPlusLoin || champs.at(n).estMesures();
            if (mesuresPlusLoin) {
                for (int m = 0; m < nbMesures; ++m)
                    sortie.append(TuplePivot {membres, m, noeud, true});
            } else {
                // mesure is the one chosen higher up on this axis, or -1 when the measures are on
                // the other axis.
                sortie.append(TuplePivot {membres, mesure, noeud, true});
            }
        };
        // Starts with no measure chosen. The -1 survives to the lines when this axis has no
        // measures field, and mesureCellule then looks at the other axis.
        parcours(0, 0, -1);
        return sortie;
    };
    r.m_lignes = lignesAxe(d.lignes, niveauxLignes, arbreLignes, d.triLignes, true);
    r.m_colonnes = lignesAxe(d.colonnes, niveauxColonnes, arbreColonnes, d.triColonnes, false);
    return r;
}

// Rebuilds the cell's conditions from labels and tests each row against them, returning distinct
// record keys in table order. A total line names fewer members, so it sets fewer conditions and
// covers its whole group; the grand total leaves just the filters. Indexes out of range or a
// failed read give an empty list.
QVector<qint64> ClesCellule(const TableAnalyse &table, const ResultatPivot &r, int ligne,
                            int colonne)
{
    if (ligne < 0 || colonne < 0 || ligne >= r.lignes().size() || colonne >= r.colonnes().size())
        return {};
    // A row is behind the cell when it passes the filters and falls in the
    // member of every level the row's and the column's lines name.
    struct Condition
    {
        int colonne;
        Dimension dimension;
        QVector<bool> garde; // per member
    };
    // The rows, one by one with their keys.
    QVector<int> utiles;
    for (const QVector<ChampPivot> *axe : {&r.champsLignes(), &r.champsColonnes()})
        for (const ChampPivot &c : *axe)
            if (!c.estMesures())
                utiles.append(c.colonne);
    for (const FiltrePivot &f : r.disposition().selections)
        if (!f.champ.estMesures())
            utiles.append(f.champ.colonne);
    if (!table.assure(utiles, true))
        return {};
    QVector<Condition> conditions;
    // The member is found again by its label: the table may have been read
    // again since the result was computed.
    auto exige = [&](const ChampPivot &champ, bool vide, const QString &libelle) {
        Condition c {champ.colonne, construitDimension(table, champ), {}};
        // The empty member is recognised by its number, not its label, so a text that happens to
        // read the same is not mixed in. A label that has vanished from the table keeps no member,
        // and the cell then has no rows.
        c.garde = QVector<bool>(c.dimension.libelles.size(), false);
        for (int m = 0; m < c.garde.size(); ++m)
            c.garde[m] = vide ? m == c.dimension.vide
                              : m != c.dimension.vide && c.dimension.libelles.at(m) == libelle;
        conditions.append(c);
    };
    auto axe = [&](bool surLignes, const QVector<ChampPivot> &champs, const TuplePivot &t) {
        // A total line has fewer members than the axis has fields, so both bounds are needed.
        for (int n = 0; n < t.membres.size() && n < champs.size(); ++n)
            if (!champs.at(n).estMesures())
                exige(champs.at(n), r.estVide(surLignes, t, n), r.libelle(surLignes, t, n));
    };
    axe(true, r.champsLignes(), r.lignes().at(ligne));
    axe(false, r.champsColonnes(), r.colonnes().at(colonne));
    for (const FiltrePivot &f : r.disposition().selections) {
        if (f.champ.estMesures())
            continue;
        Condition c {f.champ.colonne, construitDimension(table, f.champ), {}};
        c.garde = QVector<bool>(c.dimension.libelles.size(), false);
        for (int m = 0; m < c.dimension.libelles.size(); ++m)
            c.garde[m] = f.gardees.contains(c.dimension.libelles.at(m));
        conditions.append(c);
    }
    QVector<qint64> cles;
    // Several rows can carry the same key; it is returned once, at its first row.
    QSet<qint64> vues;
    for (int row = 0; row < table.lignes(); ++row) {
        bool dedans = true;
        for (const Condition &c : std::as_const(conditions)) {
            const int code = table.colonne(c.colonne).codes.at(row);
            const int m = c.dimension.parCode.at(code + 1);
            if (m < 0 || !c.garde.at(m)) {
                dedans = false;
                break;
            }
        }
        if (dedans && !vues.contains(table.cleNc(row))) {
            vues.insert(table.cleNc(row));
            cles.append(table.cleNc(row));
        }
    }
    return cles;
}

// Answers false for the measures field and for levels a total line does not reach. A level without
// an empty member has -1 in vides, which no real member number equals.
bool ResultatPivot::estVide(bool ligne, const TuplePivot &t, int niveau) const
{
    const QVector<ChampPivot> &champs = ligne ? m_champsLignes : m_champsColonnes;
    if (niveau < 0 || niveau >= champs.size() || niveau >= t.membres.size()
        || champs.at(niveau).estMesures())
        return false;
    // The stored lists skip the measures field. With the fields service, measures, month, level 2
    // is real level 1.
    int reel = 0;
    for (int n = 0; n < niveau; ++n)
        if (!champs.at(n).estMesures())
            ++reel;
    const QVector<int> &vides = ligne ? m_videsLignes : m_videsColonnes;
    return t.membres.at(niveau) == vides.at(reel);
}

QString ResultatPivot::libelle(bool ligne, const TuplePivot &t, int niveau) const
{
    const QVector<ChampPivot> &champs = ligne ? m_champsLignes : m_champsColonnes;
    if (niveau < 0 || niveau >= champs.size())
        return {};
    if (champs.at(niveau).estMesures()) {
        // A total line can stop before the measures level; its measure is then in t.mesure, which
        // lets the heading still name it.
        const int m = niveau < t.membres.size() ? t.membres.at(niveau) : t.mesure;
        return m >= 0 && m < m_libellesMesures.size() ? m_libellesMesures.at(m) : QString();
    }
    if (niveau < t.membres.size()) {
        // Real levels before this one, to find the member's labels.
        int reel = 0;
        for (int n = 0; n < niveau; ++n)
            if (!champs.at(n).estMesures())
                ++reel;
        const QVector<QStringList> &membres = ligne ? m_membresLignes : m_membresColonnes;
        const int m = t.membres.at(niveau);
        return m >= 0 && m < membres.at(reel).size() ? membres.at(reel).at(m) : LibelleVide();
    }
    if (t.total && niveau == t.membres.size()) {
        // The word goes on the first level after the line's members. Measures do not make a group:
        // a path that holds only a measure is still a grand total and reads "Total général".
        bool groupe = false;
        for (int n = 0; n < t.membres.size(); ++n)
            groupe = groupe || !champs.at(n).estMesures();
        return groupe ? QStringLiteral("Total") : QStringLiteral("Total général");
    }
    return {};
}

// At most one axis carries the measures, so at most one of the two lines has a measure of 0 or
// more. The result is -1 when the pivot has none. Both indexes must be valid.
int ResultatPivot::mesureCellule(int ligne, int colonne) const
{
    const int m = m_lignes.at(ligne).mesure;
    return m >= 0 ? m : m_colonnes.at(colonne).mesure;
}

// Crosses any two nodes, not only displayed lines, which is how valeur reaches totals the layout
// may hide. A crossing that no row fell in gives nullopt.
std::optional<double> ResultatPivot::agrege(int noeudLigne, int noeudColonne, int m) const
{
    const quint64 cle = (quint64(quint32(noeudLigne)) << 32) | quint32(noeudColonne);
    auto it = m_cellules.constFind(cle);
    if (it == m_cellules.constEnd())
        return std::nullopt;
    const Accumulateur &a = m_accumulateurs.at(it.value() + m);
    switch (m_agregats.at(m)) {
    // A cell whose rows all have an empty value counts 0, while the other aggregates give nothing
    // for it.
    case Agregat::Compte:
        return double(a.nombre);
    case Agregat::Somme:
        return a.nombre ? std::optional<double>(a.somme) : std::nullopt;
    case Agregat::Minimum:
        return a.nombre ? std::optional<double>(a.min) : std::nullopt;
    case Agregat::Maximum:
        return a.nombre ? std::optional<double>(a.max) : std::nullopt;
    case Agregat::Moyenne:
        return a.nombre ? std::optional<double>(a.somme / double(a.nombre)) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> ResultatPivot::valeurBrute(int ligne, int colonne) const
{
    const int m = mesureCellule(ligne, colonne);
    if (m < 0)
        return std::nullopt;
    return agrege(m_lignes.at(ligne).noeud, m_colonnes.at(colonne).noeud, m);
}

// Percentages are derived at reading time from the raw values, so they need no accumulators of
// their own.
std::optional<double> ResultatPivot::valeur(int ligne, int colonne) const
{
    const std::optional<double> v = valeurBrute(ligne, colonne);
    if (!v || m_disposition.affichage == AffichageValeur::Valeur)
        return v;
    // Node 0 of an axis covers every row: the totals a percentage divides by.
    const int m = mesureCellule(ligne, colonne);
    const int nl = m_lignes.at(ligne).noeud, nc = m_colonnes.at(colonne).noeud;
    std::optional<double> base;
    switch (m_disposition.affichage) {
    case AffichageValeur::PctTotal:
        base = agrege(0, 0, m);
        break;
    case AffichageValeur::PctLigne:
        // Row node crossed with the whole column axis. On the grand total column the cell is its
        // own base and gives 100 %.
        base = agrege(nl, 0, m);
        break;
    case AffichageValeur::PctColonne:
        base = agrege(0, nc, m);
        break;
    case AffichageValeur::Valeur:
        break;
    }
    // A missing or zero base leaves the cell blank, as there is nothing to divide by.
    if (!base || *base == 0)
        return std::nullopt;
    // A cell of 30 over a base of 120 gives 25.
    return *v / *base * 100.0;
}

// A percentage is shown with decimals even when its measure is whole, and -1 is accepted as an
// index for a cell without a measure.
bool ResultatPivot::mesureEntiere(int mesure) const
{
    return !pourcentage() && mesure >= 0 && mesure < m_mesuresEntieres.size()
           && m_mesuresEntieres.at(mesure);
}

QString ResultatPivot::texte(int ligne, int colonne) const
{
    const std::optional<double> v = valeur(ligne, colonne);
    if (!v)
        return {};
    if (pourcentage())
        return formatDecimal2(*v) + QStringLiteral(" %");
    return mesureEntiere(mesureCellule(ligne, colonne)) ? formatEntier(*v) : formatDecimal2(*v);
}

// Flattens the pivot into one record per filled detail cell. Total lines are left out on both
// axes, and so are cells without a value.
QVector<CellulePivot> CellulesPivot(const ResultatPivot &r)
{
    QVector<CellulePivot> cellules;
    auto valeurs = [&r](bool ligne, const TuplePivot &t) {
        QStringList v;
        const QVector<ChampPivot> &champs = ligne ? r.champsLignes() : r.champsColonnes();
        for (int n = 0; n < champs.size(); ++n) {
            if (champs.at(n).estMesures())
                continue;
            // The empty value goes out as an empty string instead of its display label.
            v.append(r.estVide(ligne, t, n) ? QString() : r.libelle(ligne, t, n));
        }
        return v;
    };
    for (int i = 0; i < r.lignes().size(); ++i) {
        const TuplePivot &tl = r.lignes().at(i);
        if (tl.total)
            continue;
        for (int j = 0; j < r.colonnes().size(); ++j) {
            const TuplePivot &tc = r.colonnes().at(j);
            if (tc.total)
                continue;
            const std::optional<double> v = r.valeur(i, j);
            if (!v)
                continue;
            cellules.append(CellulePivot {valeurs(true, tl), valeurs(false, tc),
                                          r.libellesMesures().value(r.mesureCellule(i, j)), *v});
        }
    }
    return cellules;
}

// Lays out headings and values in one rectangle: column headings on top, row headings on the left,
// every line of the result including totals.
GrillePivot GrilleDuPivot(const ResultatPivot &r, const TableAnalyse &table)
{
    GrillePivot g;
    const int niveauxL = int(r.champsLignes().size());
    const int niveauxC = int(r.champsColonnes().size());
    // An axis without fields still takes one heading row or column. Two row fields, one column
    // field, 10 lines and 4 columns make a grid 6 wide and 11 high.
    g.colonnesEntete = qMax(1, niveauxL);
    g.lignesEntete = qMax(1, niveauxC);
    const int largeur = g.colonnesEntete + int(r.colonnes().size());
    const int hauteur = g.lignesEntete + int(r.lignes().size());
    g.cases.resize(hauteur);
    for (QVector<CaseGrille> &ligne : g.cases)
        ligne.resize(largeur);

    // Corner: the row fields' labels on the last heading row.
    for (int i = 0; i < g.lignesEntete; ++i)
        for (int k = 0; k < g.colonnesEntete; ++k)
            g.cases[i][k].entete = true;
    for (int k = 0; k < niveauxL; ++k)
        g.cases[g.lignesEntete - 1][k].texte = LibelleChamp(table, r.champsLignes().at(k));

    // A heading is written when it differs from the previous line's at its
    // level or at any level above.
    auto entetes = [&r](bool ligne, const QVector<TuplePivot> &tuples, int niveaux) {
        QVector<QStringList> textes(tuples.size());
        for (int t = 0; t < tuples.size(); ++t) {
            QStringList labels;
            for (int n = 0; n < niveaux; ++n)
                labels.append(r.libelle(ligne, tuples.at(t), n));
            textes[t] = labels;
        }
        // Blanking is done in a copy because comparisons need the full labels of the line before.
        // For Nord/Mars, Nord/Avril, Sud/Avril, the second line shows just Avril, while the third
        // shows both labels since its first level changed.
        QVector<QStringList> affiches = textes;
        for (int t = 1; t < tuples.size(); ++t) {
            for (int n = 0; n < niveaux; ++n) {
                if (textes.at(t).at(n) != textes.at(t - 1).at(n))
                    break;
                affiches[t][n].clear();
            }
        }
        return affiches;
    };
    const QVector<QStringList> lignes = entetes(true, r.lignes(), niveauxL);
    const QVector<QStringList> colonnes = entetes(false, r.colonnes(), niveauxC);
    for (int j = 0; j < r.colonnes().size(); ++j) {
        for (int n = 0; n < niveauxC; ++n) {
            CaseGrille &c = g.cases[n][g.colonnesEntete + j];
            c.texte = colonnes.at(j).at(n);
            c.entete = true;
            c.total = r.colonnes().at(j).total;
        }
        if (niveauxC == 0)
            g.cases[0][g.colonnesEntete + j].entete = true;
    }
    for (int i = 0; i < r.lignes().size(); ++i) {
        QVector<CaseGrille> &ligne = g.cases[g.lignesEntete + i];
        const bool totalLigne = r.lignes().at(i).total;
        for (int n = 0; n < g.colonnesEntete; ++n) {
            ligne[n].entete = true;
            ligne[n].total = totalLigne;
            if (n < niveauxL)
                ligne[n].texte = lignes.at(i).at(n);
        }
        for (int j = 0; j < r.colonnes().size(); ++j) {
            CaseGrille &c = ligne[g.colonnesEntete + j];
            c.valeur = r.valeur(i, j);
            c.texte = r.texte(i, j);
            c.total = totalLigne || r.colonnes().at(j).total;
            c.mesure = r.mesureCellule(i, j);
            // Positions in the result, not in the grid: they are the indexes ClesCellule expects.
            c.ligne = i;
            c.colonne = j;
        }
    }
    return g;
}

// A spreadsheet takes text that starts with one of these characters as a formula or may shift it
// to another cell. The apostrophe makes it plain text, so "=A1" becomes "'=A1".
QString TexteSansFormule(const QString &texte)
{
    if (texte.isEmpty())
        return texte;
    switch (texte.at(0).unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return QLatin1Char('\'') + texte;
    default:
        return texte;
    }
}

// Writes one line per grid row with tabs between cells, the form spreadsheets accept when text is
// pasted.
QString TexteGrille(const GrillePivot &g)
{
    QStringList lignes;
    for (const QVector<CaseGrille> &ligne : g.cases) {
        QStringList cases;
        for (const CaseGrille &c : ligne) {
            // Cells with a value keep their text as it is; an apostrophe before -12 would turn the
            // number into text.
            QString t = c.valeur ? c.texte : TexteSansFormule(c.texte);
            // A tab or line feed inside a label would split the cell. This comes after the formula
            // test, which needs to see a leading tab.
            t.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            cases.append(t);
        }
        lignes.append(cases.join(QLatin1Char('\t')));
    }
    return lignes.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Row lines become the categories and column lines the series, with the displayed values,
// percentages included.
DonneesGraphique GraphiqueDuPivot(const ResultatPivot &r)
{
    DonneesGraphique g;
    auto nom = [&r](bool ligne, const TuplePivot &t) {
        QStringList parts;
        const QVector<ChampPivot> &champs = ligne ? r.champsLignes() : r.champsColonnes();
        for (int n = 0; n < champs.size(); ++n) {
            // The measure is named only when it is spread along this axis
            // and there are several.
            if (champs.at(n).estMesures() && r.libellesMesures().size() < 2)
                continue;
            parts.append(r.libelle(ligne, t, n));
        }
        return parts.join(QStringLiteral(" / "));
    };
    // Drops the totals, whose size would flatten the rest, and keeps one measure: 0 is the first
    // one, and -1 is a line whose axis carries no measures.
    auto retenue = [](const TuplePivot &t) { return !t.total && t.mesure <= 0; };
    QVector<int> lignes, colonnes;
    for (int i = 0; i < r.lignes().size(); ++i)
        if (retenue(r.lignes().at(i))) {
            lignes.append(i);
            g.categories.append(nom(true, r.lignes().at(i)));
        }
    for (int j = 0; j < r.colonnes().size(); ++j)
        if (retenue(r.colonnes().at(j)))
            colonnes.append(j);
    for (int j : std::as_const(colonnes)) {
        DonneesGraphique::Serie s;
        s.nom = nom(false, r.colonnes().at(j));
        // A missing value becomes 0 so that each series has exactly one value per category, in the
        // same order.
        for (int i : std::as_const(lignes))
            s.valeurs.append(r.valeur(i, j).value_or(0.0));
        g.series.append(s);
    }
    return g;
}

} // namespace olmu
