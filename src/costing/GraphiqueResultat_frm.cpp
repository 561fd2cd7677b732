/*
 * Builds a dialog with one tab per Camembert, each holding a live QChart in a view, and feeds the
 * shown tab's chart to preview, editor or export. Tab order is the order of camembertsResultats,
 * so a page number stands for both. Every output route goes through dessine, which renders the
 * on-screen chart itself, so changes made to that chart also appear in what is printed or exported
 * afterwards. PDF export and printing share documentGraphique; the other formats paint straight to
 * their own device.
 */
#include "costing/GraphiqueResultat_frm.h"

#include "common/ChartEditor.h"
#include "common/HostTab.h"
#include "common/Prompts.h"
#include "common/ReportPreview.h"
#include "costing/GraphiquesResultat.h"
#include "report/ReportRender.h"
#include "storage/FichierSortie.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLegend>
#include <QPainter>
#include <QPicture>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace olmu {

namespace {

// Size at which a chart is drawn for printing and export, in pixels.
const QSize ExportSize(1000, 700);

// Draws a chart laid out at `size`, whatever the window's size, then puts
// it back as it was.
void dessine(QChart *chart, QPainter &p, const QSize &size)
{
    // The chart is the one shown in its tab, so its size is kept here and given back after the
    // painting.
    const QSizeF before = chart->size();
    chart->resize(size);
    QCoreApplication::sendPostedEvents(); // the chart lays itself out at that size
    // The source rectangle starts at the chart's position in the scene and has the target's size,
    // so the painting is neither scaled nor shifted: the chart's top left corner lands on (0, 0).
    chart->scene()->render(&p, QRectF(QPointF(0, 0), QSizeF(size)),
                           QRectF(chart->pos(), QSizeF(size)));
    // Sending the posted events again applies the old layout at once, so the window is not left
    // with the export layout.
    chart->resize(before);
    QCoreApplication::sendPostedEvents();
}

} // namespace

TfrmGraphiqueResultat::TfrmGraphiqueResultat(const ResultatsCout &resultats, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Graphiques"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setMinimumSize(680, 580);
    resizeWithinScreen(this, QSize(940, 660));

    pgcGraphiques = new QTabWidget(this);
    pgcGraphiques->setObjectName(QStringLiteral("pgcGraphiques"));
    for (const Camembert &c : camembertsResultats(resultats)) {
        auto *series = new QPieSeries;
        // The pie takes 55 % of the largest size that fits the plot area, which leaves space
        // around it.
        series->setPieSize(0.55);
        for (const PartCamembert &p : c.parts) {
            QPieSlice *slice = addPieSlice(series, p.nom, p.valeur);
            // The slice just added is already counted, so the first one gets colour 0. The modulo
            // starts the palette again when there are more slices than colours: with ten colours,
            // slice 11 gives (11 - 1) % 10 = 0.
            slice->setColor(sliceColours().at((series->count() - 1) % sliceColours().size()));
        }
        // Done after the loop, when the series holds its full set of slices.
        relabelPie(series);
        // Ownership passes up the chain: the chart takes the series, the view takes the chart and
        // the tab widget takes the view, so closing the dialog frees them all.
        auto *chart = new QChart;
        chart->addSeries(series);
        chart->setTitle(c.titre);
        QFont f = chart->titleFont();
        f.setBold(true);
        f.setPointSizeF(12);
        chart->setTitleFont(f);
        // The legend starts hidden; its alignment is set all the same, so it stands on the right
        // if it is made visible later.
        chart->legend()->setVisible(false);
        chart->legend()->setAlignment(Qt::AlignRight);
        setChartGradient(chart);
        auto *view = new QChartView(chart);
        view->setRenderHint(QPainter::Antialiasing);
        pgcGraphiques->addTab(view, c.onglet);
    }
    pgcGraphiques->setCurrentIndex(0);

    // Push buttons in a QDialog are auto-default, so Enter would press the focused one. Turning
    // that off leaves Enter to btnFermer, the default button. The hint serves both as tooltip and
    // as the status tip that event() displays.
    auto bouton = [this](const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, this);
        b->setAutoDefault(false);
        if (!hint.isEmpty()) {
            b->setToolTip(hint);
            b->setStatusTip(hint);
        }
        return b;
    };
    btnImprimer = bouton(QStringLiteral("Imprimer"), QStringLiteral("Imprime les résultats"));
    btnImprimer->setObjectName(QStringLiteral("btnImprimer"));
    btnModifierGraphique = bouton(QStringLiteral("Modifier"), QStringLiteral("Modifie le graphique sélectionné"));
    btnModifierGraphique->setObjectName(QStringLiteral("btnModifierGraphique"));
    btnExporter = bouton(QStringLiteral("Exporter"), QStringLiteral("Exporte le graphique sélectionné"));
    btnExporter->setObjectName(QStringLiteral("btnExporter"));
    btnFermer = bouton(QStringLiteral("Fermer"),
                       QStringLiteral("Sauvegarde les modifications et ferme la fenêtre"));
    btnFermer->setObjectName(QStringLiteral("btnFermer"));
    btnFermer->setDefault(true);
    connect(btnImprimer, &QPushButton::clicked, this, &TfrmGraphiqueResultat::btnImprimerClick);
    connect(btnModifierGraphique, &QPushButton::clicked, this,
            &TfrmGraphiqueResultat::btnModifierGraphiqueClick);
    connect(btnExporter, &QPushButton::clicked, this, &TfrmGraphiqueResultat::btnExporterClick);
    connect(btnFermer, &QPushButton::clicked, this, &TfrmGraphiqueResultat::btnFermerClick);

    // A QDialog has no status bar of its own, so this one is filled by hand from event().
    stbAide = new QStatusBar(this);
    stbAide->setObjectName(QStringLiteral("stbAide"));
    stbAide->setSizeGripEnabled(false);

    auto *boutons = new QHBoxLayout;
    boutons->addWidget(btnImprimer);
    boutons->addWidget(btnModifierGraphique);
    boutons->addWidget(btnExporter);
    boutons->addStretch();
    boutons->addWidget(btnFermer);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addWidget(pgcGraphiques, 1);
    layout->addLayout(boutons);
    layout->addWidget(stbAide);
}

int TfrmGraphiqueResultat::pageCount() const
{
    return pgcGraphiques->count();
}

// Null when `page` is out of range, a case that chart() and series() pass on as null.
QChartView *TfrmGraphiqueResultat::view(int page) const
{
    return qobject_cast<QChartView *>(pgcGraphiques->widget(page));
}

QChart *TfrmGraphiqueResultat::chart(int page) const
{
    QChartView *v = view(page);
    return v ? v->chart() : nullptr;
}

QPieSeries *TfrmGraphiqueResultat::series(int page) const
{
    QChart *c = chart(page);
    return c && !c->series().isEmpty() ? qobject_cast<QPieSeries *>(c->series().first()) : nullptr;
}

// Status tips climb from the hovered widget to its parents. Returning true stops them here, so
// they do not go on to the window behind; an empty tip clears the bar.
bool TfrmGraphiqueResultat::event(QEvent *e)
{
    if (e->type() == QEvent::StatusTip) {
        stbAide->showMessage(static_cast<QStatusTipEvent *>(e)->tip());
        return true;
    }
    return QDialog::event(e);
}

// `page` must be a valid tab, as dessine uses the chart without a null check. The tab caption
// becomes both the title and the file name.
report::Document TfrmGraphiqueResultat::documentGraphique(int page) const
{
    report::Document doc;
    doc.title = pgcGraphiques->tabText(page);
    doc.fileName = doc.title;
    doc.setup.paper = QSizeF(297, 210); // landscape
    // The chart's own painting (shapes and text), not a picture of it: it
    // prints sharp at any resolution and its texts stay text in a PDF.
    QPicture drawing;
    {
        // The painter lives in its own block because the QPicture is complete only once painting
        // on it has ended.
        QPainter p(&drawing);
        p.setRenderHint(QPainter::Antialiasing);
        dessine(chart(page), p, ExportSize);
    }
    // Set to the full 1000 x 700 area, since the box QPicture works out itself covers only what
    // was painted and would lose the blank border.
    drawing.setBoundingRect(QRect(QPoint(0, 0), ExportSize));
    report::Item it;
    // The rectangle is in millimetres: 14.85 and 10.5 from the corner, 267.3 wide and 189 high.
    // Its ratio is 1.414 against 1.429 for the drawing, hence a slight stretch.
    it.kind = report::Item::Kind::Drawing;
    // proportional printing off: the chart fills the sheet within 5 % margins
    it.rect = QRectF(297 * 0.05, 210 * 0.05, 297 * 0.9, 210 * 0.9);
    it.drawing = drawing;
    doc.pages.append(report::Page {{it}});
    return doc;
}

void TfrmGraphiqueResultat::btnImprimerClick()
{
    ReportPreview::preview(documentGraphique(pgcGraphiques->currentIndex()), this);
}

void TfrmGraphiqueResultat::btnModifierGraphiqueClick()
{
    const int page = pgcGraphiques->currentIndex();
    // The editor receives the live chart and series, not copies.
    ChartEditor editor(chart(page), series(page), this);
    editor.exec();
}

bool TfrmGraphiqueResultat::exporteGraphique(int page, const QString &fileName, QString *error) const
{
    // The extension alone picks the format, in any case: "Graphe.PNG" is written as PNG.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("pdf"))
        return report::writePdf(documentGraphique(page), fileName, error);
    if (ext == QLatin1String("svg")) {
        storage::FichierSortie sortie(fileName);
        if (!sortie.ouvre(error))
            return false;
        bool ok = false;
        {
            // The generator and its painter are gone before valide is called, so nothing still
            // writes to the device by then. `ok` becomes true only if painting both began and
            // ended well, and valide is told of a failure too.
            QSvgGenerator svg;
            svg.setOutputDevice(sortie.appareil());
            svg.setSize(ExportSize);
            svg.setViewBox(QRect(QPoint(0, 0), ExportSize));
            svg.setTitle(pgcGraphiques->tabText(page));
            QPainter p;
            if (p.begin(&svg)) {
                dessine(chart(page), p, ExportSize);
                ok = p.end();
            }
        }
        return sortie.valide(error, ok);
    }
    // Any other extension, or none, is refused before a file is touched.
    if (ext != QLatin1String("png") && ext != QLatin1String("jpg") && ext != QLatin1String("jpeg")) {
        if (error)
            *error = QStringLiteral("Extension de fichier inconnue : « %1 » (attendu : .png, .jpg, "
                                    ".svg ou .pdf).")
                         .arg(ext);
        return false;
    }
    // A new QImage holds undefined pixels and this format has no transparency, so the white fill
    // gives the chart its background.
    QImage image(ExportSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        dessine(chart(page), p, ExportSize);
    }
    return report::writeImage(image, fileName, error);
}

void TfrmGraphiqueResultat::btnExporterClick()
{
    const int page = pgcGraphiques->currentIndex();
    const QString file = choisitFichierSortie(
        this, QStringLiteral("Exporter le graphique"), pgcGraphiques->tabText(page) + QStringLiteral(".png"),
        QStringLiteral("Image PNG (*.png);;Image JPEG (*.jpg *.jpeg);;Dessin SVG (*.svg);;Document PDF (*.pdf)"),
        QStringLiteral(".png"));
    // An empty name means that no file was chosen.
    if (file.isEmpty())
        return;
    QString error;
    if (!exporteGraphique(page, file, &error))
        prompts().information(this, error);
}

void TfrmGraphiqueResultat::btnFermerClick()
{
    accept();
}

} // namespace olmu
