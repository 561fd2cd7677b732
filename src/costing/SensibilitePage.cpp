/*
 * Shows the sensitivity of the current calculation as a bar chart, a table and a curve. actualise
 * does the work: it reads the inputs, stores the computed result in m_resultat, then calls the
 * three affiche methods, which draw from that member alone. When m_resultat is empty they clear
 * their view, and the label carries the error text instead of the cost. Building the page computes
 * nothing; the first result comes from a call to actualise or from a change of the step.
 */
#include "costing/SensibilitePage.h"

#include "common/DataWidgets.h"
#include "storage/Datas_dmd.h"
#include "storage/GCode.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <QPainter>

namespace olmu {

namespace {

// Bars drawn on the tornado chart: the widest swings (the table lists all).
constexpr int BarresTornade = 12;

// The view releases its previous chart to the caller when it gets a new one, so the old chart must
// be fetched before setChart and deleted after it, or each redraw would leak one.
void remplace(QChartView *view, QChart *chart)
{
    QChart *ancien = view->chart();
    view->setChart(chart);
    delete ancien;
}

// A name short enough for the chart's axis, cut in its middle.
QString court(const QString &nom)
{
    // 14 characters from the start, the ellipsis and 13 from the end make exactly 28. A name of 40
    // characters loses the 13 in its middle, and keeps the end that tells "coût d'acquisition"
    // from "maintenance annuelle".
    constexpr int Max = 28;
    if (nom.size() <= Max)
        return nom;
    return nom.left(Max / 2) + QStringLiteral("…") + nom.right(Max / 2 - 1);
}

} // namespace

SensibilitePage::SensibilitePage(TdmdDatas *dm, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("tsSensibilite"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(
        new TitleBand(QStringLiteral("Ce qui fait varier le coût de revient d'une préparation")));

    auto *haut = new QHBoxLayout;
    auto *labPas = new QLabel(QStringLiteral("Chaque donnée diminuée puis augmentée de :"));
    edtPasSensibilite = new QDoubleSpinBox;
    edtPasSensibilite->setObjectName(QStringLiteral("edtPasSensibilite"));
    // This range lies inside what pasSensibiliteValide accepts. actualise calls the overload that
    // does not check the step, so a wider range here must stay above 0 and below 100.
    edtPasSensibilite->setRange(1, 50);
    edtPasSensibilite->setDecimals(0);
    edtPasSensibilite->setSuffix(QStringLiteral(" %"));
    edtPasSensibilite->setValue(PasSensibiliteDefaut);
    // Without this, typing 25 would run the whole computation for 2 and again for 25; the change
    // is now signalled once the entry is finished.
    edtPasSensibilite->setKeyboardTracking(false);
    edtPasSensibilite->setFixedWidth(90);
    labPas->setBuddy(edtPasSensibilite);
    labBaseSensibilite = new QLabel;
    labBaseSensibilite->setObjectName(QStringLiteral("labBaseSensibilite"));
    labBaseSensibilite->setStyleSheet(QStringLiteral("font-weight: bold;"));
    haut->addWidget(labPas);
    haut->addWidget(edtPasSensibilite);
    haut->addSpacing(24);
    haut->addWidget(labBaseSensibilite, 1);
    v->addLayout(haut);

    auto *milieu = new QHBoxLayout;
    chtTornade = new QChartView;
    chtTornade->setObjectName(QStringLiteral("chtTornade"));
    chtTornade->setRenderHint(QPainter::Antialiasing);
    chtTornade->setMinimumSize(440, 380);
    milieu->addWidget(chtTornade, 1);
    tblSensibilite = new QTableWidget;
    tblSensibilite->setObjectName(QStringLiteral("tblSensibilite"));
    tblSensibilite->setColumnCount(4);
    tblSensibilite->setHorizontalHeaderLabels(
        {QStringLiteral("Donnée"), QStringLiteral("Valeur"), QStringLiteral("Coût (baisse)"),
         QStringLiteral("Coût (hausse)")});
    tblSensibilite->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblSensibilite->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblSensibilite->verticalHeader()->hide();
    tblSensibilite->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tblSensibilite->setMinimumWidth(360);
    // Names stay on one line and lose their middle when the column is narrow; the tooltip set in
    // afficheTableau gives them in full.
    tblSensibilite->setWordWrap(false);
    tblSensibilite->setTextElideMode(Qt::ElideMiddle);
    milieu->addWidget(tblSensibilite, 1);
    v->addLayout(milieu, 3);

    chtCourbe = new QChartView;
    chtCourbe->setObjectName(QStringLiteral("chtCourbe"));
    chtCourbe->setRenderHint(QPainter::Antialiasing);
    chtCourbe->setMinimumHeight(260);
    v->addWidget(chtCourbe, 2);

    // Connected after the default value is set, so that setValue does not start a computation
    // while the page is being built.
    connect(edtPasSensibilite, &QDoubleSpinBox::valueChanged, this, [this] { actualise(); });
}

// Runs the whole cycle on the calling thread: two cost computations for each input plus those of
// the curve, hence the wait cursor.
void SensibilitePage::actualise()
{
    const qint64 calcul = m_dm->tblCalcul->currentKey();
    QString error;
    // Cleared first, so that having no current calculation, or failing to read it, empties the
    // views rather than leaving the figures of an earlier run.
    m_resultat.reset();
    if (calcul > 0) {
        // Each override must be matched by the restore below; a return added between the two would
        // leave the wait cursor on the whole application.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Must stay ahead of LitEntrees, which reads the calculation through the database
        // connection.
        ValideSaisie(m_dm->tblCalcul);
        const std::optional<EntreesCalcul> e = LitEntrees(m_dm->dbMain(), calcul, &error);
        if (e)
            m_resultat = CalculeSensibilite(*e, edtPasSensibilite->value());
        QApplication::restoreOverrideCursor();
    }
    // With no current calculation error is still empty, so the label goes blank.
    labBaseSensibilite->setText(
        m_resultat ? QStringLiteral("Coût de revient d'une préparation injectable : ")
                + formatMonnaie(m_resultat->base)
                   : error);
    afficheTornade();
    afficheTableau();
    afficheCourbe();
}

// Bars are differences from the base cost, not costs. With a base of 50, a bas of 48 and a haut of
// 53 give bars of -2 and 3, which the stacked series draws in one row on either side of zero.
void SensibilitePage::afficheTornade()
{
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("Écart du coût d'une préparation (€)"));
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    if (m_resultat && !m_resultat->entrees.isEmpty()) {
        auto *baisse = new QBarSet(QStringLiteral("Donnée diminuée"));
        auto *hausse = new QBarSet(QStringLiteral("Donnée augmentée"));
        baisse->setColor(QColor(0x2e, 0x86, 0xc1));
        hausse->setColor(QColor(0xe6, 0x7e, 0x22));
        QStringList noms;
        double max = 0;
        // Entries are already sorted by width, so the first n are the widest; n drops below 12
        // when there are fewer inputs.
        const int n = int(std::min<qsizetype>(BarresTornade, m_resultat->entrees.size()));
        // The widest swing on top: categories are drawn from the bottom up.
        for (int i = n - 1; i >= 0; --i) {
            const EntreeSensibilite &e = m_resultat->entrees.at(i);
            *baisse << e.bas - m_resultat->base;
            *hausse << e.haut - m_resultat->base;
            // Ranked as in the table; the rank also keeps two lines whose
            // shortened names agree apart (an axis takes each name once).
            noms << QStringLiteral("%1. %2").arg(i + 1).arg(court(e.nom));
            max = std::max({max, std::abs(e.bas - m_resultat->base),
                            std::abs(e.haut - m_resultat->base)});
        }
        auto *series = new QHorizontalStackedBarSeries;
        series->append(baisse);
        series->append(hausse);
        series->setBarWidth(0.7);
        // The series has to be in the chart before attachAxis, and so does each axis. The chart
        // then owns them, which is why deleting the old chart in remplace is enough.
        chart->addSeries(series);
        auto *axeY = new QBarCategoryAxis;
        axeY->append(noms);
        chart->addAxis(axeY, Qt::AlignLeft);
        series->attachAxis(axeY);
        auto *axeX = new QValueAxis;
        // The same limit on both sides keeps zero in the centre, with a margin of 10 %: a largest
        // difference of 3 gives -3.3 to 3.3. When no input moves the cost, -1 to 1 avoids a range
        // of zero width.
        axeX->setRange(-(max > 0 ? max * 1.1 : 1), max > 0 ? max * 1.1 : 1);
        axeX->setLabelFormat(QStringLiteral("%.2f"));
        axeX->setTickCount(5);
        chart->addAxis(axeX, Qt::AlignBottom);
        series->attachAxis(axeX);
    }
    // Done even without a result, so that an empty chart takes the place of the earlier one.
    remplace(chtTornade, chart);
}

void SensibilitePage::afficheTableau()
{
    // Setting 0 rows removes the earlier lines when there is no result.
    tblSensibilite->setRowCount(m_resultat ? int(m_resultat->entrees.size()) : 0);
    if (!m_resultat)
        return;
    for (int i = 0; i < m_resultat->entrees.size(); ++i) {
        const EntreeSensibilite &e = m_resultat->entrees.at(i);
        const QStringList textes = {e.nom, formatDecimal2(e.valeur), formatMonnaie(e.bas),
                                    formatMonnaie(e.haut)};
        for (int c = 0; c < textes.size(); ++c) {
            auto *item = new QTableWidgetItem(textes.at(c));
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            else
                item->setToolTip(e.nom);
            tblSensibilite->setItem(i, c, item);
        }
    }
    // Fits the three figure columns to their text; the name column is then set to take the width
    // that is left.
    tblSensibilite->resizeColumnsToContents();
    tblSensibilite->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

void SensibilitePage::afficheCourbe()
{
    auto *chart = new QChart;
    chart->setTitle(
        QStringLiteral("Coût d'une préparation selon le nombre de préparations annuelles"));
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    if (m_resultat && !m_resultat->courbe.isEmpty()) {
        auto *courbe = new QLineSeries;
        courbe->append(m_resultat->courbe);
        auto *actuel = new QScatterSeries;
        actuel->setMarkerSize(11);
        // Falls on the curve, since the middle point was computed for the same count and the same
        // inputs as base.
        actuel->append(m_resultat->preparations, m_resultat->base);
        actuel->setColor(QColor(0xc0, 0x39, 0x2b));
        chart->addSeries(courbe);
        chart->addSeries(actuel);
        auto *axeX = new QValueAxis;
        axeX->setTitleText(QStringLiteral("Préparations annuelles"));
        axeX->setLabelFormat(QStringLiteral("%.0f"));
        // Points are in ascending order of count, so the first is half the current count and the
        // last is twice it.
        axeX->setRange(m_resultat->courbe.first().x(), m_resultat->courbe.last().x());
        auto *axeY = new QValueAxis;
        axeY->setTitleText(QStringLiteral("€ par préparation"));
        axeY->setLabelFormat(QStringLiteral("%.2f"));
        // The first point is the highest when the total is positive: it divides the same total by
        // the smallest count. The factor leaves 5 % of room above it.
        axeY->setRange(0, m_resultat->courbe.first().y() * 1.05);
        chart->addAxis(axeX, Qt::AlignBottom);
        chart->addAxis(axeY, Qt::AlignLeft);
        // Both series share the two axes; with separate scales the marker would not sit on the
        // line.
        for (QAbstractSeries *s : chart->series()) {
            s->attachAxis(axeX);
            s->attachAxis(axeY);
        }
    }
    remplace(chtCourbe, chart);
}

} // namespace olmu
