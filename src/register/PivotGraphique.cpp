/*
 * Turns one pivot result into a bar chart that the user can save or print. redessine empties the
 * chart, gets categories and series from GraphiqueDuPivot, picks vertical or horizontal bars, then
 * rebuilds the bars, the tooltips and both axes. Horizontal bars hold their data in reverse order,
 * and the values, the axis labels and the tooltip each apply that reversal, so changing one means
 * changing all three. Saving and printing are handed the chart view as it stands, with no redraw
 * first.
 */
#include "register/PivotGraphique.h"

#include "common/ChartTools.h"
#include "common/Prompts.h"
#include "report/ReportRender.h"
#include "storage/FichierSortie.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QHorizontalBarSeries>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileInfo>
#include <QLegend>
#include <QPainter>
#include <QSvgGenerator>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QCursor>
#include <QLocale>
#include <QToolTip>

#include <cmath>

namespace olmu {

namespace {

const QString Titre = QStringLiteral("Analyse des non-conformités");

} // namespace

PivotGraphique::PivotGraphique(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsAnalyseNcGraphe"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    tobNc = new QToolBar(this);
    tobNc->setObjectName(QStringLiteral("tobNc"));
    tobNc->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actEnregistrer = tobNc->addAction(QStringLiteral("Enregistrer l'image"));
    actEnregistrer->setObjectName(QStringLiteral("actEnregistrer"));
    actEnregistrer->setStatusTip(
        QStringLiteral("Enregistre le graphique dans une image PNG ou SVG"));
    actImprimer = tobNc->addAction(QStringLiteral("Imprimer"));
    actImprimer->setObjectName(QStringLiteral("actImprimer"));
    actImprimer->setStatusTip(QStringLiteral("Affiche l'aperçu du graphique avant impression"));
    layout->addWidget(tobNc);
    fchNc = new QChartView(this);
    fchNc->setObjectName(QStringLiteral("fchNc"));
    fchNc->setRenderHint(QPainter::Antialiasing);
    // The view takes ownership of this chart, and redessine empties and refills the same object
    // instead of replacing it.
    auto *chart = new QChart;
    chart->setTheme(QChart::ChartThemeLight);
    chart->legend()->setAlignment(Qt::AlignRight);
    fchNc->setChart(chart);
    layout->addWidget(fchNc, 1);
    connect(actEnregistrer, &QAction::triggered, this, &PivotGraphique::enregistreImage);
    connect(actImprimer, &QAction::triggered, this, [this] { imprimeGraphiqueUi(this, fchNc, Titre); });
}

QChart *PivotGraphique::chart() const
{
    return fchNc->chart();
}

void PivotGraphique::redessine(const ResultatPivot &resultat)
{
    QChart *c = chart();
    c->removeAllSeries();
    for (QAbstractAxis *axe : c->axes())
        c->removeAxis(axe);
    const DonneesGraphique d = GraphiqueDuPivot(resultat);
    // The title is set before the early return, so a result with nothing to draw still shows its
    // first measure above an empty chart. Without any measure, value(0) gives an empty title.
    c->setTitle(resultat.libellesMesures().value(0));
    if (d.categories.isEmpty() || d.series.isEmpty())
        return;
    // Long labels or many categories read better along horizontal bars.
    int plusLong = 0;
    for (const QString &cat : d.categories)
        plusLong = std::max(plusLong, int(cat.size()));
    // Twelve is still vertical on both tests: a 13-character label or a 13th category switches to
    // horizontal bars.
    const bool horizontal = plusLong > 12 || d.categories.size() > 12;
    QAbstractBarSeries *series = horizontal ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                                            : static_cast<QAbstractBarSeries *>(new QBarSeries);
    const QList<QColor> &palette = couleursGraphique();
    // Starting at 0 keeps the maximum passed to the axis from being negative, even when all values
    // are.
    double max = 0;
    bool entiers = true;
    for (int s = 0; s < d.series.size(); ++s) {
        auto *set = new QBarSet(d.series.at(s).nom.isEmpty() ? c->title() : d.series.at(s).nom);
        set->setColor(palette.at(s % palette.size()));
        set->setBorderColor(palette.at(s % palette.size()).darker(120));
        // Horizontal bars run from the top: the first category on top.
        const QVector<double> &valeurs = d.series.at(s).valeurs;
        // With categories A, B, C, the horizontal set is filled C, B, A, because index 0 is drawn
        // at the bottom. The mirroring here uses the length of the values and the labels use that
        // of the categories, so the two must be equal for bars and labels to match.
        for (int i = 0; i < valeurs.size(); ++i) {
            const double v = valeurs.at(horizontal ? valeurs.size() - 1 - i : i);
            set->append(v);
            max = std::max(max, v);
            entiers = entiers && v == std::floor(v);
        }
        series->append(set);
    }
    // The full label and the value show over the bar under the pointer.
    const QStringList complets = d.categories;
    // The lambda keeps its own copy of the labels since d ends with this call. The label index is
    // mirrored back, but set->at(index) is not, as the set is already stored in drawing order.
    connect(series, &QAbstractBarSeries::hovered, this,
            [complets, horizontal](bool dessus, int index, QBarSet *set) {
                if (!dessus || index < 0 || index >= complets.size()) {
                    QToolTip::hideText();
                    return;
                }
                const int i = horizontal ? int(complets.size()) - 1 - index : index;
                QToolTip::showText(QCursor::pos(),
                                   complets.at(i) + QStringLiteral(" : ")
                                       + QLocale(QLocale::French).toString(set->at(index)));
            });
    c->addSeries(series);
    auto *axeCategories = new QBarCategoryAxis;
    QStringList categories;
    for (int i = 0; i < d.categories.size(); ++i) {
        QString l = libelleCourt(d.categories.at(horizontal ? d.categories.size() - 1 - i : i), 40);
        // The axis does not accept the same category twice, and shortening can make two long
        // labels equal. The added zero-width space is invisible; a third equal label gets two of
        // them.
        while (categories.contains(l))
            l += QChar(0x200B); // two labels alike stay two categories
        categories.append(l);
    }
    axeCategories->append(categories);
    auto *axeValeurs = new QValueAxis;
    // Percentages never ask for a whole-number axis, even when every value happens to be whole.
    regleAxeValeurs(axeValeurs, max, entiers && !resultat.pourcentage());
    c->addAxis(axeCategories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    c->addAxis(axeValeurs, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    // The series can only be attached once both it and the axes belong to the chart, hence the
    // addSeries and addAxis calls above.
    series->attachAxis(axeCategories);
    series->attachAxis(axeValeurs);
    c->legend()->setVisible(d.series.size() > 1);
}

bool PivotGraphique::enregistre(const QString &fichier, QString *erreur)
{
    return enregistreGraphique(fchNc, Titre, fichier, erreur);
}

void PivotGraphique::enregistreImage()
{
    const QString fichier = choisitFichierSortie(
        this, QStringLiteral("Enregistrer l'image"), QStringLiteral("Analyse des non-conformités.png"),
        QStringLiteral("Image PNG (*.png);;Image SVG (*.svg);;Document PDF (*.pdf)"), QStringLiteral(".png"));
    if (fichier.isEmpty())
        return;
    QString erreur;
    if (!enregistre(fichier, &erreur))
        prompts().information(this, erreur);
}

} // namespace olmu
