// The report layer: a report is defined as bands of cells placed in
// millimetres, laid out into pages of positioned items, then painted or
// written by the renderers (ReportRender.h). Nothing here shows a window.
//
// A band reads like a table of its cells:
//
//   Band entete(18);
//   entete.cell(0, 0, 190, 11, titre).bold().size(10).center().frame();
//   entete.cell(0, 13, 10, 5, "N°").grey().center().frame();
//
// Coordinates of a band's cells are relative to the band's top-left corner;
// the body of a page starts at its top-left margin.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QImage>
#include <QPicture>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

namespace olmu::report {

// Placeholders resolved once every page is laid out.
inline constexpr const char *PageNumber = "[Page#]";
inline constexpr const char *PageCount = "[TotalPages#]";

// Family used by every printed document.
inline constexpr const char *DefaultFamily = "Tahoma";

// The window-face colour used behind heading cells.
QColor greyBackground();

struct TextStyle
{
    QString family = QString::fromLatin1(DefaultFamily);
    double size = 8; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    // The font in the layout's units (hundredths of a millimetre).
    QFont font() const;
};

// One line of a text cell once broken to the cell's width.
struct TextLine
{
    QString text;
    bool endsParagraph = true; // a justified line is spread unless it ends a paragraph
};

// A positioned item of a page, in millimetres from the paper's top-left corner.
struct Item
{
    enum class Kind { Text, Line, Picture, Drawing };
    Kind kind = Kind::Text;
    QRectF rect; // Text: the cell; Line: from topLeft to bottomRight
    QString text; // the whole text, page numbers resolved
    QVector<TextLine> lines; // the text broken to the cell's width
    TextStyle style;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool justify = false;
    bool frame = false;
    bool grey = false;
    bool shadow = false;
    int rotation = 0; // 0, or 90 (reads from bottom to top)
    double lineWidth = 0.2; // frames and lines, mm
    double lineHeight = 0; // mm, set by the layout
    QImage picture; // Picture: drawn to fit the rectangle, keeping its shape
    // Drawing: painting commands (lines, shapes, text), drawn to fit the
    // rectangle, keeping their shape: they stay lines and text in a PDF.
    QPicture drawing;
};

struct Page
{
    QList<Item> items;
};

struct PageSetup
{
    QSizeF paper {210, 297}; // A4 portrait, mm
    QMarginsF margins {10, 10, 10, 10};
    double bodyWidth() const { return paper.width() - margins.left() - margins.right(); }
    double bodyHeight() const { return paper.height() - margins.top() - margins.bottom(); }
};

// A table of the report, as written to a spreadsheet.
struct Table
{
    QString title;
    QStringList header;
    QList<QVariantList> rows; // QString, double, qint64 or QDate values
};

struct Document
{
    QString title; // "Liste des non-conformités"
    QString fileName; // default export name, without extension
    PageSetup setup;
    QList<Page> pages;
    QList<Table> tables;

    int pageCount() const { return int(pages.size()); }
};

// ---- definitions -------------------------------------------------------------

// A text cell of a band. Setters return the cell so that a definition reads
// as one line.
struct Cell
{
    double left = 0, top = 0, width = 0, height = 0;
    QString text;
    TextStyle style;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool justify = false;
    bool hasFrame = false;
    bool isGrey = false;
    bool hasShadow = false;
    bool grows = false; // grows to its text's height, pushing what lies below
    int rotation = 0;

    Cell &size(double points) { style.size = points; return *this; }
    Cell &bold(bool on = true) { style.bold = on; return *this; }
    Cell &italic(bool on = true) { style.italic = on; return *this; }
    Cell &underline(bool on = true) { style.underline = on; return *this; }
    Cell &family(const QString &f) { style.family = f; return *this; }
    Cell &left_() { align = (align & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft; return *this; }
    Cell &center() { align = (align & ~Qt::AlignHorizontal_Mask) | Qt::AlignHCenter; return *this; }
    Cell &right() { align = (align & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight; return *this; }
    Cell &top_() { align = (align & ~Qt::AlignVertical_Mask) | Qt::AlignTop; return *this; }
    Cell &justified() { justify = true; return *this; }
    Cell &frame(bool on = true) { hasFrame = on; return *this; }
    Cell &grey(bool on = true) { isGrey = on; return *this; }
    Cell &shadow(bool on = true) { hasShadow = on; return *this; }
    Cell &grow(bool on = true) { grows = on; return *this; }
    Cell &rotate90() { rotation = 90; return *this; }
};

struct LineDef
{
    QPointF from, to; // relative to the band
    double width = 0.2;
};

class Band
{
public:
    enum class Kind { PageHeader, Title, Master, GroupHeader, Detail, Summary, PageFooter, Overlay };

    explicit Band(double height = 0, Kind kind = Kind::Detail) : m_height(height), m_kind(kind) {}

    Cell &cell(double left, double top, double width, double height, const QString &text = {});
    void line(double x1, double y1, double x2, double y2, double width = 0.2);

    double height() const { return m_height; }
    Kind kind() const { return m_kind; }
    const QList<Cell> &cells() const { return m_cells; }
    const QList<LineDef> &lines() const { return m_lines; }

    // When the band grows, every cell spanning its whole height grows with it
    // (the cells of a table row keep one height).
    Band &stretchRow(bool on = true) { m_stretchRow = on; return *this; }
    bool stretchesRow() const { return m_stretchRow; }
    // Never left alone at the foot of a page: moves with the band that follows.
    Band &keepWithNext(bool on = true) { m_keepWithNext = on; return *this; }
    bool keepsWithNext() const { return m_keepWithNext; }

private:
    double m_height;
    Kind m_kind;
    QList<Cell> m_cells;
    QList<LineDef> m_lines;
    bool m_stretchRow = false;
    bool m_keepWithNext = false;
};

// A band once its cells are broken into lines and grown: items relative to
// the band's top-left corner.
struct PlacedBand
{
    double height = 0;
    QList<Item> items;
};

// Breaks the band's texts, grows its cells and pushes what lies below them.
PlacedBand placeBand(const Band &band);

// Breaks a text into lines that fit `width` mm in `style` (explicit line
// breaks kept); the line height in mm goes to `lineHeight`.
QVector<TextLine> breakText(const QString &text, const TextStyle &style, double width,
                            double *lineHeight = nullptr);
// Inner space between a cell's frame and its text, mm.
inline constexpr double CellPadding = 0.5;

// ---- layout ------------------------------------------------------------------

// Flows bands down pages: the page header at the top of every page, the page
// footer at its foot, the overlay painted on every page without taking room;
// a band that does not fit starts a new page; a band taller than a whole page
// is cut between its text lines. Page numbers are resolved by finish().
class Layout
{
public:
    explicit Layout(const PageSetup &setup = {});

    void setPageHeader(const Band &band);
    void setPageFooter(const Band &band);
    void setOverlay(const Band &band);

    void add(const Band &band);
    void newPage();

    // Room left on the current page, mm (the whole body before the first band).
    double remaining() const;

    Document finish(const QString &title, const QString &fileName, const QList<Table> &tables = {});

private:
    void startPage();
    void endPage();
    void put(const PlacedBand &band);
    void flow(PlacedBand band);
    void placeAt(const PlacedBand &band, double top, Page &page, int pageIndex);

    PageSetup m_setup;
    std::optional<PlacedBand> m_header, m_footer, m_overlay;
    QList<Page> m_pages;
    bool m_open = false;
    double m_cursor = 0; // body y of the next band
    double m_bodyBottom = 0;
    bool m_bodyEmpty = true;
    std::optional<PlacedBand> m_held; // a band kept with the next one
    QList<QPair<int, int>> m_numbered; // (page, item) holding page numbers
};

// Every page of a document whose items contain `text` (case ignored).
QList<int> pagesContaining(const Document &doc, const QString &text);

} // namespace olmu::report
