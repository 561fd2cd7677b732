/*
 * Turns a laid-out document into output. paintPage is the single drawing routine: printing, PDF
 * and images each set up a device, work out its dots per millimetre and call it page by page, so
 * that they share one look. The spreadsheet export bypasses it and reads the document's tables
 * instead. writeDocument picks the writer from the file name's extension. The PDF and image
 * writers open a FichierSortie, write to its device and call valide last, once the painter or
 * image writer has succeeded or reported its result.
 */
#include "report/ReportRender.h"

#include "report/ClasseurXlsx.h"
#include "storage/FichierSortie.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QImageWriter>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>


#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace olmu::report {

namespace {

constexpr double Units = 100.0; // painting units per millimetre, as in the layout
constexpr double ShadowOffset = 0.8; // mm

QRectF toUnits(const QRectF &r)
{
    return QRectF(r.left() * Units, r.top() * Units, r.width() * Units, r.height() * Units);
}

// Draws the lines of a text in `box` (units), as the layout broke them.
void drawLines(QPainter &p, const Item &it, const QRectF &box)
{
    if (it.lines.isEmpty())
        return;
    const QFont font = it.style.font();
    const QFontMetricsF fm(font);
    p.setFont(font);
    p.setPen(Qt::black);
    const double pad = CellPadding * Units;
    const QRectF inner = box.adjusted(pad, pad, -pad, -pad);
    // A line height of 0 means that the layout set none; the font's own height then serves.
    const double lh = it.lineHeight > 0 ? it.lineHeight * Units : fm.height();
    const double total = double(it.lines.size()) * lh;
    // Text taller than the box overflows according to its alignment. Centred, two lines of 300
    // units in an inner height of 400 start 100 units above the inner top and end 100 below the
    // inner bottom; top-aligned, they overflow downwards only.
    double y = inner.top();
    if (it.align & Qt::AlignVCenter)
        y = inner.top() + (inner.height() - total) / 2;
    else if (it.align & Qt::AlignBottom)
        y = inner.bottom() - total;
    for (const TextLine &line : it.lines) {
        // drawText places text by its baseline, so the ascent is added to the top of the line.
        const double baseline = y + fm.ascent();
        const double width = fm.horizontalAdvance(line.text);
        // The last line of a paragraph and a line without spaces fall through to ordinary
        // alignment, otherwise a short ending would be stretched across the cell.
        if (it.justify && !line.endsParagraph && line.text.contains(QLatin1Char(' '))) {
            const QStringList words = line.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            double used = 0;
            for (const QString &w : words)
                used += fm.horizontalAdvance(w);
            // The width left by the words is shared between them: three words using 700 units of
            // 1000 get two gaps of 150. A lone word gets no gap, which also avoids dividing by
            // zero. Original spaces are dropped, so a run of several counts as one gap.
            const double gap = words.size() > 1 ? (inner.width() - used) / double(words.size() - 1) : 0;
            double x = inner.left();
            for (const QString &w : words) {
                p.drawText(QPointF(x, baseline), w);
                x += fm.horizontalAdvance(w) + gap;
            }
        } else {
            double x = inner.left();
            if (it.align & Qt::AlignHCenter)
                x = inner.left() + (inner.width() - width) / 2;
            else if (it.align & Qt::AlignRight)
                x = inner.right() - width;
            p.drawText(QPointF(x, baseline), line.text);
        }
        y += lh;
    }
}

void paintItem(QPainter &p, const Item &it, bool highlighted)
{
    // A line's rectangle is read as two end points, so its width or height may be zero or
    // negative.
    if (it.kind == Item::Kind::Line) {
        p.setPen(QPen(Qt::black, it.lineWidth * Units));
        p.drawLine(QPointF(it.rect.left() * Units, it.rect.top() * Units),
                   QPointF(it.rect.right() * Units, it.rect.bottom() * Units));
        return;
    }
    const QRectF r = toUnits(it.rect);
    if (it.kind == Item::Kind::Drawing) {
        // A drawing whose bounds have no width or no height is skipped, since the scaling below
        // divides by both.
        const QRectF from = it.drawing.boundingRect();
        if (from.isEmpty())
            return;
        QSizeF size = from.size();
        // The largest size of the same shape that fits: a 200 x 100 drawing in a 1000 x 1000 cell
        // becomes 1000 x 500, and centring leaves 250 above and below.
        size.scale(r.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), size);
        target.moveCenter(r.center());
        p.save();
        // The painter applies these to a point from last to first: the drawing's corner is brought
        // to the origin, scaled, then moved to the target. Changing the order would scale the
        // offsets too.
        p.translate(target.topLeft());
        p.scale(target.width() / from.width(), target.height() / from.height());
        p.translate(-from.topLeft());
        p.drawPicture(QPointF(0, 0), it.drawing);
        p.restore();
        return;
    }
    if (it.kind == Item::Kind::Picture) {
        if (it.picture.isNull())
            return;
        QSizeF size = QSizeF(it.picture.size());
        size.scale(r.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(0, 0), size);
        target.moveCenter(r.center());
        // Stays set for the items that follow, until paintPage restores the painter.
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(target, it.picture);
        return;
    }
    // The shadow goes first, so that the cell's background hides all but a strip on the right and
    // below. That is why a shadowed cell without grey or highlight is filled white: its black text
    // would otherwise lie on black.
    if (it.shadow)
        p.fillRect(r.translated(ShadowOffset * Units, ShadowOffset * Units), Qt::black);
    if (highlighted)
        p.fillRect(r, QColor(255, 235, 59));
    else if (it.grey)
        p.fillRect(r, greyBackground());
    else if (it.shadow)
        p.fillRect(r, Qt::white);
    if (it.frame) {
        p.setPen(QPen(Qt::black, it.lineWidth * Units));
        // Without a brush the frame is an outline only and keeps the background just painted.
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
    if (it.rotation == 90) {
        p.save();
        p.translate(r.left(), r.bottom());
        p.rotate(-90);
        drawLines(p, it, QRectF(0, 0, r.height(), r.width()));
        p.restore();
    } else {
        drawLines(p, it, r);
    }
}

// Null for a format that is not an image; the image writers use this to refuse the file before
// opening it.
const char *imageFormat(Format f)
{
    switch (f) {
    case Format::Png:
        return "PNG";
    case Format::Jpeg:
        return "JPEG";
    case Format::Tiff:
        return "TIFF";
    default:
        return nullptr;
    }
}

} // namespace

void paintPage(QPainter &painter, const Document &doc, int page, double dotsPerMm,
               const QString &highlight)
{
    // A page number out of range paints nothing and raises no error.
    if (page < 0 || page >= doc.pages.size())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // One unit becomes dotsPerMm / 100 dots, on top of any translation the caller has set. The
    // save and restore around it keep the scale from building up from one page to the next.
    painter.scale(dotsPerMm / Units, dotsPerMm / Units);
    for (const Item &it : doc.pages.at(page).items) {
        // An empty search must be excluded, because every text contains the empty string. The
        // whole text is searched rather than its broken lines, so a match that straddles a line
        // break is found.
        const bool hl = !highlight.isEmpty() && it.kind == Item::Kind::Text
            && it.text.contains(highlight, Qt::CaseInsensitive);
        paintItem(painter, it, hl);
    }
    painter.restore();
}

bool paintDocument(const Document &doc, QPagedPaintDevice *device, int from, int to)
{
    if (!device || doc.pages.isEmpty())
        return false;
    // Out-of-range bounds are brought back rather than refused. With 5 pages, `to` = -1 or 9 means
    // the last one, index 4; `from` = 7 then becomes 4. A `from` above `to` paints the single page
    // `to`.
    if (to < 0 || to >= doc.pageCount())
        to = doc.pageCount() - 1;
    from = std::clamp(from, 0, to);
    QPainter painter(device);
    if (!painter.isActive())
        return false;
    // The page as laid out, on whatever paper the device holds: shrunk or
    // enlarged to fit it whole, centred (nothing is cut).
    const double dotsPerMm = device->logicalDpiX() / 25.4;
    const QSizeF paper(device->width() / dotsPerMm, device->height() / dotsPerMm);
    // The tighter direction decides. An A4 page on Letter gives 215.9 / 210 = 1.028 and 279.4 /
    // 297 = 0.941, so it is shrunk to 0.941.
    double scale = std::min(paper.width() / doc.setup.paper.width(),
                            paper.height() / doc.setup.paper.height());
    // A difference under half a percent comes down to rounding of the paper's size in dots; such
    // pages are printed at their true size.
    if (std::abs(scale - 1) < 0.005)
        scale = 1;
    // Half of the paper left over on each side, in dots. For A4 on Letter that is about 9.2 mm at
    // the left and nothing at the top.
    const QPointF offset((paper.width() - doc.setup.paper.width() * scale) / 2 * dotsPerMm,
                         (paper.height() - doc.setup.paper.height() * scale) / 2 * dotsPerMm);
    for (int i = from; i <= to; ++i) {
        // The device already stands on its first page when painting begins; asking for one there
        // would leave a blank sheet.
        if (i > from)
            device->newPage();
        painter.save();
        painter.translate(offset);
        paintPage(painter, doc, i, dotsPerMm * scale);
        painter.restore();
    }
    return painter.end();
}

QPageSize defaultPaper(const QLocale &locale)
{
    return QPageSize(locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                              : QPageSize::A4);
}

QPageLayout pageLayout(const QSizeF &paperMm)
{
    // Standard sizes are looked up upright, so a wide page is turned first and its orientation
    // given apart: 297 x 210 is found as A4, landscape. A size that matches no standard keeps its
    // own dimensions.
    const bool landscape = paperMm.width() > paperMm.height();
    const QSizeF portrait = landscape ? paperMm.transposed() : paperMm;
    const QPageSize::PageSizeId id = QPageSize::id(portrait, QPageSize::Millimeter);
    const QPageSize size = id == QPageSize::Custom ? QPageSize(portrait, QPageSize::Millimeter)
                                                   : QPageSize(id);
    // Zero margins put the painter's origin at the paper's corner, where item coordinates start;
    // the document's margins are already part of them.
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QPageLayout printerLayout(const QSizeF &paperMm, const QLocale &locale)
{
    QPageLayout layout = pageLayout(paperMm);
    // Only A4 gives way to the locale's paper; other sizes are kept, and so is the orientation.
    // paintDocument then fits the page to the sheet.
    if (layout.pageSize().id() == QPageSize::A4)
        layout.setPageSize(defaultPaper(locale));
    return layout;
}

Format formatOf(const QString &fileName)
{
    // Only what follows the last dot counts: "bilan.v2.PDF" is a PDF.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("pdf"))
        return Format::Pdf;
    if (ext == QLatin1String("png"))
        return Format::Png;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return Format::Jpeg;
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        return Format::Tiff;
    if (ext == QLatin1String("xlsx"))
        return Format::Xlsx;
    return Format::Unknown;
}

QString knownExtensions()
{
    return QStringLiteral(".pdf, .png, .jpg, .jpeg, .tif, .tiff ou .xlsx");
}

QString imagePageFileName(const QString &fileName, int page)
{
    const QFileInfo fi(fileName);
    // The number goes before the last extension and the folder is kept: page 0 of "a.b.png" is
    // "a.b-1.png".
    const QString name = fi.completeBaseName() + QLatin1Char('-') + QString::number(page + 1)
        + QLatin1Char('.') + fi.suffix();
    return fi.dir().filePath(name);
}

bool writePdf(const Document &doc, const QString &fileName, QString *error)
{
    storage::FichierSortie sortie(fileName);
    if (!sortie.ouvre(error))
        return false;
    bool ok = false;
    {
        QPdfWriter writer(sortie.appareil());
        // Set before the painter starts, since the first page takes its size from it.
        writer.setPageLayout(pageLayout(doc.setup.paper));
        writer.setResolution(600);
        writer.setTitle(doc.title);
        writer.setCreator(QStringLiteral("Olmu"));
        QPainter painter(&writer);
        if (painter.isActive()) {
            const double dotsPerMm = writer.resolution() / 25.4;
            for (int i = 0; i < doc.pageCount(); ++i) {
                if (i > 0)
                    writer.newPage();
                paintPage(painter, doc, i, dotsPerMm);
            }
            ok = painter.end();
        }
    }
    // Reached even when painting failed: `ok` is then false and valide is told so.
    return sortie.valide(error, ok);
}

bool writeImage(const QImage &image, const QString &fileName, QString *error)
{
    // Checked before the output is opened, so an unknown extension touches no file.
    const char *format = imageFormat(formatOf(fileName));
    if (!format) {
        if (error)
            *error = QStringLiteral("Extension de fichier inconnue : « %1 » (attendu : .png, "
                                    ".jpg ou .tif).")
                         .arg(QFileInfo(fileName).suffix());
        return false;
    }
    storage::FichierSortie sortie(fileName);
    if (!sortie.ouvre(error))
        return false;
    QImageWriter out(sortie.appareil(), format);
    if (qstrcmp(format, "JPEG") == 0)
        out.setQuality(92);
    if (!out.write(image)) {
        if (error)
            *error = QStringLiteral("Impossible d'écrire le fichier « %1 » : %2")
                         .arg(QDir::toNativeSeparators(fileName), out.errorString());
        return false;
    }
    return sortie.valide(error);
}

bool writeImages(const Document &doc, const QString &fileName, int dpi, QStringList *written,
                 QString *error)
{
    const char *format = imageFormat(formatOf(fileName));
    if (!format) {
        if (error)
            *error = QStringLiteral("Extension de fichier inconnue : « %1 » (attendu : %2).")
                         .arg(QFileInfo(fileName).suffix(), knownExtensions());
        return false;
    }
    // At 150 dpi this is about 5.91 dots per millimetre, which makes an A4 page 1240 x 1754
    // pixels.
    const double dotsPerMm = dpi / 25.4;
    const QSize size(int(std::lround(doc.setup.paper.width() * dotsPerMm)),
                     int(std::lround(doc.setup.paper.height() * dotsPerMm)));
    // Every page is written first; they take their names only once all are.
    std::vector<std::unique_ptr<storage::FichierSortie>> pages;
    for (int i = 0; i < doc.pageCount(); ++i) {
        // A one-page document keeps the name asked for.
        const QString name = doc.pageCount() == 1 ? fileName : imagePageFileName(fileName, i);
        auto sortie = std::make_unique<storage::FichierSortie>(name);
        if (!sortie->ouvre(error))
            return false;
        QImage image(size, QImage::Format_RGB32);
        // Records the resolution in the image, per metre (150 dpi is 5906), so that it keeps its
        // paper size when printed.
        image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        // A new QImage holds undefined pixels, and a page paints only its items.
        image.fill(Qt::white);
        {
            // The painter's scope ends before the image is written, as it must be finished with
            // the image by then.
            QPainter painter(&image);
            paintPage(painter, doc, i, dotsPerMm);
        }
        QImageWriter out(sortie->appareil(), format);
        if (qstrcmp(format, "JPEG") == 0)
            out.setQuality(92);
        if (!out.write(image)) {
            if (error)
                *error = QStringLiteral("Impossible d'écrire le fichier « %1 » : %2")
                             .arg(QDir::toNativeSeparators(name), out.errorString());
            return false;
        }
        sortie->fermeTemporaire();
        pages.push_back(std::move(sortie));
    }
    // Names are reported one by one after each success, so if valide fails part-way `written`
    // holds the pages completed before it.
    for (size_t i = 0; i < pages.size(); ++i) {
        if (!pages[i]->valide(error))
            return false;
        if (written)
            written->append(pages.size() == 1 ? fileName : imagePageFileName(fileName, int(i)));
    }
    return true;
}

bool writeXlsx(const Document &doc, const QString &fileName, QString *error)
{
    ClasseurXlsx classeur;
    const QString sheet = doc.title.trimmed().isEmpty() ? QStringLiteral("Rapport") : doc.title;
    if (!classeur.ouvre(fileName, sheet, {}, error, ClasseurXlsx::Presentation::Etat))
        return false;
    // Tables follow one another down a single sheet. A missing title or header takes no row.
    for (const Table &table : doc.tables) {
        if (!table.title.isEmpty()) {
            classeur.gras(0, table.title);
            classeur.finLigne();
        }
        for (int c = 0; c < table.header.size(); ++c)
            classeur.entete(c, table.header.at(c));
        if (!table.header.isEmpty())
            classeur.finLigne();
        for (const QVariantList &values : table.rows) {
            for (int c = 0; c < values.size(); ++c) {
                const QVariant &v = values.at(c);
                // Doubles are passed with 2 as an extra argument, integers without it. Numbers and
                // dates keep their type instead of becoming text.
                switch (v.typeId()) {
                case QMetaType::Double:
                    classeur.nombre(c, v.toDouble(), 2);
                    break;
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::UInt:
                case QMetaType::ULongLong:
                    classeur.nombre(c, v.toDouble());
                    break;
                case QMetaType::QDate:
                    classeur.date(c, v.toDate());
                    break;
                default:
                    // A null value of another type writes nothing. Columns are given by index, so
                    // the values after it stay in place: a null in column 1 does not shift column
                    // 2.
                    if (!v.isNull())
                        classeur.texte(c, v.toString());
                }
            }
            classeur.finLigne();
        }
        classeur.finLigne(); // a blank row between tables
    }
    return classeur.ferme(error);
}

bool writeDocument(const Document &doc, const QString &fileName, QStringList *written,
                   QString *error)
{
    bool ok = false;
    switch (formatOf(fileName)) {
    case Format::Pdf:
        ok = writePdf(doc, fileName, error);
        break;
    case Format::Xlsx:
        ok = writeXlsx(doc, fileName, error);
        break;
    case Format::Png:
    // Returns directly because writeImages fills `written` itself; going on to the end would add
    // the requested name as well.
    case Format::Jpeg:
    case Format::Tiff:
        return writeImages(doc, fileName, 150, written, error);
    case Format::Unknown:
        if (error)
            *error = QStringLiteral("Extension de fichier inconnue : « %1 » (attendu : %2).")
                         .arg(QFileInfo(fileName).suffix(), knownExtensions());
        return false;
    }
    if (ok && written)
        written->append(fileName);
    return ok;
}

void ensureReportFonts()
{
    static bool done = false;
    if (done)
        return;
    // Set before the search, so a machine without the font is searched only once. Call this once
    // the application object exists and before laying out: fonts loaded between layout and
    // painting would change text widths after the lines were broken.
    done = true;
    if (QFontDatabase::families().contains(QLatin1String(DefaultFamily), Qt::CaseInsensitive))
        return;
    // Debian's Windows-compatibility fonts are not registered with the
    // system's font configuration: load their Tahoma faces directly.
    for (const char *dir : {"/usr/share/wine/fonts", "/usr/share/fonts/truetype/wine"}) {
        for (const char *file : {"tahoma.ttf", "tahomabd.ttf"}) {
            const QString path = QDir(QString::fromLatin1(dir)).filePath(QString::fromLatin1(file));
            if (QFileInfo::exists(path))
                QFontDatabase::addApplicationFont(path);
        }
    }
}

} // namespace olmu::report
