/*
 * Turns bands of cells and lines into the pages of a document. A band is first placed: its texts
 * are broken into lines, growing cells get their height and push down what lies below. Layout then
 * flows placed bands down the body of the page, holding back those that must stay with the next
 * one, and cuts only a band too tall for a fresh page. Positions are millimetres, relative to the
 * band until they are put on a page. Page numbers stay as placeholders until finish(), when the
 * page count is known.
 */
#include "report/Report.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace olmu::report {

namespace {

// Fonts are sized in these units, so widths are multiplied by Units before measuring text and
// heights divided by it afterwards.
constexpr double Units = 100.0; // layout units per millimetre
// Tolerance in millimetres, so that rounding in sums of heights neither breaks a page nor
// separates cells that touch.
constexpr double Eps = 1e-6;

bool hasPageNumbers(const QString &text)
{
    return text.contains(QLatin1String(PageNumber)) || text.contains(QLatin1String(PageCount));
}

} // namespace

QColor greyBackground()
{
    return QColor(0xF0, 0xF0, 0xF0);
}

QFont TextStyle::font() const
{
    QFont f(family);
    // Points become layout units: 10 pt gives 10 * 25.4 / 72 * 100 = 352.8, rounded to 353. The
    // floor of 1 is there because setPixelSize needs a size above zero.
    f.setPixelSize(std::max(1, int(std::lround(size * 25.4 / 72.0 * Units))));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

// Breaks text to a width in millimetres. The flag of a line is true on the last one of its
// paragraph. An empty text gives no lines, though lineHeight is still set; an empty paragraph
// inside a text gives one blank line.
QVector<TextLine> breakText(const QString &text, const TextStyle &style, double width,
                            double *lineHeight)
{
    const QFont font = style.font();
    const QFontMetricsF fm(font);
    if (lineHeight)
        *lineHeight = fm.height() / Units;
    QVector<TextLine> lines;
    if (text.isEmpty())
        return lines;
    const double w = std::max(1.0, width * Units);
    QString t = text;
    t.remove(QLatin1Char('\r'));
    const QStringList paragraphs = t.split(QLatin1Char('\n'));
    for (const QString &para : paragraphs) {
        // A paragraph that fits skips the costlier QTextLayout and keeps its trailing spaces.
        if (fm.horizontalAdvance(para) <= w) {
            lines.append({para, true});
            continue;
        }
        QTextLayout layout(para, font);
        QTextOption option;
        // A word wider than the cell is broken inside rather than left to overflow.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<QPair<int, int>> spans;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(w);
            spans.append({line.textStart(), line.textLength()});
        }
        layout.endLayout();
        for (int i = 0; i < spans.size(); ++i) {
            QString s = para.mid(spans.at(i).first, spans.at(i).second);
            while (s.endsWith(QLatin1Char(' ')))
                s.chop(1);
            lines.append({s, i + 1 == spans.size()});
        }
    }
    return lines;
}

// ---- bands -------------------------------------------------------------------

Cell &Band::cell(double left, double top, double width, double height, const QString &text)
{
    Cell c;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.text = text;
    m_cells.append(c);
    return m_cells.last();
}

void Band::line(double x1, double y1, double x2, double y2, double width)
{
    m_lines.append({QPointF(x1, y1), QPointF(x2, y2), width});
}

// Works in three passes: the height each cell needs, the same height across a row, then the
// downward shifts. The Work entries point into the band's cells, which must not change meanwhile.
PlacedBand placeBand(const Band &band)
{
    struct Work
    {
        const Cell *cell;
        Item item;
        double need;
        double delta;
        double shift = 0;
    };
    QVector<Work> work;
    work.reserve(band.cells().size());
    for (const Cell &c : band.cells()) {
        Item it;
        it.kind = Item::Kind::Text;
        it.text = c.text;
        it.style = c.style;
        it.align = c.align;
        it.justify = c.justify;
        it.frame = c.hasFrame;
        it.grey = c.isGrey;
        it.shadow = c.hasShadow;
        it.rotation = c.rotation;
        // Rotated text runs along the height of its cell, so that is the length its lines are
        // broken to; such a cell does not grow.
        const double along = (c.rotation ? c.height : c.width) - 2 * CellPadding;
        it.lines = breakText(c.text, c.style, along, &it.lineHeight);
        double need = c.height;
        if (c.grows && !c.rotation)
            need = std::max(c.height, double(it.lines.size()) * it.lineHeight + 2 * CellPadding);
        work.append({&c, it, need, need - c.height});
    }

    // Cells of one table row (same top, same height) keep one height: a
    // growing cell takes its neighbours with it.
    for (Work &a : work) {
        if (!a.cell->grows || a.delta <= Eps)
            continue;
        for (Work &b : work)
            if (&b != &a && std::abs(b.cell->top - a.cell->top) < Eps
                && std::abs(b.cell->height - a.cell->height) < Eps && b.need < a.need) {
                b.need = a.need;
                b.delta = a.delta;
            }
    }

    // A cell is pushed down by every growing cell that ends above it, and by
    // what pushed that one.
    QVector<int> order(work.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // Going from top to bottom means the shift of the cells above is already final when a lower
    // cell reads it.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return work[a].cell->top < work[b].cell->top; });
    // Takes the largest push, not the sum, so neighbours growing by 5 and 8 push by 8. Stacked
    // growth still adds up through w.shift: if A grows by 7 and B below it by 3, B moves by 7 and
    // a cell under B by 10.
    auto shiftAt = [&](double y, int self) {
        double s = 0;
        for (int i : order) {
            const Work &w = work[i];
            if (i == self || w.delta <= Eps)
                continue;
            if (w.cell->top + w.cell->height <= y + Eps)
                s = std::max(s, w.shift + w.delta);
        }
        return s;
    };
    double push = 0;
    for (int i : order) {
        work[i].shift = shiftAt(work[i].cell->top, i);
        push = std::max(push, work[i].shift + work[i].delta);
    }

    PlacedBand placed;
    // Adding the push to the designed height keeps the blank space left under the lowest cell.
    placed.height = band.height() + push;
    for (Work &w : work) {
        const Cell &c = *w.cell;
        double height = w.need;
        // In a stretching row, a cell designed to span the full band height follows the final
        // height, even when the growth came from cells stacked beside it.
        if (band.stretchesRow() && c.top <= Eps && c.top + c.height >= band.height() - Eps)
            height = std::max(height, placed.height - c.top);
        w.item.rect = QRectF(c.left, c.top + w.shift, c.width, height);
        placed.height = std::max(placed.height, w.item.rect.bottom());
        placed.items.append(std::move(w.item));
    }
    for (const LineDef &l : band.lines()) {
        // The upper end decides the shift and both ends move by it, so a line keeps its length. No
        // cell has index -1, so none is left out.
        const double s = shiftAt(std::min(l.from.y(), l.to.y()), -1);
        Item it;
        it.kind = Item::Kind::Line;
        it.rect = QRectF(l.from + QPointF(0, s), l.to + QPointF(0, s));
        it.lineWidth = l.width;
        placed.items.append(it);
    }
    return placed;
}

// ---- layout ------------------------------------------------------------------

namespace {

// Cuts a band at `cut` mm: what lies above stays, the rest moves to a new
// band; a text crossing the cut is divided between its lines.
std::pair<PlacedBand, PlacedBand> splitBand(const PlacedBand &band, double cut)
{
    PlacedBand first, rest;
    first.height = cut;
    double extra = 0; // how much the carried texts need beyond the cut band
    QList<Item> below;
    for (const Item &it : band.items) {
        const QRectF r = it.rect.normalized();
        if (r.bottom() <= cut + Eps) {
            first.items.append(it);
        } else if (r.top() >= cut - Eps) {
            below.append(it);
        } else if (it.kind == Item::Kind::Text && !it.rotation && it.lineHeight > 0) {
            // Counts the whole lines above the cut. Padding aside, a text from 80 to 120 with 4 mm
            // lines, cut at 90, keeps 2 lines; the other 8 need 32 mm where 30 were left, so extra
            // becomes 2.
            const int fit = int(std::floor((cut - r.top() - CellPadding) / it.lineHeight + Eps));
            if (fit >= 1 && fit < it.lines.size()) {
                Item head = it;
                head.lines = it.lines.mid(0, fit);
                head.rect.setHeight(cut - r.top());
                first.items.append(head);
                Item tail = it;
                tail.lines = it.lines.mid(fit);
                tail.rect = QRectF(r.left(), 0, r.width(),
                                   double(tail.lines.size()) * it.lineHeight + 2 * CellPadding);
                extra = std::max(extra, tail.rect.height() - (r.bottom() - cut));
                rest.items.append(tail);
            } else if (fit >= it.lines.size()) {
                // The lines all fit and only the empty foot of the cell crosses the cut: it is
                // trimmed and nothing is carried over.
                Item head = it;
                head.rect.setHeight(cut - r.top());
                first.items.append(head);
            } else {
                // Not even one line fits, so the text moves whole to the top of the rest, which
                // needs the height it had above the cut as well.
                Item moved = it;
                moved.rect.moveTop(0);
                extra = std::max(extra, r.height() - (r.bottom() - cut));
                rest.items.append(moved);
            }
        } else {
            Item moved = it;
            moved.rect.translate(0, -std::max(0.0, r.top()));
            rest.items.append(moved);
        }
    }
    // Done after the loop because extra is final only once the crossing texts have been seen;
    // otherwise carried texts could overlap these items.
    for (Item it : below) {
        it.rect.translate(0, -cut + extra);
        rest.items.append(it);
    }
    rest.height = band.height - cut + extra;
    return {first, rest};
}

PlacedBand stack(const PlacedBand &a, const PlacedBand &b)
{
    PlacedBand s = a;
    for (Item it : b.items) {
        it.rect.translate(0, a.height);
        s.items.append(it);
    }
    s.height = a.height + b.height;
    return s;
}

} // namespace

Layout::Layout(const PageSetup &setup) : m_setup(setup) {}

void Layout::setPageHeader(const Band &band)
{
    m_header = placeBand(band);
}

void Layout::setPageFooter(const Band &band)
{
    m_footer = placeBand(band);
}

void Layout::setOverlay(const Band &band)
{
    m_overlay = placeBand(band);
}

// With no page open, this is the room a new page would offer between header and footer.
double Layout::remaining() const
{
    if (m_open)
        return m_bodyBottom - m_cursor;
    return m_setup.bodyHeight() - (m_header ? m_header->height : 0)
        - (m_footer ? m_footer->height : 0);
}

// The footer's height is reserved here but the footer is drawn by endPage(), so set it before the
// page starts. The overlay takes no room, and the header does not count as body content.
void Layout::startPage()
{
    m_pages.append(Page());
    m_open = true;
    m_cursor = 0;
    m_bodyEmpty = true;
    m_bodyBottom = m_setup.bodyHeight() - (m_footer ? m_footer->height : 0);
    const int index = int(m_pages.size()) - 1;
    if (m_overlay)
        placeAt(*m_overlay, 0, m_pages.last(), index);
    if (m_header) {
        placeAt(*m_header, 0, m_pages.last(), index);
        m_cursor = m_header->height;
    }
}

void Layout::endPage()
{
    if (!m_open)
        return;
    const int index = int(m_pages.size()) - 1;
    if (m_footer)
        placeAt(*m_footer, m_setup.bodyHeight() - m_footer->height, m_pages.last(), index);
    m_open = false;
}

// Only closes the page; the next one starts when a band arrives, so a call after the last band
// leaves no blank page at the end. With no page open, it produces a page without body.
void Layout::newPage()
{
    if (m_held) {
        PlacedBand held = *m_held;
        m_held.reset();
        flow(held);
    }
    if (!m_open)
        startPage();
    endPage();
}

void Layout::placeAt(const PlacedBand &band, double top, Page &page, int pageIndex)
{
    const QPointF origin(m_setup.margins.left(), m_setup.margins.top() + top);
    for (Item it : band.items) {
        it.rect.translate(origin);
        // The size before the append is the index of this item. It stays valid because items are
        // only added at the end of a page.
        if (it.kind == Item::Kind::Text && hasPageNumbers(it.text))
            m_numbered.append({pageIndex, int(page.items.size())});
        page.items.append(std::move(it));
    }
}

void Layout::put(const PlacedBand &band)
{
    placeAt(band, m_cursor, m_pages.last(), int(m_pages.size()) - 1);
    m_cursor += band.height;
    m_bodyEmpty = false;
}

// A band that does not fit moves to a fresh page before any cutting is considered. With 250 mm of
// body, a 600 mm band is cut into 250, 250 and 100, plus whatever height the cuts add.
void Layout::flow(PlacedBand band)
{
    if (!m_open)
        startPage();
    if (band.height <= remaining() + Eps) {
        put(band);
        return;
    }
    if (!m_bodyEmpty) {
        endPage();
        startPage();
    }
    // Taller than a whole page: cut between text lines, page after page.
    while (band.height > remaining() + Eps) {
        const double room = remaining();
        auto [first, rest] = splitBand(band, room);
        // Without this stop, a rest no shorter than the band would start new pages forever.
        if (first.items.isEmpty() || rest.height >= band.height - Eps) {
            put(band); // nothing can be cut off: let it run over the foot
            return;
        }
        put(first);
        endPage();
        startPage();
        band = rest;
    }
    put(band);
}

// Bands kept with the next are stacked into one held band, and the first ordinary band joins them.
// The whole then flows as a unit, so a heading is not left alone at the foot of a page.
void Layout::add(const Band &band)
{
    PlacedBand placed = placeBand(band);
    if (band.keepsWithNext()) {
        m_held = m_held ? stack(*m_held, placed) : placed;
        return;
    }
    if (m_held) {
        placed = stack(*m_held, placed);
        m_held.reset();
    }
    flow(placed);
}

Document Layout::finish(const QString &title, const QString &fileName,
                        const QList<Table> &tables)
{
    // A held band with no follower would otherwise be lost.
    if (m_held) {
        PlacedBand held = *m_held;
        m_held.reset();
        flow(held);
    }
    if (m_pages.isEmpty())
        startPage();
    // Must precede the numbering below, since the last footer may itself hold page numbers.
    endPage();

    const QString total = QString::number(m_pages.size());
    for (const auto &[pageIndex, itemIndex] : std::as_const(m_numbered)) {
        Item &it = m_pages[pageIndex].items[itemIndex];
        const QString number = QString::number(pageIndex + 1);
        auto resolve = [&](QString s) {
            return s.replace(QLatin1String(PageNumber), number)
                .replace(QLatin1String(PageCount), total);
        };
        // Both copies are resolved: the full text, which pagesContaining() searches, and the
        // broken lines. The lines are not broken again, so their breaks are those measured with
        // the placeholders.
        it.text = resolve(it.text);
        for (TextLine &l : it.lines)
            l.text = resolve(l.text);
    }
    m_numbered.clear();

    Document doc;
    doc.title = title;
    doc.fileName = fileName;
    doc.setup = m_setup;
    doc.pages = std::move(m_pages);
    doc.tables = tables;
    // Leaves the layout ready for another document, with the same header, footer and overlay.
    m_pages.clear();
    return doc;
}

// Returns 0-based page indexes in ascending order, each page once. The parts of a text cut across
// pages keep its full text, so the pages holding them all match.
QList<int> pagesContaining(const Document &doc, const QString &text)
{
    QList<int> found;
    if (text.isEmpty())
        return found;
    for (int p = 0; p < doc.pages.size(); ++p) {
        for (const Item &it : doc.pages.at(p).items) {
            if (it.kind == Item::Kind::Text && it.text.contains(text, Qt::CaseInsensitive)) {
                found.append(p);
                break;
            }
        }
    }
    return found;
}

} // namespace olmu::report
