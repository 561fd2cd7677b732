// Painting and writing laid-out reports: any painter (screen, printer), PDF,
// one image a page (PNG, JPEG, TIFF) and the report's tables to .xlsx.
#pragma once

#include "report/Report.h"

#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

class QImage;
class QPainter;
class QPagedPaintDevice;

namespace olmu::report {

// Paints one page on a painter whose device has `dotsPerMm` dots per
// millimetre, the paper's top-left corner at the painter's origin. Items
// whose text contains `highlight` (case ignored) get a yellow background.
void paintPage(QPainter &painter, const Document &doc, int page, double dotsPerMm,
               const QString &highlight = {});

// Paints pages `from`..`to` (0-based, both included; -1 for the last) on a
// paged device whose origin is the paper's corner (full-page printing).
// Pages are drawn whole on the device's paper: shrunk or enlarged to fit it
// when it differs from the layout's, centred.
bool paintDocument(const Document &doc, QPagedPaintDevice *device, int from = 0, int to = -1);

// The paper a printer starts with: A4, Letter where the locale measures in
// US units.
QPageSize defaultPaper(const QLocale &locale = QLocale());
// A document's page for a PDF: a standard size when the paper is one, in
// its orientation (landscape when wider than high), without margins.
QPageLayout pageLayout(const QSizeF &paperMm);
// The same for a printer: an A4 document on the locale's paper.
QPageLayout printerLayout(const QSizeF &paperMm, const QLocale &locale = QLocale());

enum class Format { Unknown, Pdf, Png, Jpeg, Tiff, Xlsx };
// The format of a file name's extension (case ignored).
Format formatOf(const QString &fileName);
// "pdf, png, jpg, jpeg, tif, tiff, xlsx"
QString knownExtensions();

// Name of page `page` (0-based) of an image export: "liste.png" -> "liste-1.png".
QString imagePageFileName(const QString &fileName, int page);

bool writePdf(const Document &doc, const QString &fileName, QString *error = nullptr);
// One picture, in the format of the file's extension (PNG, JPEG, TIFF).
bool writeImage(const QImage &image, const QString &fileName, QString *error = nullptr);
// One file a page named by imagePageFileName (a one-page document keeps
// `fileName` itself); `written` receives their names.
bool writeImages(const Document &doc, const QString &fileName, int dpi = 150,
                 QStringList *written = nullptr, QString *error = nullptr);
bool writeXlsx(const Document &doc, const QString &fileName, QString *error = nullptr);
// Writes in the format of the file's extension. `error` holds a French
// message (unknown extension, file that cannot be written).
bool writeDocument(const Document &doc, const QString &fileName, QStringList *written = nullptr,
                   QString *error = nullptr);

// Makes the printing face available: on a machine that lacks Tahoma, the
// compatible face shipped with the Windows-compatibility fonts is loaded.
void ensureReportFonts();

} // namespace olmu::report
