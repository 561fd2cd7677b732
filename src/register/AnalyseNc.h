// The analysis table: the whole register flattened to one row per
// non-conformity, every code turned into its text, the step columns taken
// from the non-conformity's first step (the lowest EN_COMPTEUR). Filled by
// one query. Values are kept column by column, each distinct value once.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>

namespace olmu {

enum class GenreColonne { Texte, Entier, Date };

// What a row of the analysis stands for: a non-conformity (its first step's
// columns), or a step (every step, with its non-conformity's columns; a
// non-conformity without any step still gives one row, its step columns
// empty).
enum class NiveauAnalyse { NonConformite, Etapes };

struct ColonneAnalyse
{
    QString nom; // NUMERO, SERVICE...
    QString libelle; // Numéro, Service...
    GenreColonne genre = GenreColonne::Texte;
    // Distinct values (QString, qint64 or QDate), in order of appearance.
    QVector<QVariant> valeurs;
    // Per row: index in `valeurs`, or -1 for an empty value.
    QVector<qint32> codes;
};

// Left joins naming the items of the seven coded columns of a
// non-conformity (aliases eqa, eqb, eqm, eqs, enz, enm, ene; column PA_NOM),
// by key alone: 0, negative, empty or unknown gives no name.
QByteArray JointuresParametres();

// The name shown for a step's description, as an expression of a query over
// Etape_NonConformite joined to Description under `alias`: the description
// "Autre" with a text typed in "Précisez (autre) :" reads "Autre : " and the
// text; any other reads its name.
QByteArray TexteDescriptionSql(const char *alias);

// The query that fills the table (for the benchmark's side-by-side timing).
QByteArray RequeteAnalyse(NiveauAnalyse niveau = NiveauAnalyse::NonConformite);
// Its "from" clause with every join (aliases as in ExpressionColonne), for
// the rules that group on the same columns.
QByteArray SourceAnalyse(NiveauAnalyse niveau);
// The SQL expression of a column of the table, by name; empty when unknown.
QByteArray ExpressionColonne(const QString &nom);

class TableAnalyse
{
public:
    // The columns in order, with their labels, empty.
    TableAnalyse();

    int lignes() const { return m_lignes; }
    int colonnes() const { return int(m_colonnes.size()); }
    const ColonneAnalyse &colonne(int c) const { return m_colonnes.at(c); }
    // Index of a column by name or label (case ignored); -1 when unknown.
    int indexColonne(const QString &nomOuLibelle) const;
    // Value of a cell; an invalid QVariant when empty.
    QVariant valeur(int ligne, int colonne) const;

    // Refills from the quality file. False on a database error (`erreur`
    // then holds it); the table is empty then.
    bool remplit(const QSqlDatabase &dbQualite, QString *erreur = nullptr);
    bool remplit(const QString &fichierQualite, QString *erreur = nullptr);
    void vide();
    // Level of the rows of the next filling (a non-conformity by default).
    void setNiveau(NiveauAnalyse niveau) { m_niveau = niveau; }
    NiveauAnalyse niveau() const { return m_niveau; }
    // Key (NC_COMPTEUR) of the non-conformity of a row.
    qint64 cleNc(int ligne) const { return m_cles.at(ligne); }

    // For tests and the benchmark: appends a row of values (QString, qint64,
    // QDate or invalid for empty), one per column.
    void ajoute(const QVector<QVariant> &ligne, qint64 cleNc = 0);

private:
    QVector<ColonneAnalyse> m_colonnes;
    QVector<qint64> m_cles; // per row
    int m_lignes = 0;
    NiveauAnalyse m_niveau = NiveauAnalyse::NonConformite;
};

} // namespace olmu
