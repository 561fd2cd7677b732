// The program's one writer of Excel workbooks (.xlsx): one worksheet,
// written row by row and streamed to disk as it goes, so the memory used does
// not grow with the rows; the file appears under its name only once
// complete. Two presentations:
//   - a grid (the register's exports): a title row in bold and frozen, then
//     the data rows; every cell written has a thin border; an empty one is not
//     written at all, so the file holds only real cells; column widths
//     follow the longest content. A grid longer than a sheet continues on
//     further sheets ("Non-conformités (2)", ...), each with the title row;
//   - a printed document's tables (the reports): one after the other, each
//     with an optional title line and a heading row (bold, grey, bordered),
//     plain data cells, a blank row between tables.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace olmu {

class ClasseurXlsx
{
public:
    enum class Presentation { Grille, Etat };
    // Rows a sheet holds at most, the title row included (the format's limit).
    static constexpr int LignesParFeuilleMax = 1048576;

    ClasseurXlsx();
    ~ClasseurXlsx();
    ClasseurXlsx(const ClasseurXlsx &) = delete;
    ClasseurXlsx &operator=(const ClasseurXlsx &) = delete;

    // Starts the workbook `fileName` with one sheet `sheet` (characters a
    // sheet name cannot hold become spaces) and, for a grid, its title row.
    // False when it cannot be created (`error` then holds the French message).
    bool ouvre(const QString &fileName, const QString &sheet, const QStringList &titles,
               QString *error = nullptr, Presentation presentation = Presentation::Grille);

    // Rows of a grid's sheet, its title row included, before the grid goes
    // on in a further sheet (2 to LignesParFeuilleMax; set before ouvre()).
    void setLignesParFeuille(int lignes);

    // Cells of the current data row, by column (0-based). A column left out
    // of a row, an empty text, an invalid date are not written.
    void texte(int column, const QString &text);
    // `utf8`: `length` bytes followed by a terminating zero.
    void texteUtf8(int column, const char *utf8, int length);
    void entier(int column, qint64 value);
    void nombre(int column, double value, int decimals = -1); // -1: as it is
    void date(int column, const QDate &date); // shown dd/mm/yyyy; invalid: empty
    void booleen(int column, bool value); // "True" / "False"
    void gras(int column, const QString &text); // a text in bold (grid headings, table titles)
    void entete(int column, const QString &text); // a heading: bold, grey, bordered
    // Ends the current data row.
    void finLigne();
    int lignes() const; // data rows written so far
    int feuilles() const; // sheets started so far (1 once open)

    // Sets the widths, closes the workbook (the compression, the long part)
    // and moves it to its name, unless `continuer` (asked once the workbook
    // is written) says to stop: nothing is left then, the temporary file
    // removed and `error` "Exportation interrompue.".
    bool ferme(QString *error = nullptr, const std::function<bool()> &continuer = {});

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace olmu
