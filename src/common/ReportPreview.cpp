/*
 * Shows a report one page at a time in a modal window, from which it can also be printed, exported
 * and searched. The window keeps the current page, the zoom mode, the zoom factor and the
 * highlighted text; the commands change these and end in refresh(), which hands them to the page
 * view and brings the toolbar into line. In the two fitting modes applyZoom() first derives the
 * factor from the viewport, again at each resize. Size and zoom are read from the settings on
 * opening and written back in done(). Printing and exporting pass the document to the report
 * functions after a dialog.
 */
#include "common/ReportPreview.h"

#include "common/HostTab.h"
#include "common/Prompts.h"
#include "report/ReportRender.h"
#include "report/ReportSettings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace olmu {

namespace {

constexpr double ScreenMargin = 12; // pixels around the paper
// Must stay in ascending order: zoomIn() takes the first larger step and zoomOut() the first
// smaller one from the end.
const QList<int> ZoomSteps = {25, 50, 75, 100, 125, 150, 200, 300, 400};

QString sectionApercu()
{
    return QStringLiteral("Aperçu");
}

// The scale of 100 %: at 96 dots per inch, 96 / 25.4 is about 3.78 pixels per millimetre, so an A4
// width of 210 mm takes about 794 pixels.
double screenDotsPerMm(const QWidget *w)
{
    return w->logicalDpiX() / 25.4;
}

} // namespace

// ---- page view -------------------------------------------------------------------

ReportPageView::ReportPageView(const report::Document &doc, QWidget *parent)
    : QWidget(parent), m_doc(doc)
{
    // Qt then no longer erases the background, so paintEvent() has to cover the whole widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ReportPageView::setPage(int page, double dotsPerMm, const QString &highlight)
{
    m_page = page;
    m_dotsPerMm = dotsPerMm;
    m_highlight = highlight;
    // The scroll area does not resize this widget, so it takes its new size here and the scroll
    // bars follow. update() is still needed, as another page of the same size causes no resize.
    resize(sizeHint());
    update();
}

QSize ReportPageView::sizeHint() const
{
    // Paper millimetres times pixels per millimetre, plus a margin on both sides, rounded up so
    // that no edge is cut: A4 at 3.78 gives 793.7 + 24, hence 818 pixels wide.
    const QSizeF paper = m_doc.setup.paper * m_dotsPerMm;
    return QSize(int(std::ceil(paper.width() + 2 * ScreenMargin)),
                 int(std::ceil(paper.height() + 2 * ScreenMargin)));
}

void ReportPageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    const QSizeF paper = m_doc.setup.paper * m_dotsPerMm;
    const QRectF sheet(ScreenMargin, ScreenMargin, paper.width(), paper.height());
    // A shadow, drawn before the sheet that covers most of it; its offset of 3 pixels fits within
    // the margin.
    p.fillRect(sheet.translated(3, 3), QColor(0x40, 0x40, 0x40));
    p.fillRect(sheet, Qt::white);
    // Puts the origin at the corner of the paper, from which the page is painted.
    p.translate(sheet.topLeft());
    report::paintPage(p, m_doc, m_page, m_dotsPerMm, m_highlight);
}

// ---- window ----------------------------------------------------------------------

ReportPreview::ReportPreview(report::Document doc, QWidget *parent)
    : QDialog(parent), m_doc(std::move(doc))
{
    setWindowTitle(QStringLiteral("Aperçu - ") + m_doc.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Comes before the settings are applied, because applyZoom() needs the scroll area, the page
    // view and the toolbar.
    buildUi();

    report::SettingsStore &s = report::settingsStore();
    const int w = s.value(sectionApercu(), QStringLiteral("Largeur")).toInt();
    const int h = s.value(sectionApercu(), QStringLiteral("Hauteur")).toInt();
    // A missing or unreadable setting converts to 0 and so falls back to 900 x 760, as does a size
    // too small to be useful. Both dimensions must pass.
    resizeWithinScreen(this, w >= 400 && h >= 300 ? QSize(w, h) : QSize(900, 760));
    const QString zoom = s.value(sectionApercu(), QStringLiteral("Zoom"));
    if (zoom == QLatin1String("page"))
        m_mode = ZoomMode::WholePage;
    else if (zoom.isEmpty() || zoom == QLatin1String("largeur"))
        m_mode = ZoomMode::PageWidth;
    else {
        bool ok = false;
        const int percent = zoom.toInt(&ok);
        // The same bounds as setZoom(), 0.1 to 8.0. Any other value leaves the mode and the factor
        // as the class initialises them.
        if (ok && percent >= 10 && percent <= 800) {
            m_mode = ZoomMode::Percent;
            m_zoom = percent / 100.0;
        }
    }
    // A first estimate for the fitting modes: when the layout later resizes the viewport,
    // eventFilter() computes it again.
    applyZoom();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::preview(report::Document doc, QWidget *parent)
{
    ReportPreview dlg(std::move(doc), parent);
    // Blocks until the window is closed, so the dialog can live on the stack.
    dlg.exec();
}

void ReportPreview::buildUi()
{
    auto *bar = new QToolBar(this);
    bar->setIconSize(QSize(18, 18));
    const QStyle *st = style();
    // Each button keeps its own look: text and icon for the main commands,
    // icon only for the page arrows.
    auto action = [&](const QString &text, const QString &tip, const QIcon &icon,
                      const QKeySequence &key, Qt::ToolButtonStyle look, auto slot) {
        auto *a = new QAction(icon, text, this);
        a->setToolTip(tip);
        a->setStatusTip(tip);
        if (!key.isEmpty())
            a->setShortcut(key);
        // `slot` is a member function for some commands and a lambda for others, hence its `auto`
        // type.
        connect(a, &QAction::triggered, this, slot);
        auto *b = new QToolButton(bar);
        // The button follows its action from here on, so refresh() has to enable or disable only
        // the action.
        b->setDefaultAction(a);
        b->setToolButtonStyle(look);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return a;
    };
    const auto both = Qt::ToolButtonTextBesideIcon;
    const auto iconOnly = Qt::ToolButtonIconOnly;
    const auto textOnly = Qt::ToolButtonTextOnly;
    actImprimer = action(QStringLiteral("Imprimer"), QStringLiteral("Imprime le document"),
                         st->standardIcon(QStyle::SP_FileIcon), QKeySequence::Print, both,
                         &ReportPreview::printDocument);
    actMiseEnPage = action(QStringLiteral("Mise en page"), QStringLiteral("Mise en page"),
                           st->standardIcon(QStyle::SP_FileDialogDetailedView), QKeySequence(),
                           iconOnly, &ReportPreview::pageSetup);

    auto *export_ = new QToolButton(bar);
    export_->setText(QStringLiteral("Exporter"));
    export_->setToolTip(QStringLiteral("Enregistre le document dans un fichier"));
    export_->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    export_->setToolButtonStyle(both);
    export_->setAutoRaise(true);
    // The button has no command of its own: a click opens the menu of formats.
    export_->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(export_);
    actPdf = menu->addAction(QStringLiteral("Fichier PDF..."), this, &ReportPreview::exportPdf);
    actImage = menu->addAction(QStringLiteral("Images (PNG, JPEG, TIFF)..."), this,
                               &ReportPreview::exportImages);
    actExcel = menu->addAction(QStringLiteral("Classeur Excel..."), this, &ReportPreview::exportExcel);
    export_->setMenu(menu);
    bar->addWidget(export_);
    bar->addSeparator();

    actPremiere = action(QStringLiteral("Première page"), QStringLiteral("Première page"),
                         st->standardIcon(QStyle::SP_MediaSkipBackward),
                         QKeySequence(Qt::CTRL | Qt::Key_Home), iconOnly, [this] { goToPage(0); });
    actPrecedente = action(QStringLiteral("Page précédente"), QStringLiteral("Page précédente"),
                           st->standardIcon(QStyle::SP_MediaSeekBackward),
                           QKeySequence(Qt::Key_PageUp), iconOnly, [this] { goToPage(m_page - 1); });
    labPage = new QLabel(bar);
    labPage->setObjectName(QStringLiteral("labPage"));
    // Reserves room for four-digit numbers, so that the arrows do not shift under the mouse while
    // paging.
    labPage->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Page 0000 / 0000")) + 12);
    labPage->setAlignment(Qt::AlignCenter);
    bar->addWidget(labPage);
    actSuivante = action(QStringLiteral("Page suivante"), QStringLiteral("Page suivante"),
                         st->standardIcon(QStyle::SP_MediaSeekForward),
                         QKeySequence(Qt::Key_PageDown), iconOnly, [this] { goToPage(m_page + 1); });
    actDerniere = action(QStringLiteral("Dernière page"), QStringLiteral("Dernière page"),
                         st->standardIcon(QStyle::SP_MediaSkipForward),
                         QKeySequence(Qt::CTRL | Qt::Key_End), iconOnly,
                         [this] { goToPage(m_doc.pageCount() - 1); });
    bar->addSeparator();
    actZoomArriere = action(QStringLiteral("\u2212"), QStringLiteral("Zoom arrière"), QIcon(),
                            QKeySequence::ZoomOut, textOnly, &ReportPreview::zoomOut);
    cbbZoom = new QComboBox(bar);
    cbbZoom->setObjectName(QStringLiteral("cbbZoom"));
    for (int z : ZoomSteps)
        cbbZoom->addItem(QStringLiteral("%1 %").arg(z), z);
    // The negative values mark the fitting modes; they cannot be mistaken for a percentage.
    // refresh() looks up the same values.
    cbbZoom->addItem(QStringLiteral("Largeur de page"), -1);
    cbbZoom->addItem(QStringLiteral("Page entière"), -2);
    cbbZoom->setToolTip(QStringLiteral("Zoom"));
    // activated() is sent for a choice by the user, not for setCurrentIndex(), so refresh() can
    // set the entry without coming back here.
    connect(cbbZoom, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const int v = cbbZoom->itemData(index).toInt();
        if (v == -1)
            setZoomMode(ZoomMode::PageWidth);
        else if (v == -2)
            setZoomMode(ZoomMode::WholePage);
        else
            setZoom(v / 100.0);
    });
    bar->addWidget(cbbZoom);
    actZoomAvant = action(QStringLiteral("+"), QStringLiteral("Zoom avant"), QIcon(),
                          QKeySequence::ZoomIn, textOnly, &ReportPreview::zoomIn);
    actLargeur = action(QStringLiteral("Largeur"), QStringLiteral("Largeur de page"), QIcon(),
                        QKeySequence(), textOnly, [this] { setZoomMode(ZoomMode::PageWidth); });
    actPageEntiere = action(QStringLiteral("Page entière"), QStringLiteral("Page entière"), QIcon(),
                            QKeySequence(), textOnly, [this] { setZoomMode(ZoomMode::WholePage); });
    // Takes up the free width and thereby pushes the close button to the right end.
    auto *spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    // Goes through reject(), and so through done(), which saves the size and the zoom.
    actFermer = action(QStringLiteral("Fermer"), QStringLiteral("Ferme l'aperçu"),
                       st->standardIcon(QStyle::SP_DialogCloseButton), QKeySequence(), both,
                       [this] { reject(); });
    // Each action is named after its member.
    const std::pair<QAction *, const char *> named[] = {
        {actPremiere, "actPremiere"},
        {actPrecedente, "actPrecedente"},
        {actSuivante, "actSuivante"},
        {actDerniere, "actDerniere"},
        {actZoomAvant, "actZoomAvant"},
        {actZoomArriere, "actZoomArriere"},
        {actLargeur, "actLargeur"},
        {actPageEntiere, "actPageEntiere"},
        {actImprimer, "actImprimer"},
        {actMiseEnPage, "actMiseEnPage"},
        {actPdf, "actPdf"},
        {actImage, "actImage"},
        {actExcel, "actExcel"},
        {actFermer, "actFermer"},
    };
    for (const auto &[a, name] : named)
        a->setObjectName(QLatin1String(name));

    m_scroll = new QScrollArea(this);
    m_scroll->setAccessibleName(QStringLiteral("Pages de l'aperçu"));
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view = new ReportPageView(m_doc);
    // The scroll area takes ownership of the view, which was created without a parent.
    m_scroll->setWidget(m_view);
    // The view keeps the size setPage() gives it; stretched to the viewport, a large page could
    // not be scrolled.
    m_scroll->setWidgetResizable(false);
    // The viewport is watched rather than the window, since its size also changes when a scroll
    // bar appears or goes.
    m_scroll->viewport()->installEventFilter(this);

    // Find bar, at the foot as in office programs.
    auto *findBar = new QWidget(this);
    auto *fl = new QHBoxLayout(findBar);
    fl->setContentsMargins(6, 3, 6, 3);
    auto *findLabel = new QLabel(QStringLiteral("Rechercher :"), findBar);
    edtRecherche = new QLineEdit(findBar);
    edtRecherche->setObjectName(QStringLiteral("edtRecherche"));
    edtRecherche->setClearButtonEnabled(true);
    edtRecherche->setMaximumWidth(260);
    findLabel->setBuddy(edtRecherche);
    auto *next = new QToolButton(findBar);
    next->setText(QStringLiteral("Suivant"));
    next->setToolTip(QStringLiteral("Cherche le texte dans les pages suivantes"));
    auto findNext = [this] {
        const QString text = edtRecherche->text();
        // An empty field is ignored, without a message.
        if (!text.isEmpty() && !find(text))
            prompts().information(this, QStringLiteral("Texte introuvable : « %1 »").arg(text));
    };
    connect(edtRecherche, &QLineEdit::returnPressed, this, findNext);
    connect(next, &QToolButton::clicked, this, findNext);
    fl->addWidget(findLabel);
    fl->addWidget(edtRecherche);
    fl->addWidget(next);
    fl->addStretch();
    auto *findKey = new QAction(this);
    findKey->setShortcut(QKeySequence::Find);
    connect(findKey, &QAction::triggered, this, [this] {
        edtRecherche->setFocus();
        edtRecherche->selectAll();
    });
    // This action has no button, so it must be added to the window for its shortcut to work.
    addAction(findKey);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(findBar);
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // A fixed percentage does not depend on the room available. The event is passed on in any
    // case.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize
        && m_mode != ZoomMode::Percent)
        applyZoom();
    return QDialog::eventFilter(watched, event);
}

QString ReportPreview::pageText() const
{
    return QStringLiteral("Page %1 / %2").arg(m_page + 1).arg(m_doc.pageCount());
}

void ReportPreview::refresh()
{
    const double dpmm = screenDotsPerMm(this) * m_zoom;
    m_view->setPage(m_page, dpmm, m_highlight);
    labPage->setText(pageText());
    // Pages count from 0 here and from 1 in the label. The arrows are disabled at the ends, which
    // also disables their shortcuts.
    actPremiere->setEnabled(m_page > 0);
    actPrecedente->setEnabled(m_page > 0);
    actSuivante->setEnabled(m_page + 1 < m_doc.pageCount());
    actDerniere->setEnabled(m_page + 1 < m_doc.pageCount());
    int index = -1;
    if (m_mode == ZoomMode::PageWidth)
        index = cbbZoom->findData(-1);
    else if (m_mode == ZoomMode::WholePage)
        index = cbbZoom->findData(-2);
    else
        index = cbbZoom->findData(int(std::lround(m_zoom * 100)));
    if (index >= 0) {
        cbbZoom->setCurrentIndex(index);
    } else {
        cbbZoom->setEditable(false);
        // The placeholder shows only while no entry is selected; it displays a percentage that is
        // not in the list.
        cbbZoom->setCurrentIndex(-1);
        cbbZoom->setPlaceholderText(QStringLiteral("%1 %").arg(std::lround(m_zoom * 100)));
    }
}

void ReportPreview::applyZoom()
{
    const QSize area = m_scroll->viewport()->size();
    const QSizeF paper = m_doc.setup.paper * screenDotsPerMm(this);
    // The factor is the room left divided by the paper's size at 100 %. The margins on both sides
    // are taken off, and 4 pixels more so that the page fits without a scroll bar. A viewport 878
    // pixels wide and A4 at 96 dots per inch give 850 / 793.7, about 1.07.
    const double byWidth = (area.width() - 2 * ScreenMargin - 4) / paper.width();
    const double byHeight = (area.height() - 2 * ScreenMargin - 4) / paper.height();
    // A very small viewport could give zero or a negative factor, hence the floor of 0.1. In
    // percent mode the factor is left alone.
    if (m_mode == ZoomMode::PageWidth)
        m_zoom = std::max(0.1, byWidth);
    else if (m_mode == ZoomMode::WholePage)
        m_zoom = std::max(0.1, std::min(byWidth, byHeight));
    refresh();
}

void ReportPreview::goToPage(int page)
{
    // Callers may pass a page out of range: on the last of 5 pages, "next" asks for 5 and gets 4.
    // The inner max keeps the upper bound from falling to -1 for an empty document, which
    // std::clamp does not allow.
    m_page = std::clamp(page, 0, std::max(0, m_doc.pageCount() - 1));
    refresh();
    // A new page is read from its top, wherever the previous one was scrolled to.
    m_scroll->verticalScrollBar()->setValue(0);
}

void ReportPreview::setZoom(double zoom)
{
    // Leaves the fitting modes, so that a later resize no longer changes the zoom.
    m_mode = ZoomMode::Percent;
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    refresh();
}

void ReportPreview::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    applyZoom();
}

void ReportPreview::zoomIn()
{
    // Compared in whole percent, so that a floating-point remainder cannot select the current step
    // again. From 107 % the next step is 125; from 400 % or above nothing happens.
    const int current = int(std::lround(m_zoom * 100));
    for (int z : ZoomSteps)
        if (z > current) {
            setZoom(z / 100.0);
            return;
        }
}

void ReportPreview::zoomOut()
{
    const int current = int(std::lround(m_zoom * 100));
    // Searched from the largest step down: 107 % goes to 100, and nothing happens at 25 % or
    // below.
    for (auto it = ZoomSteps.crbegin(); it != ZoomSteps.crend(); ++it)
        if (*it < current) {
            setZoom(*it / 100.0);
            return;
        }
}

bool ReportPreview::find(const QString &text)
{
    const QList<int> pages = report::pagesContaining(m_doc, text);
    if (pages.isEmpty()) {
        // With the highlight gone, the next search counts as a new one.
        m_highlight.clear();
        refresh();
        return false;
    }
    // Used when the loop finds no page further on, so the search wraps round to the start.
    int target = pages.first();
    // Repeating the same text moves on, whereas a new text may stay on the current page. With hits
    // on pages 1, 4 and 7 while 4 is shown, a new text stays on 4, a repeat goes to 7, and another
    // repeat returns to 1.
    const bool again = text.compare(m_highlight, Qt::CaseInsensitive) == 0;
    for (int p : pages)
        if (again ? p > m_page : p >= m_page) {
            target = p;
            break;
        }
    // Set before goToPage(), whose refresh() hands it to the view.
    m_highlight = text;
    goToPage(target);
    return true;
}

void ReportPreview::done(int result)
{
    // Accepting and rejecting both end here, so this is the one place that saves.
    report::SettingsStore &s = report::settingsStore();
    s.setValue(sectionApercu(), QStringLiteral("Largeur"), QString::number(width()));
    s.setValue(sectionApercu(), QStringLiteral("Hauteur"), QString::number(height()));
    QString zoom = QString::number(std::lround(m_zoom * 100));
    // A fitting mode is stored as a word rather than as its momentary percentage, so that it is
    // fitted afresh next time. The constructor reads the same words.
    if (m_mode == ZoomMode::PageWidth)
        zoom = QStringLiteral("largeur");
    else if (m_mode == ZoomMode::WholePage)
        zoom = QStringLiteral("page");
    s.setValue(sectionApercu(), QStringLiteral("Zoom"), zoom);
    QDialog::done(result);
}

void ReportPreview::preparePrinter()
{
    // The page the preview shows (A4 in the French locale, in the document's
    // orientation) until the user chooses another in the page set-up; the
    // document is drawn whole on it.
    if (m_printer)
        return;
    // Created once and kept, so that a choice made in the page set-up still holds when printing.
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Coordinates start at the edge of the paper, not at the printable area.
    m_printer->setFullPage(true);
    m_printer->setPageLayout(report::printerLayout(m_doc.setup.paper));
}

void ReportPreview::printDocument()
{
    preparePrinter();
    m_printer->setDocName(m_doc.title);
    // Clears the range left by an earlier print, as the printer object is reused.
    m_printer->setFromTo(0, 0);
    if (!prompts().print(this, m_printer.get()))
        return;
    int from = 0, to = m_doc.pageCount() - 1;
    // The printer counts pages from 1: a range of 2 to 4 becomes 1 to 3. An end before the start
    // prints the first page of the range alone.
    if (m_printer->printRange() == QPrinter::PageRange && m_printer->fromPage() > 0) {
        from = m_printer->fromPage() - 1;
        to = std::max(from, m_printer->toPage() - 1);
    } else if (m_printer->printRange() == QPrinter::CurrentPage) {
        from = to = m_page;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = report::paintDocument(m_doc, m_printer.get(), from, to);
    // Restored before the message box, which would otherwise show the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!ok)
        prompts().information(this, QStringLiteral("L'impression n'a pas pu être faite."));
}

void ReportPreview::pageSetup()
{
    preparePrinter();
    // The answer is not needed: the choices are kept in m_printer, which printDocument() uses.
    prompts().pageSetup(this, m_printer.get());
}

void ReportPreview::exportTo(const QString &title, const QString &extension, const QString &filter)
{
    const QString file = choisitFichierSortie(this, title, m_doc.fileName + extension, filter, extension);
    if (file.isEmpty())
        return;
    QString error;
    QStringList written;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The format is not passed on: the name chosen by the user is all that writeDocument()
    // receives, along with the lists it fills.
    const bool ok = report::writeDocument(m_doc, file, &written, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        prompts().information(this, error);
        return;
    }
    // Several files mean that their names differ from the one chosen, so the user is told the
    // first and the last.
    if (written.size() > 1)
        prompts().information(
            this, QStringLiteral("Une image par page a été écrite : %1 fichiers, de « %2 » à « %3 ».")
                      .arg(written.size())
                      .arg(QFileInfo(written.first()).fileName(), QFileInfo(written.last()).fileName()));
    // Decided from the final name, not from the menu entry used.
    if (report::formatOf(file) == report::Format::Pdf)
        prompts().openDocument(file);
}

void ReportPreview::exportPdf()
{
    exportTo(QStringLiteral("Exporter en PDF"), QStringLiteral(".pdf"),
             QStringLiteral("Fichier PDF (*.pdf)"));
}

void ReportPreview::exportImages()
{
    // ".png" completes a name without a suffix; a name typed as "plan.jpg" keeps its own.
    exportTo(QStringLiteral("Exporter en images"), QStringLiteral(".png"),
             QStringLiteral("Image PNG (*.png);;Image JPEG (*.jpg *.jpeg);;Image TIFF (*.tif *.tiff)"));
}

void ReportPreview::exportExcel()
{
    exportTo(QStringLiteral("Exporter vers Excel"), QStringLiteral(".xlsx"),
             QStringLiteral("Classeur Excel (*.xlsx)"));
}

} // namespace olmu
