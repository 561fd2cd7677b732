/*
 * Draws a live chart view into files and printed pages, and holds the axis scale, palette and
 * label shortening that charts share. Each output goes through dessine() at one fixed size, so the
 * result does not depend on the window. PDF and preview both start from the page made by
 * documentGraphique(), where the chart is a picture; SVG and PNG are painted straight to a
 * FichierSortie, which is then either validated or abandoned.
 */
#include "common/ChartTools.h"
#include "storage/FichierSortie.h"

#include "common/Prompts.h"
#include "common/ReportPreview.h"
#include "report/ReportRender.h"

#include <QChartView>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QValueAxis>

#include <cmath>

namespace olmu {

namespace {

// Size the chart is drawn at for files and paper.
const QSize TailleExport(1200, 800);

void dessine(QChartView *vue, QPainter &p, const QSize &taille)
{
    // Drawn at the export size whatever the window's, then put back.
    const QSize avant = vue->size();
    vue->resize(taille);
    vue->render(&p, QRectF(QPointF(0, 0), QSizeF(taille)));
    vue->resize(avant);
}

} // namespace

const QList<QColor> &couleursGraphique()
{
    // Twelve colours told apart with the common colour-vision deficiencies
    // (a qualitative scheme designed for them, and a near black).
    static const QList<QColor> couleurs
        = {QColor(0x332288), QColor(0xCC6677), QColor(0x117733), QColor(0x88CCEE),
           QColor(0xDDCC77), QColor(0x882255), QColor(0x44AA99), QColor(0x999933),
           QColor(0xAA4499), QColor(0x6699CC), QColor(0x661100), QColor(0x222222)};
    return couleurs;
}

void regleAxeValeurs(QValueAxis *axe, double max, bool entiers)
{
    // Without this an empty chart would get a range from 0 to 0.
    if (max <= 0)
        max = 1;
    if (!entiers) {
        axe->setRange(0, max);
        axe->applyNiceNumbers();
        axe->setLabelFormat(QStringLiteral("%.1f"));
        return;
    }
    // At most about ten ticks, a whole number apart.
    double pas = 1;
    // Tries 1, 2, 5, 10, 20, 50 and so on, and stops at the first step that divides max into ten
    // intervals or fewer. For 37, steps 1 and 2 give 37 and 18.5, too many; step 5 gives 7.4 and
    // is taken.
    for (double base = 1;; base *= 10) {
        if (max / base <= 10) {
            pas = base;
            break;
        }
        if (max / (2 * base) <= 10) {
            pas = 2 * base;
            break;
        }
        if (max / (5 * base) <= 10) {
            pas = 5 * base;
            break;
        }
    }
    // Rounded up to a whole number of steps so that the axis ends on a tick: 37 with step 5 gives
    // 8 steps, so 40.
    const double haut = std::ceil(max / pas) * pas;
    axe->setRange(0, haut);
    // Dynamic ticks are placed by anchor and interval; with the fixed type the axis would divide
    // its range by a tick count and ignore the step.
    axe->setTickType(QValueAxis::TicksDynamic);
    axe->setTickAnchor(0);
    axe->setTickInterval(pas);
    axe->setLabelFormat(QStringLiteral("%.0f"));
}

QString libelleCourt(const QString &libelle, int longueur)
{
    if (libelle.size() <= longueur)
        return libelle;
    // Cut in the middle: both ends of a label tell it from its neighbours
    // ("Hématologie adultes" and "Hématologie enfants").
    const int garde = std::max(2, longueur - 1);
    // The first half gets the odd character. With longueur 10, garde is 9: five characters, the
    // ellipsis and four characters. garde is never below 2, so each end keeps at least one
    // character before trimming.
    const int debut = (garde + 1) / 2;
    return libelle.left(debut).trimmed() + QChar(0x2026) + libelle.right(garde - debut).trimmed();
}

report::Document documentGraphique(QChartView *vue, const QString &titre)
{
    report::Document doc;
    doc.title = titre;
    doc.fileName = titre;
    doc.setup.paper = QSizeF(297, 210); // landscape
    // Twice the export size, with the painter scaled by 2 below: the layout stays that of 1200 by
    // 800 but has four times the pixels for paper.
    QImage image(TailleExport * 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter has its own block so that it has finished with the image before the image is
        // stored in the item.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(2, 2);
        dessine(vue, p, TailleExport);
    }
    report::Item it;
    it.kind = report::Item::Kind::Picture;
    // Leaves a margin of 5 % on each side: 14.85 across and 10.5 down.
    it.rect = QRectF(297 * 0.05, 210 * 0.05, 297 * 0.9, 210 * 0.9);
    it.picture = image;
    doc.pages.append(report::Page {{it}});
    return doc;
}

bool enregistreGraphique(QChartView *vue, const QString &titre, const QString &fichier,
                         QString *erreur)
{
    const QString ext = QFileInfo(fichier).suffix().toLower();
    auto echec = [&] {
        if (erreur)
            *erreur = QStringLiteral("Impossible d'écrire le fichier « %1 ».")
                          .arg(QDir::toNativeSeparators(fichier));
        return false;
    };
    // PDF leaves before the output file is opened, because writePdf() is given the name and writes
    // the file itself.
    if (ext == QLatin1String("pdf"))
        return report::writePdf(documentGraphique(vue, titre), fichier, erreur);
    storage::FichierSortie sortie(fichier);
    if (!sortie.ouvre(erreur))
        return false;
    if (ext == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setOutputDevice(sortie.appareil());
        svg.setSize(TailleExport);
        svg.setViewBox(QRect(QPoint(0, 0), TailleExport));
        svg.setTitle(titre);
        QPainter p;
        if (!p.begin(&svg)) {
            sortie.abandonne();
            return echec();
        }
        p.setRenderHint(QPainter::Antialiasing);
        dessine(vue, p, TailleExport);
        // The generator writes its content to the device when painting ends, so this must come
        // before valide().
        p.end();
    } else {
        QImage image(TailleExport, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            dessine(vue, p, TailleExport);
        }
        // The format is given explicitly because the image is saved to a device, which has no
        // extension to deduce it from.
        if (!image.save(sortie.appareil(), "PNG")) {
            sortie.abandonne();
            return echec();
        }
    }
    return sortie.valide(erreur);
}

void exporteGraphiqueUi(QWidget *parent, QChartView *vue, const QString &titre)
{
    const QString fichier = choisitFichierSortie(
        parent, QStringLiteral("Exporter le graphique"), titre + QStringLiteral(".pdf"),
        QStringLiteral("Document PDF (*.pdf);;Image PNG (*.png);;Image SVG (*.svg)"), QStringLiteral(".pdf"));
    if (fichier.isEmpty())
        return;
    QString erreur;
    if (!enregistreGraphique(vue, titre, fichier, &erreur))
        prompts().information(parent, erreur);
}

void imprimeGraphiqueUi(QWidget *parent, QChartView *vue, const QString &titre)
{
    ReportPreview::preview(documentGraphique(vue, titre), parent);
}

} // namespace olmu
