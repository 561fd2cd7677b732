/*
 * Builds the analysis page that shows the criticality ranking as a grid beside a scatter chart. A
 * change of gravity axis or period runs recalcule, which reads the lines into m_lignes, refills
 * the grid and then calls dessine to rebuild the chart. Printing reuses m_lignes and the chart as
 * they stand, without querying again. tsCriticiteShow reloads the periods before it recalculates,
 * so it is the entry point when the page comes into view.
 */
#include "register/CriticitePage.h"

#include "common/ChartTools.h"
#include "common/Prompts.h"
#include "common/ReportPreview.h"
#include "register/ChoixPeriode.h"
#include "register/EtatsCauses.h"
#include "storage/Datas_dmd.h"
#include "storage/GCode.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QPushButton>
#include <QScatterSeries>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace olmu {

namespace {

// Heads the exported chart and the chart's printed page. documentCriticite carries the same
// wording as a literal of its own, so a change of title belongs in both places.
const QString Titre = QStringLiteral("Criticité des descriptions d'étape");

} // namespace

CriticitePage::CriticitePage(TdmdDatas *dm, QWidget *parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("tsCriticite"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    cbbAxeGravite = new QComboBox(this);
    cbbAxeGravite->setObjectName(QStringLiteral("cbbAxeGravite"));
    // The enum value travels as the item's data, and recalcule, dessine and imprime cast it back
    // with currentData(). The order of the items can therefore change freely. The first one, Max,
    // is the initial choice.
    for (AxeGravite a : {AxeGravite::Max, AxeGravite::Patient, AxeGravite::Personnel, AxeGravite::Process})
        cbbAxeGravite->addItem(LibelleAxeGravite(a), int(a));
    cbbPeriodeCriticite = new ChoixPeriode(QStringLiteral("cbbPeriodeCriticite"), this);
    btnImprimerCriticite = new QPushButton(QStringLiteral("Imprimer"), this);
    btnImprimerCriticite->setObjectName(QStringLiteral("btnImprimerCriticite"));
    btnImprimerCriticite->setStatusTip(QStringLiteral("Affiche l'aperçu du classement avant impression"));
    btnExporterCriticite = new QPushButton(QStringLiteral("Exporter le graphique"), this);
    btnExporterCriticite->setObjectName(QStringLiteral("btnExporterCriticite"));
    btnExporterCriticite->setStatusTip(QStringLiteral("Enregistre la matrice en PDF, PNG ou SVG"));
    auto *bar = new QHBoxLayout;
    auto *labAxe = new QLabel(QStringLiteral("&Gravité :"), this);
    // The buddy is what makes the mnemonic work: Alt+G on the label moves the focus to the combo
    // box.
    labAxe->setBuddy(cbbAxeGravite);
    auto *labPeriode = new QLabel(QStringLiteral("&Période :"), this);
    labPeriode->setBuddy(cbbPeriodeCriticite);
    bar->addWidget(labAxe);
    bar->addWidget(cbbAxeGravite);
    bar->addWidget(labPeriode);
    bar->addWidget(cbbPeriodeCriticite);
    bar->addStretch(1);
    bar->addWidget(btnImprimerCriticite);
    bar->addWidget(btnExporterCriticite);
    layout->addLayout(bar);

    grdCriticite = new QTableWidget(this);
    grdCriticite->setObjectName(QStringLiteral("grdCriticite"));
    grdCriticite->setColumnCount(6);
    grdCriticite->setHorizontalHeaderLabels(
        {QStringLiteral("Rang"), QStringLiteral("Description"), QStringLiteral("Nombre"),
         QStringLiteral("Gravité max"), QStringLiteral("Gravité moyenne"), QStringLiteral("Criticité")});
    grdCriticite->verticalHeader()->hide();
    grdCriticite->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCriticite->setSelectionBehavior(QAbstractItemView::SelectRows);
    fchCriticite = new QChartView(this);
    fchCriticite->setObjectName(QStringLiteral("fchCriticite"));
    fchCriticite->setRenderHint(QPainter::Antialiasing);
    // The view takes ownership of the chart. dessine empties and refills this same chart rather
    // than creating a new one.
    fchCriticite->setChart(new QChart);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(grdCriticite);
    split->addWidget(fchCriticite);
    // Only the chart has a stretch factor, so it takes the extra width when the window grows while
    // the grid keeps its own.
    split->setStretchFactor(1, 1);
    split->setSizes({520, 560});
    layout->addWidget(split, 1);

    // The connections come after the filling of the combo box. The first addItem already changes
    // the current index, and recalcule would then run while the grid and the chart are still null.
    connect(cbbAxeGravite, &QComboBox::currentIndexChanged, this, &CriticitePage::recalcule);
    connect(cbbPeriodeCriticite, &QComboBox::currentIndexChanged, this, &CriticitePage::recalcule);
    connect(btnImprimerCriticite, &QPushButton::clicked, this, &CriticitePage::imprime);
    connect(btnExporterCriticite, &QPushButton::clicked, this,
            [this] { exporteGraphiqueUi(this, fchCriticite, Titre); });
}

void CriticitePage::tsCriticiteShow()
{
    cbbPeriodeCriticite->recharge(m_dm->dbQualite());
    // Called explicitly so that the data is read again even when reloading the periods changes no
    // index and so emits no signal.
    recalcule();
}

void CriticitePage::recalcule()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString erreur;
    const auto r = CalculeCriticite(m_dm->dbQualite(), AxeGravite(cbbAxeGravite->currentData().toInt()),
                                    cbbPeriodeCriticite->bornes(), &erreur);
    // The wait cursor is removed before the failure message below, which would otherwise be shown
    // under it.
    QApplication::restoreOverrideCursor();
    // A failed calculation empties the lines, so the grid and chart are cleared instead of keeping
    // figures that belong to the former choice.
    m_lignes = r.value_or(QVector<LigneCriticite> {});
    if (!r)
        prompts().information(this, QStringLiteral("Calcul de la criticité impossible : %1").arg(erreur));
    grdCriticite->setRowCount(int(m_lignes.size()));
    for (int i = 0; i < m_lignes.size(); ++i) {
        const LigneCriticite &l = m_lignes.at(i);
        // The rank is simply the position in m_lignes. Nothing is sorted here, so the order
        // returned by CalculeCriticite is the ranking, and dessine and documentCriticite number
        // the lines the same way.
        const QStringList textes = {QString::number(i + 1),
                                    l.description,
                                    formatEntier(double(l.nombre)),
                                    formatEntier(double(l.graviteMax)),
                                    formatDecimal2(l.graviteMoyenne),
                                    formatEntier(double(l.criticite))};
        for (int k = 0; k < textes.size(); ++k) {
            auto *item = new QTableWidgetItem(textes.at(k));
            // Column 1, the description, is the only text column and stays left-aligned.
            if (k != 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns its items and deletes the one it replaces, so refilling needs no
            // clearing first.
            grdCriticite->setItem(i, k, item);
        }
    }
    grdCriticite->resizeColumnsToContents();
    dessine();
}

void CriticitePage::dessine()
{
    QChart *c = fchCriticite->chart();
    // The chart owns its series and deletes them here. No pointer to a series may be kept from one
    // drawing to the next.
    c->removeAllSeries();
    for (QAbstractAxis *axe : c->axes())
        c->removeAxis(axe);
    // The title is set before the early return, so an empty chart still tells which period it
    // covers.
    c->setTitle(QStringLiteral("Fréquence × gravité — %1").arg(TextePeriodeAnalyse(cbbPeriodeCriticite->bornes())));
    if (m_lignes.isEmpty())
        return;
    // One point per description: the ten most critical each in its colour,
    // named with its rank in the legend and marked with it; the others grey.
    QList<QScatterSeries *> series;
    auto *autres = new QScatterSeries;
    autres->setName(QStringLiteral("Autres"));
    autres->setColor(QColor(0xBAB0AC));
    autres->setMarkerSize(9);
    double maxN = 0, maxG = 0;
    for (int i = 0; i < m_lignes.size(); ++i) {
        const LigneCriticite &l = m_lignes.at(i);
        if (i < 10) {
            auto *s = new QScatterSeries;
            // The number is substituted first and the description last, so a percent sign followed
            // by a digit inside a description is not taken for a placeholder.
            s->setName(QStringLiteral("%1. %2").arg(i + 1).arg(libelleCourt(l.description, 32)));
            // Ten series are coloured, with indexes 0 to 9, so the palette must hold at least ten
            // colours.
            s->setColor(couleursGraphique().at(i));
            s->setMarkerSize(13);
            s->append(double(l.nombre), double(l.graviteMax));
            s->setPointLabelsVisible(true);
            s->setPointLabelsFormat(QString::number(i + 1));
            s->setPointLabelsClipping(false);
            series.append(s);
        } else {
            autres->append(double(l.nombre), double(l.graviteMax));
        }
        maxN = std::max(maxN, double(l.nombre));
        maxG = std::max(maxG, double(l.graviteMax));
    }
    // The grey series goes first so that the coloured points are added after it. When there are
    // ten lines or fewer it stays empty and is deleted, since no chart has taken ownership of it.
    if (autres->count())
        series.prepend(autres);
    else
        delete autres;
    for (QScatterSeries *s : std::as_const(series))
        c->addSeries(s);
    auto *axeX = new QValueAxis;
    // The margin keeps the outermost points off the edge: a highest count of 40 passes 44, and a
    // highest gravity of 5 passes 6 for the other axis.
    regleAxeValeurs(axeX, maxN * 1.1, true);
    axeX->setTitleText(QStringLiteral("Fréquence (nombre d'étapes)"));
    auto *axeY = new QValueAxis;
    regleAxeValeurs(axeY, maxG + 1, true);
    axeY->setTitleText(LibelleAxeGravite(AxeGravite(cbbAxeGravite->currentData().toInt())));
    c->addAxis(axeX, Qt::AlignBottom);
    c->addAxis(axeY, Qt::AlignLeft);
    // attachAxis needs the series and the axis to be in the same chart already, hence this second
    // loop after addSeries and addAxis.
    for (QScatterSeries *s : std::as_const(series)) {
        s->attachAxis(axeX);
        s->attachAxis(axeY);
    }
    c->legend()->setAlignment(Qt::AlignRight);
}

void CriticitePage::imprime()
{
    // The labels are read from the combo boxes and the figures from m_lignes. They agree because a
    // change in either box runs recalcule.
    report::Document doc = documentCriticite(m_lignes, AxeGravite(cbbAxeGravite->currentData().toInt()),
                                             TextePeriodeAnalyse(cbbPeriodeCriticite->bornes()));
    report::Document graphique = documentGraphique(fchCriticite, Titre);
    // The chart's pages go in front of the table's, while the rest of doc, such as its title and
    // data tables, remains that of the ranking.
    doc.pages = graphique.pages + doc.pages;
    ReportPreview::preview(std::move(doc), this);
}

} // namespace olmu
