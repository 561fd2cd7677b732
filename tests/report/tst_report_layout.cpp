// The layout of bands into pages, without a window: positions, growth,
// page breaks, page numbers; and what the renderers write.
#include "report/Report.h"
#include "report/ReportRender.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using namespace olmu::report;

namespace {

// Checks how bands of cells become pages, and how those pages and their tables become files.
// Growth is tested with placeBand(), which settles one band alone in coordinates that start at the
// top of the band. Page flow is tested by giving bands to a Layout, whose finish() returns a
// Document with items placed on the sheet, 10 mm margins included, so that the body runs from 10
// to 287 mm. Items are then found by their text. The last tests hand documents to writeDocument()
// and read the files back.
const Item *findText(const Page &page, const QString &text)
{
    for (const Item &it : page.items)
        if (it.kind == Item::Kind::Text && it.text == text)
            return &it;
    return nullptr;
}

// Words of the form "mot0 mot1 ..." joined by spaces, so the text can wrap at each word and is the
// same on every run.
QString longText(int words)
{
    QStringList w;
    for (int i = 0; i < words; ++i)
        w << QStringLiteral("mot%1").arg(i);
    return w.join(QLatin1Char(' '));
}

// The 40 mm width also serves as a mark: bandsFlowOntoNewPages() counts the printed rows by
// looking for cells of that width.
Band row(const QString &text, double height = 7)
{
    Band b(height);
    b.cell(0, 0, 40, height, text).frame();
    return b;
}

// Counts page objects in the raw bytes. "/Type /Page" is also the start of "/Type /Pages", the
// node that groups them, so those are taken off: 3 matches less 1 node make 2 pages. Gives -1 if
// the file cannot be opened.
int pdfPageCount(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = f.readAll();
    return int(data.count("/Type /Page") - data.count("/Type /Pages"));
}

} // namespace

class TstReportLayout : public QObject
{
    Q_OBJECT
private slots:
    // Done before any layout, since line breaks and heights depend on the measures of the font.
    void initTestCase() { ensureReportFonts(); }

    void cellsSitAtTheirMillimetres()
    {
        Layout layout;
        Band b(20);
        b.cell(5, 3, 25, 5, QStringLiteral("Isolateur")).grey().bold().center().frame();
        b.cell(30, 3, 150, 5, QStringLiteral("valeur"));
        b.line(0, 19, 190, 19);
        layout.add(b);
        const Document doc = layout.finish(QStringLiteral("t"), QStringLiteral("t"));
        QCOMPARE(doc.pageCount(), 1);
        // The pointer leads into doc.pages, so the document must live as long as it is used.
        const Item *label = findText(doc.pages[0], QStringLiteral("Isolateur"));
        QVERIFY(label);
        QCOMPARE(label->rect, QRectF(15, 13, 25, 5)); // 10 mm margins
        QVERIFY(label->grey && label->frame && label->style.bold);
        QCOMPARE(label->style.family, QStringLiteral("Tahoma"));
        const Item *value = findText(doc.pages[0], QStringLiteral("valeur"));
        QCOMPARE(value->rect, QRectF(40, 13, 150, 5));
        // Items keep the order in which they were added to the band, so the line comes last.
        const Item &line = doc.pages[0].items.last();
        QCOMPARE(line.kind, Item::Kind::Line);
        QCOMPARE(line.rect.topLeft(), QPointF(10, 29));
        QCOMPARE(line.rect.bottomRight(), QPointF(200, 29));
    }

    void growingCellPushesWhatLiesBelow_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<bool>("grows");
        QTest::newRow("short text stays") << 2 << false;
        QTest::newRow("long text grows") << 200 << true;
    }
    void growingCellPushesWhatLiesBelow()
    {
        QFETCH(int, words);
        QFETCH(bool, grows);
        Band b(30);
        b.cell(0, 0, 180, 5, QStringLiteral("titre"));
        b.cell(0, 10, 180, 4, longText(words)).italic().justified().grow();
        b.cell(0, 20, 40, 5, QStringLiteral("dessous"));
        b.cell(100, 2, 40, 5, QStringLiteral("au-dessus"));
        // Items come out in the order of the cell() calls: 0 is the title, 1 the growing comment,
        // 2 the cell below it and 3 the one higher up.
        const PlacedBand placed = placeBand(b);
        const Item &comment = placed.items[1];
        const double growth = comment.rect.height() - 4;
        QCOMPARE(growth > 0, grows);
        if (grows) {
            // The new height must hold all the lines plus the padding above and below. The tiny
            // allowance absorbs floating-point rounding.
            QVERIFY(comment.lines.size() > 3);
            QVERIFY(comment.rect.height()
                    >= double(comment.lines.size()) * comment.lineHeight + 2 * CellPadding - 1e-6);
        }
        QCOMPARE(placed.items[0].rect.top(), 0.0);
        QCOMPARE(placed.items[3].rect.top(), 2.0); // above the comment: not pushed
        // What starts below the comment moves down by exactly what the comment gained, and the
        // band becomes taller by the same amount. Short text gives 0, so nothing moves.
        QCOMPARE(placed.items[2].rect.top(), 20.0 + growth);
        QCOMPARE(placed.height, 30.0 + growth);
    }

    void rowCellsKeepOneHeight()
    {
        Band b(7);
        // Makes all the cells follow the tallest one, including the first, which does not ask to
        // grow.
        b.stretchRow();
        b.cell(0, 0, 10, 7, QStringLiteral("12")).right().frame();
        b.cell(10, 0, 40, 7, longText(30)).frame().grow();
        b.cell(50, 0, 70, 7, QStringLiteral("court")).frame().grow();
        const PlacedBand placed = placeBand(b);
        QVERIFY(placed.height > 7);
        for (const Item &it : placed.items)
            QCOMPARE(it.rect.height(), placed.height);
    }

    void neighboursInARowGrowTogether()
    {
        Band b(20);
        b.cell(0, 5, 30, 5, longText(20)).center().frame().grow();
        b.cell(30, 5, 30, 5, QStringLiteral("Public")).center().frame().grow();
        b.cell(60, 4, 30, 5, QStringLiteral("autre rang")).frame();
        b.cell(0, 12, 90, 5, QStringLiteral("dessous"));
        const PlacedBand placed = placeBand(b);
        // Without stretchRow(), the growing cells that start at the same height still share the
        // tallest result. The third cell starts at 4 instead of 5 and does not grow, so it keeps
        // its 5 mm.
        QVERIFY(placed.items[0].rect.height() > 5);
        QCOMPARE(placed.items[1].rect.height(), placed.items[0].rect.height());
        QCOMPARE(placed.items[2].rect.height(), 5.0);
        QCOMPARE(placed.items[3].rect.top(), 12.0 + placed.items[0].rect.height() - 5);
    }

    void bandsFlowOntoNewPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        // body 277 mm, header 18, footer 10: 249 mm hold 35 rows of 7 mm
        QTest::newRow("one page full") << 35 << 1;
        // 35 rows take 245 of the 249 mm and a 36th would need 252. 71 rows are 35 + 35 + 1, hence
        // three pages. No row at all still gives one page, with its header and footer.
        QTest::newRow("one more row") << 36 << 2;
        QTest::newRow("three pages") << 71 << 3;
        QTest::newRow("no row") << 0 << 1;
    }
    void bandsFlowOntoNewPages()
    {
        QFETCH(int, rows);
        QFETCH(int, pages);
        Layout layout;
        Band header(18, Band::Kind::PageHeader);
        // The total is known only when the last row is placed, so the marks can be replaced only
        // at the end.
        header.cell(0, 0, 190, 11, QStringLiteral("Page [Page#]/[TotalPages#]")).frame();
        layout.setPageHeader(header);
        Band footer(10, Band::Kind::PageFooter);
        footer.cell(0, 0, 190, 10, QStringLiteral("pied"));
        layout.setPageFooter(footer);
        for (int i = 0; i < rows; ++i)
            layout.add(row(QString::number(i)));
        const Document doc = layout.finish(QStringLiteral("t"), QStringLiteral("t"));
        QCOMPARE(doc.pageCount(), pages);
        for (int p = 0; p < pages; ++p) {
            const QString expected = QStringLiteral("Page %1/%2").arg(p + 1).arg(pages);
            const Item *h = findText(doc.pages[p], expected);
            QVERIFY2(h, qPrintable(expected));
            // The replacement must reach the broken lines too, not only the full text of the item.
            QCOMPARE(h->lines.first().text, expected);
            const Item *f = findText(doc.pages[p], QStringLiteral("pied"));
            QVERIFY(f);
            // The footer sits at the bottom of the body, 10 + 277 mm, even on a page that is not
            // full.
            QCOMPARE(f->rect.bottom(), 287.0);
        }
        if (rows > 35) {
            // Rows are numbered from 0, so "35" is the 36th. It opens page two under the repeated
            // header: 10 mm of margin plus 18 of header.
            const Item *first = findText(doc.pages[1], QStringLiteral("35"));
            QVERIFY(first);
            QCOMPARE(first->rect.top(), 10.0 + 18.0);
        }
        // every row is printed once
        int printed = 0;
        for (const Page &page : doc.pages)
            for (const Item &it : page.items)
                printed += it.kind == Item::Kind::Text && it.rect.width() == 40;
        QCOMPARE(printed, rows);
    }

    void headerStaysWithTheBandAfterIt()
    {
        Layout layout;
        for (int i = 0; i < 39; ++i) // 273 of 277 mm
            layout.add(row(QString::number(i)));
        Band heading(6, Band::Kind::GroupHeader);
        heading.cell(0, 0, 100, 6, QStringLiteral("ÉTAPES CONCERNÉES :"));
        heading.keepWithNext();
        layout.add(heading);
        layout.add(row(QStringLiteral("étape")));
        const Document doc = layout.finish(QStringLiteral("t"), QStringLiteral("t"));
        QCOMPARE(doc.pageCount(), 2);
        QVERIFY(!findText(doc.pages[0], QStringLiteral("ÉTAPES CONCERNÉES :")));
        // The heading starts the new page at the margin, and the step follows directly under its 6
        // mm, at 16.
        QCOMPARE(findText(doc.pages[1], QStringLiteral("ÉTAPES CONCERNÉES :"))->rect.top(), 10.0);
        QCOMPARE(findText(doc.pages[1], QStringLiteral("étape"))->rect.top(), 16.0);
    }

    void bandTallerThanAPageIsCutBetweenLines()
    {
        Layout layout;
        Band b(20);
        b.cell(0, 0, 180, 10, QStringLiteral("début"));
        const QString text = longText(3000);
        b.cell(0, 10, 180, 5, text).grow();
        b.cell(0, 15, 180, 5, QStringLiteral("fin"));
        // Placed once on its own to learn how many lines the uncut text makes, as the figure to
        // compare the pages with.
        const PlacedBand placed = placeBand(b);
        const int totalLines = int(placed.items[1].lines.size());
        layout.add(b);
        const Document doc = layout.finish(QStringLiteral("t"), QStringLiteral("t"));
        QVERIFY(doc.pageCount() >= 2);
        int lines = 0;
        for (const Page &page : doc.pages)
            for (const Item &it : page.items) {
                QVERIFY(it.rect.bottom() <= 287.0 + 1e-6);
                // Each piece of the cut cell keeps the whole text, and only its lines are shared
                // out. Adding up the lines of the pieces shows that none is lost or printed twice.
                if (it.text == text)
                    lines += int(it.lines.size());
            }
        QCOMPARE(lines, totalLines);
        // The cell below the long one comes after its last piece, so it ends on the last page.
        QVERIFY(findText(doc.pages.last(), QStringLiteral("fin")));
    }

    void overlayOnEveryPageTakesNoRoom()
    {
        Layout layout;
        Band overlay(268, Band::Kind::Overlay);
        overlay.cell(180, 0, 10, 268, QStringLiteral("mention\nsur deux lignes")).rotate90().center();
        layout.setOverlay(overlay);
        // 60 rows of 7 mm at 39 to a page fill one page and part of a second. A 268 mm overlay
        // that took room would need far more pages.
        for (int i = 0; i < 60; ++i)
            layout.add(row(QString::number(i)));
        const Document doc = layout.finish(QStringLiteral("t"), QStringLiteral("t"));
        QCOMPARE(doc.pageCount(), 2);
        for (const Page &page : doc.pages) {
            const Item *m = findText(page, QStringLiteral("mention\nsur deux lignes"));
            QVERIFY(m);
            QCOMPARE(m->rotation, 90);
            // The line break in the text is kept even though the cell is rotated, and the
            // rectangle stays as given, not turned.
            QCOMPARE(m->lines.size(), 2);
            QCOMPARE(m->rect, QRectF(190, 10, 10, 268));
        }
        QCOMPARE(findText(doc.pages[0], QStringLiteral("0"))->rect.top(), 10.0);
    }

    void writesEveryFormat()
    {
        QTemporaryDir dir;
        Layout layout;
        // 39 rows fit on the first page and 11 go to the second: enough to need two image files
        // below.
        for (int i = 0; i < 50; ++i)
            layout.add(row(QStringLiteral("ligne %1").arg(i)));
        Table table;
        table.header = {QStringLiteral("N°"), QStringLiteral("Étape")};
        table.rows = {{qint64(1), QStringLiteral("Préparation")}};
        const Document doc = layout.finish(QStringLiteral("Essai"), QStringLiteral("essai"), {table});
        QCOMPARE(doc.pageCount(), 2);

        QString error;
        const QString pdf = dir.filePath(QStringLiteral("essai.pdf"));
        QVERIFY(writeDocument(doc, pdf, nullptr, &error));
        QCOMPARE(pdfPageCount(pdf), 2);

        QStringList written;
        QVERIFY(writeDocument(doc, dir.filePath(QStringLiteral("essai.png")), &written, &error));
        // One file for each page, with the page number placed before the extension.
        QCOMPARE(written, QStringList({dir.filePath(QStringLiteral("essai-1.png")),
                                       dir.filePath(QStringLiteral("essai-2.png"))}));
        const QImage page1(written.first());
        // 210 mm / 25.4 * 150 = 1240 and 297 mm / 25.4 * 150 = 1754 pixels.
        QCOMPARE(page1.size(), QSize(1240, 1754)); // A4 at 150 dpi
        // The middle of the sheet, about 105 mm across, lies to the right of the row cells, which
        // end at 50 mm. It must be painted white, not left transparent.
        QVERIFY(page1.pixelColor(620, 877) == Qt::white);

        // A document of one page keeps the name asked for.
        Layout seule;
        seule.add(row(QStringLiteral("une ligne")));
        const Document unePage = seule.finish(QStringLiteral("Essai"), QStringLiteral("seule"));
        QCOMPARE(unePage.pageCount(), 1);
        // Emptied so that the comparison concerns only the files of the next call.
        written.clear();
        QVERIFY(writeDocument(unePage, dir.filePath(QStringLiteral("seule.png")), &written, &error));
        QCOMPARE(written, QStringList {dir.filePath(QStringLiteral("seule.png"))});
        QVERIFY(!QImage(dir.filePath(QStringLiteral("seule.png"))).isNull());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("seule-1.png"))));

        written.clear();
        QVERIFY(writeDocument(doc, dir.filePath(QStringLiteral("essai.tif")), &written, &error));
        QVERIFY(QImage(written.last()).width() == 1240);
        QVERIFY(writeDocument(doc, dir.filePath(QStringLiteral("essai.jpg")), nullptr, &error));

        const QString xlsx = dir.filePath(QStringLiteral("essai.xlsx"));
        QVERIFY2(writeDocument(doc, xlsx, nullptr, &error), qPrintable(error));
        QFile x(xlsx);
        QVERIFY(x.open(QIODevice::ReadOnly));
        // A workbook in this format is a zip archive, and those begin with the letters PK.
        QCOMPARE(x.read(2), QByteArray("PK"));
    }

    // The tables of a document in a workbook: one after the other, a title
    // line in bold, a bordered heading row, plain cells typed as numbers and
    // dates, a blank row between tables. Written by the one workbook writer
    // that the register's exports use too.
    void tablesInAWorkbook()
    {
        QTemporaryDir dir;
        Document doc;
        doc.title = QStringLiteral("Liste : essai [1/2]"); // a sheet name cannot hold ":[]/"
        doc.tables.append({QStringLiteral("Première"),
                           {QStringLiteral("Nom"), QStringLiteral("Montant"),
                            QStringLiteral("Date")},
                           {{QStringLiteral("Automate"), 1234.5, QDate(2026, 3, 2)},
                            {QString(), qint64(7), QVariant()}}});
        // An empty title writes no title line, so this table starts directly with its heading row.
        doc.tables.append({QString(), {QStringLiteral("N°")}, {{qint64(3)}}});
        const QString file = dir.filePath(QStringLiteral("t.xlsx"));
        QString error;
        QVERIFY2(writeDocument(doc, file, nullptr, &error), qPrintable(error));

        QProcess p;
        // Reads the workbook with a separate program, so the writer is not checked by its own
        // code.
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(OLMU_XLSX_READER), file});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        const QJsonArray rows = o.value(QStringLiteral("rows")).toArray();
        // Gives a cell as kind, value, bold and border. The row is an index among the rows
        // written, so after the blank row 5, index 4 is sheet row 6.
        auto cell = [&rows](int r, int c) {
            return rows.at(r).toArray().at(c).toArray().toVariantList();
        };
        // Sheet rows 1 to 4, a blank row 5 (not written), then rows 6 and 7.
        QCOMPARE(o.value(QStringLiteral("numbers")).toArray().toVariantList(),
                 (QVariantList {1.0, 2.0, 3.0, 4.0, 6.0, 7.0}));
        QCOMPARE(cell(0, 0), (QVariantList {"s", "Première", true, false}));
        QCOMPARE(cell(1, 1), (QVariantList {"s", "Montant", true, true}));
        QCOMPARE(cell(2, 0), (QVariantList {"s", "Automate", false, false}));
        QCOMPARE(cell(2, 1), (QVariantList {"n", 1234.5, false, false}));
        QCOMPARE(cell(2, 2), (QVariantList {"d", "02/03/2026", false, false}));
        QCOMPARE(cell(3, 1), (QVariantList {"n", 7.0, false, false}));
        QCOMPARE(rows.at(3).toArray().size(), 2); // nothing written for the missing date
        QCOMPARE(cell(4, 0), (QVariantList {"s", "N°", true, true}));
        QCOMPARE(cell(5, 0), (QVariantList {"n", 3.0, false, false}));
        QCOMPARE(o.value(QStringLiteral("frozen")).toString(), QString());
        // No half-written file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList {QStringLiteral("t.xlsx")});
    }

    void refusesUnknownExtensionAndUnwritableFile()
    {
        QTemporaryDir dir;
        Layout layout;
        layout.add(row(QStringLiteral("x")));
        const Document doc = layout.finish(QStringLiteral("t"), QStringLiteral("t"));
        QString error;
        QVERIFY(!writeDocument(doc, dir.filePath(QStringLiteral("x.doc")), nullptr, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Extension de fichier inconnue")), qPrintable(error));
        // The folder "absent" does not exist, and writing must fail with a message instead of
        // creating it.
        const QString missing = dir.filePath(QStringLiteral("absent/x.pdf"));
        QVERIFY(!writeDocument(doc, missing, nullptr, &error));
        QVERIFY2(error.startsWith(QStringLiteral("Impossible d'écrire le fichier")), qPrintable(error));
        QVERIFY(!QFile::exists(missing));
    }
};

QTEST_MAIN(TstReportLayout)
#include "tst_report_layout.moc"
