// Readers of the files a register is imported from: a workbook (.xlsx) or a
// CSV file. Both stream the rows one at a time, so the memory they use does
// not grow with the number of rows; a cell's text is kept up to the length a
// spreadsheet cell can hold, the rest is dropped and the cell marked.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class QIODevice;

namespace olmu {

// Longest text kept of a cell (what a spreadsheet cell can hold).
inline constexpr int LongueurMaxCellule = 32767;
// Columns read of a row; cells beyond are ignored.
inline constexpr int ColonnesMaxTableur = 16384;

struct CelluleTableur
{
    enum class Genre { Vide, Texte, Nombre, Date, Booleen };
    Genre genre = Genre::Vide;
    QString texte; // Texte (also the cached value of a formula, as text)
    double nombre = 0; // Nombre
    QDate date; // Date
    bool vrai = false; // Booleen
    bool tropLongue = false; // the text was longer than LongueurMaxCellule

    bool estVide() const { return genre == Genre::Vide; }
    // The value as a person reads it: dates jj/mm/aaaa, "VRAI"/"FAUX".
    QString affichage() const;
};

class LecteurTableur
{
public:
    virtual ~LecteurTableur() = default;
    // The next row holding at least one cell, its cells by column (0-based,
    // empty cells in between), and its number in the sheet (1-based). False
    // at the end, or on an error (erreur() then says why).
    virtual bool suivante(QVector<CelluleTableur> &cellules, int *ligne) = 0;
    // Share of the file read so far, 0 to 1.
    virtual double avancement() const = 0;
    QString erreur() const { return m_erreur; }

protected:
    QString m_erreur;
};

// Opens `fichier` with the reader its content calls for (a workbook or a CSV
// file, whatever its extension). `feuille`: the sheet of a workbook (empty:
// the first). Null with the French reason in `erreur` when the file cannot
// be read: empty, neither a workbook nor a CSV file, protected by a password,
// an old .xls workbook, no such sheet...
std::unique_ptr<LecteurTableur> ouvreTableur(const QString &fichier, const QString &feuille,
                                             QString *erreur);
// The same on a device already open for reading (kept by the caller while
// the reader lives); `nom` names the file in messages.
std::unique_ptr<LecteurTableur> ouvreTableur(QIODevice *device, const QString &nom,
                                             const QString &feuille, QString *erreur);

// The sheets of a workbook, in order; empty for a CSV file or on error.
QStringList feuillesClasseur(const QString &fichier);

// Readers by kind, on an open device (the caller keeps it alive).
std::unique_ptr<LecteurTableur> lecteurCsv(QIODevice *device);
std::unique_ptr<LecteurTableur> lecteurXlsx(QIODevice *device, const QString &feuille,
                                            QString *erreur, QStringList *feuilles = nullptr);

} // namespace olmu
