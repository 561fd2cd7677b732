// Export of an observation period's non-conformities to an Excel workbook:
// the short list (number, stage, point, description) and the detailed list
// where every coded value is written as its text. One row per step.
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace olmu {

enum class DocumentExport { Liste, Detail };

// The items of the document list, in order.
QStringList DocumentsExport();
// Default file name offered by the save dialog.
QString NomFichierExport(DocumentExport document);

// Why the period cannot be exported (which date is missing, or no period);
// empty when it can.
QString ControlePeriodeExport(bool periodeExiste, const QVariant &debut, const QVariant &fin);

// Titles of the sheet's columns, in order.
QStringList TitresExport(DocumentExport document);

struct ResultatExport
{
    bool ok = false;
    int lignes = 0; // data rows written
    int feuilles = 1; // sheets of the workbook (a sheet holds at most 1 048 575 rows)
    QString erreur; // French message when not ok
};

// Called every few hundred rows with the number written and the sheet being
// written (from 1), then with `compression` true once every row is written,
// before and after the workbook is compressed; returning false stops the
// export (nothing is left then, not even a temporary file). May be called
// from a worker thread.
using ProgressionExport = std::function<bool(int lignes, int feuille, bool compression)>;

// Writes the non-conformities dated within [debut, fin] (both included) to
// `fichier`. A period without any still gives a workbook with its titles.
// Rows beyond a sheet (`lignesParFeuille`, its title row included; 0: the
// format's limit) go on in further sheets, each with the title row.
ResultatExport ExporteNonConformites(const QSqlDatabase &dbQualite, DocumentExport document,
                                     const QDate &debut, const QDate &fin, const QString &fichier,
                                     const ProgressionExport &progression = {},
                                     int lignesParFeuille = 0);
// The same from the quality file's name (any thread: it reads through a
// connection of its own).
ResultatExport ExporteNonConformites(const QString &fichierQualite, DocumentExport document,
                                     const QDate &debut, const QDate &fin, const QString &fichier,
                                     const ProgressionExport &progression = {},
                                     int lignesParFeuille = 0);

// The query of a document, its two "?" the period's bounds as ISO dates.
QByteArray RequeteExport(DocumentExport document);

struct GrillePivot;
// Writes the analysis grid as shown: headings in bold, values as numbers.
ResultatExport ExporteGrille(const GrillePivot &grille, const QString &fichier);

// The message shown when an export is done (naming the sheets when there
// are several).
QString MessageFinExport(int lignes, const QString &fichier, int feuilles = 1);

} // namespace olmu
