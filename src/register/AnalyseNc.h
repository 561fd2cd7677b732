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
QByteArray RequeteAnalyse();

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

    // For tests and the benchmark: appends a row of values (QString, qint64,
    // QDate or invalid for empty), one per column.
    void ajoute(const QVector<QVariant> &ligne);

private:
    QVector<ColonneAnalyse> m_colonnes;
    int m_lignes = 0;
};

} // namespace olmu
