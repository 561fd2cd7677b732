/*
 * Keeps a Pareto table and its chart in step with three selectors. Once the page is built, a
 * change in a selector runs recalcule, which computes from the quality database, stores the
 * outcome in m_resultat, refills the table and then has dessine redraw the chart. Printing works
 * from that stored result and the drawn chart, so it shows what is on screen without a new
 * computation. The constructor lays out the widgets but computes nothing itself; tsParetoShow
 * loads the periods and gives the first figures.
 */
#include "register/ParetoPage.h"

#include "common/ChartTools.h"
#include "common/Prompts.h"
#include "common/ReportPreview.h"
#include "register/ChoixPeriode.h"
#include "register/EtatsCauses.h"
#include "storage/Datas_dmd.h"
#include "storage/GCode.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace olmu {

ParetoPage::ParetoPage(TdmdDatas *dm, QWidget *parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("tsPareto"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    cbbChampPareto = new QComboBox(this);
    cbbChampPareto->setObjectName(QStringLiteral("cbbChampPareto"));
    for (const ChampCause &c : ChampsPareto())
        cbbChampPareto->addItem(c.libelle, c.nom);
    // Set by the field's internal name, kept as item data, so the default does not depend on the
    // order of ChampsPareto.
    cbbChampPareto->setCurrentIndex(cbbChampPareto->findData(QStringLiteral("DESCRIPTION")));
    cbbNiveauPareto = new QComboBox(this);
    cbbNiveauPareto->setObjectName(QStringLiteral("cbbNiveauPareto"));
    // The item data carries the enum value that recalcule casts back, so labels and order can
    // change without touching the computation.
    cbbNiveauPareto->addItem(QStringLiteral("Non-conformités (première étape)"),
                             int(NiveauAnalyse::NonConformite));
    cbbNiveauPareto->addItem(QStringLiteral("Toutes les étapes"), int(NiveauAnalyse::Etapes));
    cbbPeriodePareto = new ChoixPeriode(QStringLiteral("cbbPeriodePareto"), this);
    btnImprimerPareto = new QPushButton(QStringLiteral("Imprimer"), this);
    btnImprimerPareto->setObjectName(QStringLiteral("btnImprimerPareto"));
    btnImprimerPareto->setStatusTip(QStringLiteral("Affiche l'aperçu du Pareto avant impression"));
    btnExporterPareto = new QPushButton(QStringLiteral("Exporter le graphique"), this);
    btnExporterPareto->setObjectName(QStringLiteral("btnExporterPareto"));
    btnExporterPareto->setStatusTip(QStringLiteral("Enregistre le graphique en PDF, PNG ou SVG"));
    auto *bar = new QHBoxLayout;
    auto etiquette = [this](const QString &texte, QWidget *pour) {
        auto *l = new QLabel(texte, this);
        l->setBuddy(pour);
        return l;
    };
    bar->addWidget(etiquette(QStringLiteral("&Champ :"), cbbChampPareto));
    bar->addWidget(cbbChampPareto);
    bar->addWidget(etiquette(QStringLiteral("&Niveau :"), cbbNiveauPareto));
    bar->addWidget(cbbNiveauPareto);
    bar->addWidget(etiquette(QStringLiteral("&Période :"), cbbPeriodePareto));
    bar->addWidget(cbbPeriodePareto);
    bar->addStretch(1);
    bar->addWidget(btnImprimerPareto);
    bar->addWidget(btnExporterPareto);
    layout->addLayout(bar);

    grdPareto = new QTableWidget(this);
    grdPareto->setObjectName(QStringLiteral("grdPareto"));
    grdPareto->setColumnCount(4);
    grdPareto->setHorizontalHeaderLabels({QStringLiteral("Catégorie"), QStringLiteral("Nombre"),
                                          QStringLiteral("%"), QStringLiteral("Cumul %")});
    grdPareto->verticalHeader()->hide();
    grdPareto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPareto->setSelectionBehavior(QAbstractItemView::SelectRows);
    fchPareto = new QChartView(this);
    fchPareto->setObjectName(QStringLiteral("fchPareto"));
    fchPareto->setRenderHint(QPainter::Antialiasing);
    // dessine empties and refills this one chart on each computation instead of replacing it.
    fchPareto->setChart(new QChart);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(grdPareto);
    split->addWidget(fchPareto);
    split->setStretchFactor(1, 1);
    split->setSizes({380, 700});
    layout->addWidget(split, 1);

    // Connected after the field and level lists are filled and their defaults set, so building the
    // page does not start a computation through them. The cast gives the list a single element
    // type.
    for (QComboBox *c : {cbbChampPareto, cbbNiveauPareto, static_cast<QComboBox *>(cbbPeriodePareto)})
        connect(c, &QComboBox::currentIndexChanged, this, &ParetoPage::recalcule);
    connect(btnImprimerPareto, &QPushButton::clicked, this, &ParetoPage::imprime);
    connect(btnExporterPareto, &QPushButton::clicked, this,
            [this] { exporteGraphiqueUi(this, fchPareto, titre()); });
}

QString ParetoPage::titre() const
{
    return QStringLiteral("Pareto par %1").arg(cbbChampPareto->currentText().toLower());
}

// The explicit recalcule is needed because currentIndexChanged stays silent when the selected
// index does not move, while the data behind it may have changed.
void ParetoPage::tsParetoShow()
{
    cbbPeriodePareto->recharge(m_dm->dbQualite());
    recalcule();
}

// On failure the user gets the error text, then the table drops to zero rows and the chart keeps
// just its title.
void ParetoPage::recalcule()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString erreur;
    const auto r = CalculePareto(m_dm->dbQualite(), cbbChampPareto->currentData().toString(),
                                 NiveauAnalyse(cbbNiveauPareto->currentData().toInt()),
                                 cbbPeriodePareto->bornes(), &erreur);
    // Restored before any message box, which would otherwise appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    // Replaced even on failure, so the table, the chart and the printout cannot keep figures that
    // belong to an earlier selection.
    m_resultat = r.value_or(ResultatPareto {});
    if (!r)
        prompts().information(this, QStringLiteral("Calcul du Pareto impossible : %1").arg(erreur));
    grdPareto->setHorizontalHeaderItem(0, new QTableWidgetItem(cbbChampPareto->currentText()));
    grdPareto->setRowCount(int(m_resultat.categories.size()));
    for (int i = 0; i < m_resultat.categories.size(); ++i) {
        const CategoriePareto &c = m_resultat.categories.at(i);
        const QStringList textes = {c.libelle, formatEntier(double(c.nombre)),
                                    formatDecimal2(c.pourcentage), formatDecimal2(c.cumul)};
        for (int k = 0; k < textes.size(); ++k) {
            auto *item = new QTableWidgetItem(textes.at(k));
            if (k > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The categories that make the first 80 %.
            if (c.cumul - c.pourcentage < 80.0) {
                // The test takes the cumulative share before this category, so the one that
                // crosses 80 % is bold too. With shares of 50, 25, 15 and 10, the starting points
                // are 0, 50, 75 and 90: the first three are bold.
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            grdPareto->setItem(i, k, item);
        }
    }
    grdPareto->resizeColumnsToContents();
    dessine();
}

void ParetoPage::dessine()
{
    QChart *c = fchPareto->chart();
    c->removeAllSeries();
    for (QAbstractAxis *axe : c->axes())
        c->removeAxis(axe);
    // Set before the early return below, so an empty chart still names its field and period and
    // shows a total of 0.
    c->setTitle(QStringLiteral("%1 — %2 (%3)")
                    .arg(titre(), TextePeriodeAnalyse(cbbPeriodePareto->bornes()),
                         formatEntier(double(m_resultat.total))));
    if (m_resultat.categories.isEmpty())
        return;
    auto *barres = new QBarSeries;
    auto *set = new QBarSet(QStringLiteral("Nombre"));
    set->setColor(couleursGraphique().at(0));
    set->setBorderColor(couleursGraphique().at(0).darker(130));
    auto *cumul = new QLineSeries;
    cumul->setName(QStringLiteral("Cumul %"));
    cumul->setPen(QPen(couleursGraphique().at(1), 2));
    cumul->setPointsVisible(true);
    auto *seuil = new QLineSeries;
    seuil->setName(QStringLiteral("80 %"));
    QPen pen(couleursGraphique().at(2), 1.5);
    pen.setStyle(Qt::DashLine);
    seuil->setPen(pen);
    QStringList categories;
    const int n = int(m_resultat.categories.size());
    // Shorter labels the more categories there are; the table holds them whole.
    const int longueur = n <= 6 ? 22 : (n <= 15 ? 14 : 8);
    double max = 0;
    for (int i = 0; i < n; ++i) {
        const CategoriePareto &cat = m_resultat.categories.at(i);
        set->append(double(cat.nombre));
        // Shortening can make two different labels equal, and the category axis ignores a category
        // it already holds. The labels after it would then slide one bar to the left.
        QString l = libelleCourt(cat.libelle, longueur);
        while (categories.contains(l))
            l += QChar(0x200B); // two labels alike stay two categories
        categories.append(l);
        cumul->append(i, cat.cumul);
        max = std::max(max, double(cat.nombre));
    }
    // Category i is centred on x = i and spans half a unit on each side. With 5 categories the
    // line runs from -0.5 to 4.5, the full width of the plot.
    seuil->append(-0.5, 80);
    seuil->append(n - 0.5, 80);
    barres->append(set);
    c->addSeries(barres);
    c->addSeries(cumul);
    c->addSeries(seuil);
    auto *axeX = new QBarCategoryAxis;
    axeX->append(categories);
    axeX->setLabelsAngle(n > 6 ? -60 : 0);
    axeX->setLabelsVisible(n <= 40);
    auto *axeY = new QValueAxis;
    regleAxeValeurs(axeY, max, true);
    axeY->setTitleText(QStringLiteral("Nombre"));
    auto *axePct = new QValueAxis;
    axePct->setRange(0, 100);
    // Six ticks from 0 to 100 fall every 20, so the threshold line lies exactly on one of them.
    axePct->setTickCount(6);
    axePct->setLabelFormat(QStringLiteral("%.0f %%"));
    axePct->setTitleText(QStringLiteral("Cumul"));
    c->addAxis(axeX, Qt::AlignBottom);
    c->addAxis(axeY, Qt::AlignLeft);
    c->addAxis(axePct, Qt::AlignRight);
    // A series can be attached only to axes once both are in the chart, hence addSeries and
    // addAxis first.
    barres->attachAxis(axeX);
    barres->attachAxis(axeY);
    // Both lines share the bars' categories but are scaled by the percentage axis on the right,
    // not by the counts on the left.
    for (QLineSeries *s : {cumul, seuil}) {
        s->attachAxis(axeX);
        s->attachAxis(axePct);
    }
    c->legend()->setAlignment(Qt::AlignBottom);
}

// Prints m_resultat as last computed. The labels come from the selectors, which agree with it
// because each change recomputes.
void ParetoPage::imprime()
{
    report::Document doc = documentPareto(m_resultat, cbbChampPareto->currentText(),
                                          cbbNiveauPareto->currentText(),
                                          TextePeriodeAnalyse(cbbPeriodePareto->bornes()));
    report::Document graphique = documentGraphique(fchPareto, titre());
    // The chart's landscape page first.
    doc.pages = graphique.pages + doc.pages;
    doc.setup = graphique.setup;
    ReportPreview::preview(std::move(doc), this);
}

} // namespace olmu
