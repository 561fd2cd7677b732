/*
 * Shows the control chart of the non-conformity rate as a summary sentence, a graph and a table,
 * and provides the button that opens it. The constructor builds the widgets and then calls
 * recharge, which reads the periods, computes the result into m_suivi and has dessine and
 * remplitTable display it. Both take their data from m_suivi alone, so it must be filled before
 * they run. A point's index in m_suivi.points is its x position in the graph and its row in the
 * table.
 */
#include "register/SuiviTauxDialog.h"

#include "common/ChartTools.h"
#include "common/HostTab.h"
#include "common/Prompts.h"
#include "storage/Datas_dmd.h"
#include "storage/GCode.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

namespace olmu {

namespace {

const QString Titre = QStringLiteral("Suivi du taux de non-conformités");

// The series has no parent: the caller owns it until QChart::addSeries takes it over.
QLineSeries *ligne(const QString &nom, const QColor &couleur, Qt::PenStyle style, double largeur)
{
    auto *s = new QLineSeries;
    s->setName(nom);
    QPen pen(couleur);
    pen.setStyle(style);
    pen.setWidthF(largeur);
    s->setPen(pen);
    return s;
}

QScatterSeries *marques(const QString &nom, const QColor &couleur, double taille,
                        QScatterSeries::MarkerShape forme)
{
    auto *s = new QScatterSeries;
    s->setName(nom);
    s->setColor(couleur);
    s->setBorderColor(couleur.darker(140));
    s->setMarkerSize(taille);
    s->setMarkerShape(forme);
    return s;
}

} // namespace

// Every widget must exist before the closing call to recharge, which writes to the label, the
// chart and the table.
SuiviTauxDialog::SuiviTauxDialog(TdmdDatas *dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmSuiviTaux"));
    setWindowTitle(QStringLiteral("Suivi du taux"));
    resizeWithinScreen(this, QSize(1000, 680));
    auto *layout = new QVBoxLayout(this);
    labCentre = new QLabel(this);
    labCentre->setObjectName(QStringLiteral("labCentre"));
    labCentre->setWordWrap(true);
    layout->addWidget(labCentre);

    fchSuiviTaux = new QChartView(this);
    fchSuiviTaux->setObjectName(QStringLiteral("fchSuiviTaux"));
    fchSuiviTaux->setRenderHint(QPainter::Antialiasing);
    fchSuiviTaux->setChart(new QChart);
    // Set once here, because dessine keeps the same QChart and replaces only its title, series and
    // axes.
    fchSuiviTaux->chart()->legend()->setAlignment(Qt::AlignBottom);
    fchSuiviTaux->setMinimumHeight(300);

    grdSuiviTaux = new QTableWidget(this);
    grdSuiviTaux->setObjectName(QStringLiteral("grdSuiviTaux"));
    grdSuiviTaux->setColumnCount(8);
    // The order of these titles must match the list of texts built in remplitTable, which also
    // right-aligns columns 2 to 6 by number.
    grdSuiviTaux->setHorizontalHeaderLabels(
        {QStringLiteral("Début"), QStringLiteral("Fin"), QStringLiteral("Préparations"),
         QStringLiteral("Non-conformités"), QStringLiteral("Taux %"), QStringLiteral("LIC %"),
         QStringLiteral("LSC %"), QStringLiteral("Signal")});
    grdSuiviTaux->verticalHeader()->hide();
    grdSuiviTaux->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSuiviTaux->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSuiviTaux->horizontalHeader()->setStretchLastSection(true);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(fchSuiviTaux);
    split->addWidget(grdSuiviTaux);
    // Extra height is shared 3 to 2 between graph and table; the user can still move the divider.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    btnImprimerTaux = new QPushButton(QStringLiteral("Imprimer"), this);
    btnImprimerTaux->setObjectName(QStringLiteral("btnImprimerTaux"));
    btnImprimerTaux->setStatusTip(QStringLiteral("Affiche l'aperçu du graphique avant impression"));
    btnExporterTaux = new QPushButton(QStringLiteral("Exporter"), this);
    btnExporterTaux->setObjectName(QStringLiteral("btnExporterTaux"));
    btnExporterTaux->setStatusTip(QStringLiteral("Enregistre le graphique en PDF, PNG ou SVG"));
    btnFermer = new QPushButton(QStringLiteral("Fermer"), this);
    btnFermer->setObjectName(QStringLiteral("btnFermer"));
    btnFermer->setDefault(true);
    auto *bar = new QHBoxLayout;
    bar->addWidget(btnImprimerTaux);
    bar->addWidget(btnExporterTaux);
    bar->addStretch(1);
    bar->addWidget(btnFermer);
    layout->addLayout(bar);
    // The chart view is read through this at the moment of the click, so what is printed or
    // exported is the graph as last drawn.
    connect(btnImprimerTaux, &QPushButton::clicked, this,
            [this] { imprimeGraphiqueUi(this, fchSuiviTaux, Titre); });
    connect(btnExporterTaux, &QPushButton::clicked, this,
            [this] { exporteGraphiqueUi(this, fchSuiviTaux, Titre); });
    connect(btnFermer, &QPushButton::clicked, this, &QDialog::accept);
    recharge();
}

// Reads the database again and refreshes all three parts of the window from the new result. An
// empty list of periods is a normal outcome and gives no message, unlike a failed read, which
// returns nullopt.
void SuiviTauxDialog::recharge()
{
    QString erreur;
    const auto periodes = PeriodesTaux(m_dm->dbQualite(), &erreur);
    if (!periodes)
        prompts().information(this, QStringLiteral("Lecture des périodes impossible : %1").arg(erreur));
    // After a failed read the calculation runs on an empty list, so the graph and table are
    // emptied and do not keep points from an earlier reading.
    m_suivi = CalculeSuiviTaux(periodes.value_or(QVector<PeriodeTaux> {}));
    int horsLimites = 0, series = 0;
    for (const PointTaux &p : std::as_const(m_suivi.points)) {
        // Each flag adds 0 or 1. The two counts are independent: a period outside the limits that
        // also belongs to a run is counted in both.
        horsLimites += p.horsLimites;
        series += p.serie;
    }
    if (!m_suivi.centre)
        labCentre->setText(QStringLiteral("Aucune période n'a de préparations : saisissez le "
                                          "nombre de préparations des périodes pour suivre le taux."));
    else
        labCentre->setText(
            QStringLiteral("Taux moyen (ligne centrale) : %1 % sur %2 période(s) ; %3 période(s) hors "
                           "des limites de contrôle, %4 dans une série d'au moins %5 du même côté.")
                .arg(formatDecimal3(*m_suivi.centre))
                .arg(m_suivi.points.size())
                .arg(horsLimites)
                .arg(series)
                .arg(LongueurSerie));
    dessine();
    remplitTable();
}

// Rebuilds the graph from m_suivi. Periods are placed at x = 0, 1, 2 and so on, evenly spaced
// whatever their dates or lengths, and each one occupies the width from i - 0.5 to i + 0.5.
void SuiviTauxDialog::dessine()
{
    QChart *c = fchSuiviTaux->chart();
    // The chart owns its series and deletes them here, so no pointer to a series may be kept from
    // one drawing to the next.
    c->removeAllSeries();
    for (QAbstractAxis *axe : c->axes())
        c->removeAxis(axe);
    c->setTitle(Titre);
    // Without points the chart keeps only its title. Leaving here also protects the code below,
    // which reads the centre without testing it: it is set whenever there is at least one point.
    if (m_suivi.points.isEmpty())
        return;
    auto *taux = ligne(QStringLiteral("Taux"), couleursGraphique().at(0), Qt::SolidLine, 2);
    taux->setPointsVisible(true);
    auto *centre = ligne(QStringLiteral("Ligne centrale"), QColor(0x59A14F), Qt::DashLine, 1.5);
    auto *lsc = ligne(QStringLiteral("Limite supérieure"), QColor(0xE15759), Qt::DotLine, 1.5);
    auto *lic = ligne(QStringLiteral("Limite inférieure"), QColor(0xE15759), Qt::DotLine, 1.5);
    auto *hors = marques(QStringLiteral("Hors limites"), QColor(0xE15759), 14,
                         QScatterSeries::MarkerShapeCircle);
    auto *serie = marques(QStringLiteral("Série de %1").arg(LongueurSerie), QColor(0xF28E2B), 10,
                          QScatterSeries::MarkerShapeRectangle);
    double max = 0;
    for (int i = 0; i < m_suivi.points.size(); ++i) {
        const PointTaux &p = m_suivi.points.at(i);
        taux->append(i, p.taux);
        // Limits drawn as steps: each period's own across its width.
        lsc->append(i - 0.5, p.lsc);
        // Limits of 9 and then 12 give the points (-0.5, 9), (0.5, 9), (0.5, 12), (1.5, 12): the
        // line jumps vertically at the boundary between the two periods.
        lsc->append(i + 0.5, p.lsc);
        lic->append(i - 0.5, p.lic);
        lic->append(i + 0.5, p.lic);
        if (p.horsLimites)
            hors->append(i, p.taux);
        if (p.serie)
            serie->append(i, p.taux);
        // The upper limit is never below the centre line or the lower limit, so comparing it and
        // the rate is enough to find the highest value drawn.
        max = std::max({max, p.taux, p.lsc});
    }
    // Two points suffice for a horizontal line across the full width of the periods, from -0.5 to
    // 1.5 when there are two.
    centre->append(-0.5, *m_suivi.centre);
    centre->append(double(m_suivi.points.size()) - 0.5, *m_suivi.centre);
    // Series are drawn in the order they are added, so the limits and the centre line lie beneath
    // the rate, and the signal marks lie on top. The casts give the list a single element type.
    for (QAbstractSeries *s : {static_cast<QAbstractSeries *>(lsc), static_cast<QAbstractSeries *>(lic),
                               static_cast<QAbstractSeries *>(centre), static_cast<QAbstractSeries *>(taux),
                               static_cast<QAbstractSeries *>(serie), static_cast<QAbstractSeries *>(hors)})
        c->addSeries(s);
    // The lower limit's name once in the legend.
    const auto marqueurs = c->legend()->markers(lic);
    // Legend markers exist only once the series is in the chart, so this has to follow addSeries.
    // The lower limit keeps its line but gets no legend entry; it shares the colour and dots of
    // the upper one.
    for (auto *m : marqueurs)
        m->setVisible(false);
    auto *axeX = new QCategoryAxis;
    axeX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    const int n = int(m_suivi.points.size());
    // Rounds n / 12 up: 12 periods give a step of 1, 13 give 2 and so 7 labels, 30 give 3 and so
    // 10 labels.
    const int pas = std::max(1, (n + 11) / 12); // about twelve labels at most
    for (int i = 0; i < n; i += pas)
        axeX->append(m_suivi.points.at(i).periode.debut.toString(QStringLiteral("dd/MM/yy"))
                         + QString(i / pas / 1000, QChar(0x200B)),
                     i);
    // The half unit at each end leaves room for the full width of the first and last limit steps.
    axeX->setRange(-0.5, n - 0.5);
    axeX->setTitleText(QStringLiteral("Début de la période"));
    auto *axeY = new QValueAxis;
    // The factor leaves a tenth of headroom, so a highest value of 10 is passed as 11.
    regleAxeValeurs(axeY, max * 1.1, false);
    axeY->setLabelFormat(QStringLiteral("%.2f"));
    axeY->setTitleText(QStringLiteral("Taux %"));
    c->addAxis(axeX, Qt::AlignBottom);
    c->addAxis(axeY, Qt::AlignLeft);
    // A series can be attached only to axes already added to the chart. All of them share this one
    // pair, which keeps rates, limits and marks on the same scale.
    for (QAbstractSeries *s : c->series()) {
        s->attachAxis(axeX);
        s->attachAxis(axeY);
    }
}

// Fills one row per point, in the order of the graph. The row count is set first because setItem
// needs an existing cell; the table owns the items and deletes those it replaces.
void SuiviTauxDialog::remplitTable()
{
    grdSuiviTaux->setRowCount(int(m_suivi.points.size()));
    for (int i = 0; i < m_suivi.points.size(); ++i) {
        const PointTaux &p = m_suivi.points.at(i);
        QStringList signal;
        if (p.horsLimites)
            signal << QStringLiteral("hors limites");
        if (p.serie)
            signal << QStringLiteral("série");
        // The end date may be missing, since the query requires only a start date; its cell is
        // then left blank.
        const QStringList textes = {formatDate(p.periode.debut),
                                    p.periode.fin.isValid() ? formatDate(p.periode.fin) : QString(),
                                    formatEntier(double(p.periode.preparations)),
                                    formatEntier(double(p.periode.nc)), formatDecimal3(p.taux),
                                    formatDecimal3(p.lic), formatDecimal3(p.lsc),
                                    signal.join(QStringLiteral(", "))};
        for (int c = 0; c < textes.size(); ++c) {
            auto *item = new QTableWidgetItem(textes.at(c));
            if (c >= 2 && c <= 6)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A period with at least one signal has its whole row in bold, not just the last cell.
            if (!signal.isEmpty()) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            grdSuiviTaux->setItem(i, c, item);
        }
    }
    // Done once the texts are in place, as the widths are measured from them.
    grdSuiviTaux->resizeColumnsToContents();
}

BoutonSuiviTaux::BoutonSuiviTaux(TdmdDatas *dm, QWidget *parent)
    : QPushButton(QStringLiteral("Suivi du taux"), parent), m_dm(dm)
{
    setObjectName(QStringLiteral("btnSuiviTaux"));
    setStatusTip(QStringLiteral("Affiche la carte de contrôle du taux de non-conformités des périodes"));
    // The dialog queries the database and does not look at tblPeriodeQualite, so ValideSaisie must
    // run before it is constructed: the constructor already reads the periods. A new dialog is
    // built at each click and destroyed when exec returns, so every opening shows a fresh reading.
    connect(this, &QPushButton::clicked, this, [this] {
        ValideSaisie(m_dm->tblPeriodeQualite);
        SuiviTauxDialog dlg(m_dm, window());
        dlg.exec();
    });
}

} // namespace olmu
