#include "register/PivotGraphique.h"

#include "common/Prompts.h"
#include "report/ReportRender.h"
#include "storage/FichierSortie.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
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

#include <cmath>

namespace olmu {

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
    layout->addWidget(tobNc);
    fchNc = new QChartView(this);
    fchNc->setObjectName(QStringLiteral("fchNc"));
    fchNc->setRenderHint(QPainter::Antialiasing);
    auto *chart = new QChart;
    chart->setTheme(QChart::ChartThemeLight);
    chart->legend()->setAlignment(Qt::AlignRight);
    fchNc->setChart(chart);
    layout->addWidget(fchNc, 1);
    connect(actEnregistrer, &QAction::triggered, this, &PivotGraphique::enregistreImage);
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
    c->setTitle(resultat.libellesMesures().value(0));
    if (d.categories.isEmpty() || d.series.isEmpty())
        return;
    auto *series = new QBarSeries;
    // A palette of distinct, soft colours.
    static const QList<QColor> palette
        = {QColor(0x4E79A7), QColor(0xF28E2B), QColor(0xE15759), QColor(0x76B7B2),
           QColor(0x59A14F), QColor(0xEDC948), QColor(0xB07AA1), QColor(0xFF9DA7),
           QColor(0x9C755F), QColor(0xBAB0AC)};
    double max = 0;
    for (int s = 0; s < d.series.size(); ++s) {
        auto *set = new QBarSet(d.series.at(s).nom.isEmpty() ? c->title() : d.series.at(s).nom);
        set->setColor(palette.at(s % palette.size()));
        set->setBorderColor(palette.at(s % palette.size()).darker(120));
        for (double v : d.series.at(s).valeurs) {
            set->append(v);
            max = std::max(max, v);
        }
        series->append(set);
    }
    c->addSeries(series);
    auto *axeX = new QBarCategoryAxis;
    axeX->append(d.categories);
    c->addAxis(axeX, Qt::AlignBottom);
    series->attachAxis(axeX);
    auto *axeY = new QValueAxis;
    axeY->setRange(0, max > 0 ? max : 1);
    axeY->applyNiceNumbers();
    bool entiers = true;
    for (const auto &serie : d.series)
        for (double v : serie.valeurs)
            entiers = entiers && v == std::floor(v);
    const double pas = (axeY->max() - axeY->min()) / std::max(1, axeY->tickCount() - 1);
    axeY->setLabelFormat(entiers && pas == std::floor(pas) ? QStringLiteral("%.0f")
                                                          : QStringLiteral("%.1f"));
    c->addAxis(axeY, Qt::AlignLeft);
    series->attachAxis(axeY);
    c->legend()->setVisible(d.series.size() > 1);
}

bool PivotGraphique::enregistre(const QString &fichier, QString *erreur)
{
    if (QFileInfo(fichier).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        storage::FichierSortie sortie(fichier);
        if (!sortie.ouvre(erreur))
            return false;
        bool ok = false;
        {
            QSvgGenerator svg;
            svg.setOutputDevice(sortie.appareil());
            svg.setSize(fchNc->size());
            svg.setViewBox(QRect(QPoint(0, 0), fchNc->size()));
            svg.setTitle(chart()->title());
            QPainter p;
            if (p.begin(&svg)) {
                p.setRenderHint(QPainter::Antialiasing);
                fchNc->render(&p);
                ok = p.end();
            }
        }
        return sortie.valide(erreur, ok);
    }
    QString png = fichier;
    if (report::formatOf(png) == report::Format::Unknown)
        png += QStringLiteral(".png");
    return report::writeImage(fchNc->grab().toImage(), png, erreur);
}

void PivotGraphique::enregistreImage()
{
    const QString fichier = choisitFichierSortie(
        this, QStringLiteral("Enregistrer l'image"), QStringLiteral("Analyse des non-conformités.png"),
        QStringLiteral("Image PNG (*.png);;Image SVG (*.svg)"), QStringLiteral(".png"));
    if (fichier.isEmpty())
        return;
    QString erreur;
    if (!enregistre(fichier, &erreur))
        prompts().information(this, erreur);
}

} // namespace olmu
