// The analysis table: the whole register flattened to one row per
// non-conformity, every code turned into its text, the step columns taken
// from the non-conformity's first step (the lowest EN_COMPTEUR). Filled by
// one query. Values are kept column by column, each distinct value once.
#pragma once

#include "register/ColonnesRegistre.h"

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

namespace olmu {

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

// The query that fills the table (for the benchmark's side-by-side timing).
QByteArray RequeteAnalyse(NiveauAnalyse niveau = NiveauAnalyse::NonConformite);
// Its "from" clause with every join (aliases as in ExpressionColonne), for
// the rules that group on the same columns.
// `expressions` (the expressions of the columns read): only the joins they
// use; a null array: every join.
QByteArray SourceAnalyse(NiveauAnalyse niveau, const QByteArray &expressions = QByteArray());
// The SQL expression of a column of the table, by name; empty when unknown.
QByteArray ExpressionColonne(const QString &nom);

// The table reads only the columns asked of it, when first asked: row by
// row (every row with its non-conformity's key), or grouped (one row per
// distinct combination of the columns asked, standing for `poids` rows),
// which is all a pivot needs. A column asked later is read then.
class TableAnalyse
{
public:
    // The columns in order, with their labels, empty.
    TableAnalyse();

    int lignes() const { return m_lignes; }
    int colonnes() const { return int(m_colonnes.size()); }
    // A column as read so far: call assure() first for its values.
    const ColonneAnalyse &colonne(int c) const { return m_colonnes.at(c); }
    // Index of a column by name or label (case ignored); -1 when unknown.
    int indexColonne(const QString &nomOuLibelle) const;
    // Value of a cell; an invalid QVariant when empty (column read).
    QVariant valeur(int ligne, int colonne) const;
    // Number of rows of the register a row stands for (1 unless grouped).
    qint64 poids(int ligne) const { return m_poids.isEmpty() ? 1 : m_poids.at(ligne); }
    bool groupee() const { return m_mode == Mode::Groupee; }
    // True when the column's values have been read.
    bool lue(int colonne) const { return m_lues.at(colonne); }

    // The quality file the columns are read from; nothing is read yet.
    void setFichier(const QString &fichierQualite);
    void setFichier(const QSqlDatabase &dbQualite);
    // Reads the columns not yet read (`detail`: row by row, with the keys;
    // otherwise grouped unless already read row by row). False on a
    // database error (`erreur()` then holds it; the table is empty then).
    // When the register changed since the first reading, every column asked
    // is read again together.
    bool assure(const QVector<int> &colonnes, bool detail) const;
    QString erreur() const { return m_erreur; }
    // Asked every few thousand rows while reading: false stops the reading
    // (assure() then returns false with no error, the table emptied).
    // (A setting of the reading, not of the table's content: const.)
    void setInterruption(std::function<bool()> continuer) const
    {
        m_continuer = std::move(continuer);
    }

    // Refills from the quality file, every column, row by row. False on a
    // database error (`erreur` then holds it); the table is empty then.
    bool remplit(const QSqlDatabase &dbQualite, QString *erreur = nullptr);
    bool remplit(const QString &fichierQualite, QString *erreur = nullptr);
    void vide();
    // Level of the rows of the next filling (a non-conformity by default).
    void setNiveau(NiveauAnalyse niveau)
    {
        m_niveau = niveau;
        vide();
    }
    NiveauAnalyse niveau() const { return m_niveau; }
    // Key (NC_COMPTEUR) of the non-conformity of a row (0 when grouped).
    qint64 cleNc(int ligne) const { return m_cles.isEmpty() ? 0 : m_cles.at(ligne); }

    // For tests and the benchmark: appends a row of values (QString, qint64,
    // QDate or invalid for empty), one per column.
    void ajoute(const QVector<QVariant> &ligne, qint64 cleNc = 0);

private:
    enum class Mode { Vide, Detail, Groupee };
    bool lit(const QVector<int> &colonnes, bool detail) const;
    void effaceLues() const;

    // Filled on demand by the const readers: what was read is a cache of
    // the file named.
    mutable QVector<ColonneAnalyse> m_colonnes;
    mutable QVector<bool> m_lues; // per column
    mutable QVector<qint64> m_cles; // per row (row by row)
    mutable QVector<qint64> m_poids; // per row (grouped)
    mutable int m_lignes = 0;
    mutable Mode m_mode = Mode::Vide;
    mutable QString m_erreur;
    QString m_fichier;
    mutable std::function<bool()> m_continuer;
    NiveauAnalyse m_niveau = NiveauAnalyse::NonConformite;
};

} // namespace olmu
