// The pivot engine of the analyses: groups the rows of the analysis table
// along a row axis and a column axis (any number of fields each, nested),
// aggregates measures (sum, count, minimum, maximum, average) in every cell,
// with subtotals and grand totals, per-field filters and sorting. Empty
// values are grouped under "(vide)". No widgets here: the grid, the chart
// and the command line all read the same result.
#pragma once

#include "register/AnalyseNc.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace olmu {

// Parts of a date offered as fields of their own.
enum class PartieDate { Aucune, Annee, Trimestre, Mois, Semaine, Jour, JourSemaine };

// A field: a column of the analysis table, or a part of a date column, or
// the measures pseudo-field (placed on an axis, it spreads the measures
// along that axis).
struct ChampPivot
{
    int colonne = -1; // -1: the measures pseudo-field
    PartieDate partie = PartieDate::Aucune;

    static ChampPivot mesures() { return {}; }
    bool estMesures() const { return colonne < 0; }
    bool operator==(const ChampPivot &o) const
    {
        return colonne == o.colonne && partie == o.partie;
    }
};

inline size_t qHash(const ChampPivot &c, size_t seed = 0)
{
    return ::qHash(c.colonne * 16 + int(c.partie), seed);
}

enum class Agregat { Somme, Compte, Minimum, Maximum, Moyenne };

struct MesurePivot
{
    int colonne = -1;
    Agregat agregat = Agregat::Somme;
    QString libelle; // empty: made from the column and the aggregate
};

// Values of a field kept by its filter (labels as shown, "(vide)" for the
// empty value). A field without a filter keeps everything.
struct FiltrePivot
{
    ChampPivot champ;
    QStringList gardees;
};

struct TriAxe
{
    enum Critere { ParLibelle, ParTotal };
    Critere critere = ParLibelle;
    bool decroissant = false;
    int mesure = 0; // measure whose total orders the axis
};

// What a cell shows: the measure's value, or its percentage (0-100) of the
// grand total, of its row's total or of its column's total (same measure).
enum class AffichageValeur { Valeur, PctTotal, PctLigne, PctColonne };

struct DispositionPivot
{
    QVector<ChampPivot> lignes; // row axis, outermost first
    QVector<ChampPivot> colonnes; // column axis, outermost first
    QVector<ChampPivot> filtres; // fields offered for filtering only
    QVector<MesurePivot> mesures;
    QVector<FiltrePivot> selections; // on any field
    bool sousTotaux = true;
    bool totauxGeneraux = true;
    TriAxe triLignes, triColonnes;
    AffichageValeur affichage = AffichageValeur::Valeur;
};

// Service on rows, Quantité summed, the measures on columns.
DispositionPivot DispositionParDefaut(const TableAnalyse &table);

// Label of the empty value.
QString LibelleVide();
// Label of a field: the column's label, or "Date (Année)" and so on.
QString LibelleChamp(const TableAnalyse &table, const ChampPivot &champ);
// Label of a measure: its own, or the column's label for a sum, otherwise
// "Nombre de ...", "Minimum de ...", "Maximum de ...", "Moyenne de ...".
QString LibelleMesure(const TableAnalyse &table, const MesurePivot &mesure);
// Every field a user can place, in the order of the table (date parts after
// their date), the measures pseudo-field left out.
QVector<ChampPivot> ChampsDisponibles(const TableAnalyse &table);
// A field by column name or label, or "DATE:annee", "DATE:trimestre",
// "DATE:mois", "DATE:semaine", "DATE:jour", "DATE:jour_semaine" (also by the
// part's label); nullopt when unknown.
std::optional<ChampPivot> ChampParNom(const TableAnalyse &table, const QString &nom);
// The name ChampParNom reads back: "SERVICE", "DATE:annee", "#MESURES".
QString NomChamp(const TableAnalyse &table, const ChampPivot &champ);
// Distinct values of a field, as labels, sorted as the axis sorts them.
QStringList ValeursChamp(const TableAnalyse &table, const ChampPivot &champ);

// One line of an axis (a row of the grid, or a column).
struct TuplePivot
{
    // Member of each level of the axis, outermost first; at the level of the
    // measures pseudo-field, the measure's index. A total stops early.
    QVector<int> membres;
    int mesure = -1; // measure of this line when the measures are on this axis
    int noeud = 0; // group of rows it covers
    bool total = false; // subtotal or grand total
};

class ResultatPivot
{
public:
    const DispositionPivot &disposition() const { return m_disposition; }
    const QVector<TuplePivot> &lignes() const { return m_lignes; }
    const QVector<TuplePivot> &colonnes() const { return m_colonnes; }
    // Fields of each axis as placed (the measures pseudo-field included).
    const QVector<ChampPivot> &champsLignes() const { return m_champsLignes; }
    const QVector<ChampPivot> &champsColonnes() const { return m_champsColonnes; }
    QStringList libellesMesures() const { return m_libellesMesures; }

    // Label of a level of a tuple: the member's label, the measure's label,
    // "Total ..." on the first level of a total, empty past it.
    QString libelle(bool ligne, const TuplePivot &t, int niveau) const;
    // True when the level holds the empty value.
    bool estVide(bool ligne, const TuplePivot &t, int niveau) const;
    // Value of a cell as shown (a percentage when the layout says so);
    // nullopt when no row falls in it, or when the total a percentage
    // divides by is empty or 0.
    std::optional<double> valeur(int ligne, int colonne) const;
    // The measure's own value, whatever is shown.
    std::optional<double> valeurBrute(int ligne, int colonne) const;
    // Measure shown in a cell.
    int mesureCellule(int ligne, int colonne) const;
    // The value written the French way ("1 234", "2,50").
    QString texte(int ligne, int colonne) const;
    // True when the measure's values are whole numbers (sum or count of
    // integers, minimum and maximum of integers) and shown as values.
    bool mesureEntiere(int mesure) const;
    bool pourcentage() const { return m_disposition.affichage != AffichageValeur::Valeur; }

private:
    friend ResultatPivot CalculePivot(const TableAnalyse &, const DispositionPivot &);
    std::optional<double> agrege(int noeudLigne, int noeudColonne, int mesure) const;
    struct Accumulateur
    {
        double somme = 0;
        double min = 0, max = 0;
        qint64 nombre = 0;
    };

    DispositionPivot m_disposition;
    QVector<ChampPivot> m_champsLignes, m_champsColonnes;
    QVector<QStringList> m_membresLignes, m_membresColonnes; // labels, per real level
    QVector<int> m_videsLignes, m_videsColonnes; // member of the empty value, per real level
    QStringList m_libellesMesures;
    QVector<bool> m_mesuresEntieres;
    QVector<Agregat> m_agregats;
    QVector<TuplePivot> m_lignes, m_colonnes;
    QHash<quint64, int> m_cellules; // (row node, column node) -> first accumulator
    QVector<Accumulateur> m_accumulateurs; // per cell, one per measure
};

ResultatPivot CalculePivot(const TableAnalyse &table, const DispositionPivot &disposition);

// The non-conformities behind a cell (a total included): their keys
// (NC_COMPTEUR), each once, in the table's order. Empty for a heading.
QVector<qint64> ClesCellule(const TableAnalyse &table, const ResultatPivot &resultat, int ligne,
                            int colonne);

// One non-empty cell that is not a total: what the command line prints.
struct CellulePivot
{
    QStringList lignes; // values of the row fields ("" for the empty value)
    QStringList colonnes; // values of the column fields
    QString mesure;
    double valeur = 0;
};
QVector<CellulePivot> CellulesPivot(const ResultatPivot &resultat);

// The grid as it is shown: heading rows (one per column level) over the
// data rows, heading columns (one per row level) before the value columns.
// A heading equal to the one before it under the same parents is left blank.
struct CaseGrille
{
    QString texte;
    std::optional<double> valeur; // value cells only
    bool entete = false; // a heading (row or column label, corner)
    bool total = false; // in a total row or column
    int mesure = -1; // value cells: the measure shown
    int ligne = -1, colonne = -1; // value cells: the cell of the result
};
struct GrillePivot
{
    int lignesEntete = 0; // heading rows at the top
    int colonnesEntete = 0; // heading columns at the left
    QVector<QVector<CaseGrille>> cases; // rows of cells
};
GrillePivot GrilleDuPivot(const ResultatPivot &resultat, const TableAnalyse &table);
// The grid as tab-separated lines (for the clipboard); its texts as
// TexteSansFormule() gives them, its numbers as shown.
QString TexteGrille(const GrillePivot &grille);
// A text for a pasted or CSV cell that a spreadsheet will not run as a
// formula: one beginning with "=", "+", "-", "@", a tab or a carriage
// return gets an apostrophe in front (as the workbooks store them as text).
QString TexteSansFormule(const QString &texte);

// What the bar chart draws: categories from the row axis, one series per
// column of the column axis, for the first measure; totals left out, an
// empty cell drawn as 0.
struct DonneesGraphique
{
    QStringList categories;
    struct Serie
    {
        QString nom;
        QVector<double> valeurs; // one per category
    };
    QVector<Serie> series;
};
DonneesGraphique GraphiqueDuPivot(const ResultatPivot &resultat);

} // namespace olmu
