/*
 * Lets the user tick calculations and shows their figures as a table and a bar chart, which can be
 * printed or exported. m_choix holds the ticked keys in ticking order, its first being the
 * reference, and m_deverrouilles the locked ones whose password was accepted. Loading the list or
 * accepting a change of tick updates m_choix, then calls compare(), which refills m_calculs and
 * redraws both views. Printing and exporting read m_calculs, so they give the figures on screen
 * without computing again.
 */
#include "costing/ComparaisonPage.h"

#include "common/DataWidgets.h"
#include "common/Prompts.h"
#include "common/ReportPreview.h"
#include "costing/CalculFields.h"
#include "costing/Comparaison.h"
#include "costing/EtatComparaison.h"
#include "costing/LockPassword.h"
#include "report/ReportRender.h"
#include "storage/Datas_dmd.h"
#include "storage/GCode.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QPainter>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace olmu {

namespace {

// The key travels with the list item, since titles may be empty or identical.
constexpr int RoleCle = Qt::UserRole;

// Short names of the components under the bars.
QString nomCourt(Composante c)
{
    switch (c) {
    case Composante::Environnement:
        return QStringLiteral("Environnement");
    case Composante::MaterielProduction:
        return QStringLiteral("Mat. production");
    case Composante::MaterielAssocie:
        return QStringLiteral("Mat. associé");
    case Composante::MaterielPrevention:
        return QStringLiteral("Mat. prévention");
    case Composante::PersonnelPreparation:
        return QStringLiteral("Pers. préparation");
    case Composante::PersonnelControle:
        return QStringLiteral("Pers. contrôle");
    case Composante::PersonnelPrevention:
        return QStringLiteral("Pers. prévention");
    }
    return {};
}

// The row headings, short enough to leave the room to the figures.
QString libelleCourt(int ligne)
{
    // The index must not be negative: unlike libelleLigneComparaison, only the upper bound is
    // tested before at() is called.
    if (ligne < NombreComposantes)
        return nomCourt(toutesComposantes().at(ligne));
    switch (LigneComparaison(ligne)) {
    case LigneComparaison::Total:
        return QStringLiteral("Total");
    case LigneComparaison::Preparations:
        return QStringLiteral("Préparations annuelles");
    case LigneComparaison::CoutPreparation:
        return QStringLiteral("Coût d'une préparation");
    }
    return {};
}

// A title cut between words into lines of about 22 characters.
QString surPlusieursLignes(const QString &titre)
{
    // Words are added while the line, a space and the next word fit in 22 characters. "Calcul des
    // préparations injectables" takes three lines, because 10 + 1 + 12 and then 12 + 1 + 11 both
    // exceed 22. A longer word stays whole on its own line, repeated spaces collapse, and an empty
    // title gives an empty string.
    QStringList lignes;
    QString ligne;
    for (const QString &mot : titre.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!ligne.isEmpty() && ligne.size() + 1 + mot.size() > 22) {
            lignes << ligne;
            ligne.clear();
        }
        ligne += (ligne.isEmpty() ? QString() : QStringLiteral(" ")) + mot;
    }
    if (!ligne.isEmpty())
        lignes << ligne;
    return lignes.join(QLatin1Char('\n'));
}

} // namespace

// Builds the choice on the left and the results on the right, with stretch 1 to 3. The list is
// loaded last because chargeListe() ends in compare(), which already uses the label, both buttons,
// the table and the chart.
ComparaisonPage::ComparaisonPage(TdmdDatas *dm, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("tsComparaison"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(new TitleBand(QStringLiteral("Comparaison des calculs et des simulations")));

    auto *h = new QHBoxLayout;
    auto *gauche = new QVBoxLayout;
    auto *invite = new QLabel(QStringLiteral(
        "Cochez de 2 à 6 calculs ; le premier coché sert de référence aux écarts :"));
    invite->setWordWrap(true);
    gauche->addWidget(invite);
    lstCalculs = new QListWidget;
    lstCalculs->setObjectName(QStringLiteral("lstCalculsComparaison"));
    lstCalculs->setMinimumWidth(240);
    gauche->addWidget(lstCalculs, 1);
    labComparaison = new QLabel;
    labComparaison->setObjectName(QStringLiteral("labComparaison"));
    labComparaison->setWordWrap(true);
    gauche->addWidget(labComparaison);
    btnImprimerComparaison = boutonCout(QStringLiteral("Imprimer"), QStringLiteral("imprimer"),
                                        QStringLiteral("Imprime la comparaison"));
    btnImprimerComparaison->setObjectName(QStringLiteral("btnImprimerComparaison"));
    btnExporterComparaison = boutonCout(QStringLiteral("Exporter"), QStringLiteral("exporter"),
                                        QStringLiteral("Exporte la comparaison vers un classeur"));
    btnExporterComparaison->setObjectName(QStringLiteral("btnExporterComparaison"));
    auto *boutons = new QHBoxLayout;
    boutons->addWidget(btnImprimerComparaison);
    boutons->addWidget(btnExporterComparaison);
    boutons->addStretch(1);
    gauche->addLayout(boutons);
    h->addLayout(gauche, 1);

    auto *droite = new QVBoxLayout;
    tblComparaison = new QTableWidget;
    tblComparaison->setObjectName(QStringLiteral("tblComparaison"));
    tblComparaison->setAccessibleName(QStringLiteral("Calculs comparés"));
    tblComparaison->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblComparaison->setSelectionMode(QAbstractItemView::NoSelection);
    tblComparaison->setWordWrap(true);
    tblComparaison->setMinimumHeight(300);
    tblComparaison->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    droite->addWidget(tblComparaison, 3);
    chtComparaison = new QChartView;
    chtComparaison->setObjectName(QStringLiteral("chtComparaison"));
    chtComparaison->setRenderHint(QPainter::Antialiasing);
    chtComparaison->setMinimumHeight(280);
    droite->addWidget(chtComparaison, 2);
    h->addLayout(droite, 3);
    v->addLayout(h, 1);

    // itemChanged is emitted for a change of text or tooltip as well as of tick, so coche() has to
    // work out from the check state and m_choix whether anything is to be done.
    connect(lstCalculs, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *item) { coche(item); });
    connect(btnImprimerComparaison, &QPushButton::clicked, this, [this] { btnImprimerClick(); });
    connect(btnExporterComparaison, &QPushButton::clicked, this, [this] { btnExporterClick(); });
    chargeListe();
}

// Reloads whenever the page is shown, so that titles, locks and deletions changed meanwhile are
// taken into account.
void ComparaisonPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    chargeListe();
}

void ComparaisonPage::chargeListe()
{
    ValideSaisie(m_dm->tblCalcul);
    // Keeps the rebuilding of the list from reaching coche(), which could ask for a password or
    // run a comparison for a tick that is merely being restored.
    const QSignalBlocker bloque(lstCalculs);
    lstCalculs->clear();
    QList<qint64> gardes;
    const QList<CalculChoisissable> liste = CalculsChoisissables(m_dm->dbMain());
    for (const CalculChoisissable &c : liste) {
        auto *item = new QListWidgetItem(c.titre.isEmpty() ? QStringLiteral("(sans titre)")
                                                           : c.titre);
        item->setData(RoleCle, c.cle);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        if (c.verrouille) {
            item->setToolTip(QStringLiteral("Verrouillé : son mot de passe sera demandé"));
            item->setText(item->text() + QStringLiteral(" (verrouillé)"));
        } else {
            item->setToolTip(item->text());
            // Once a calculation is no longer locked, its earlier unlocking is forgotten. If it is
            // locked again later, its password will be asked for.
            m_deverrouilles.remove(c.cle);
        }
        // A tick survives the reload unless the calculation has become locked without its password
        // having been given on this page.
        const bool garde = m_choix.contains(c.cle)
            && (!c.verrouille || m_deverrouilles.contains(c.cle));
        item->setCheckState(garde ? Qt::Checked : Qt::Unchecked);
        lstCalculs->addItem(item);
        if (garde)
            gardes.append(c.cle);
    }
    // gardes follows the stored order, so m_choix is filtered rather than replaced by it. If 7 was
    // ticked before 3, gardes holds 3, 7 but m_choix stays 7, 3 and 7 remains the reference. Keys
    // of deleted calculations drop out here.
    QList<qint64> choix;
    for (qint64 cle : std::as_const(m_choix)) {
        if (gardes.contains(cle))
            choix.append(cle);
    }
    m_choix = choix;
    compare();
}

// Applies one change of tick to m_choix. A refused tick is taken back and leaves m_choix and the
// displayed comparison as they were.
void ComparaisonPage::coche(QListWidgetItem *item)
{
    const qint64 cle = item->data(RoleCle).toLongLong();
    // Signals are blocked because unticking would otherwise re-enter coche() and run compare(),
    // which would overwrite the message about the maximum set below.
    const auto decoche = [this, item] {
        const QSignalBlocker bloque(lstCalculs);
        item->setCheckState(Qt::Unchecked);
    };
    if (item->checkState() != Qt::Checked) {
        // When the reference is unticked, the next calculation in ticking order takes its place.
        // The key stays in m_deverrouilles, so ticking it again does not ask for the password.
        m_choix.removeAll(cle);
        compare();
        return;
    }
    // The item changed in some other way while ticked. Appending its key again would make
    // CompareCalculs refuse the choice as a duplicate.
    if (m_choix.contains(cle))
        return;
    if (m_choix.size() >= ComparaisonMax) {
        decoche();
        labComparaison->setText(QStringLiteral("Vous ne pouvez comparer que %1 calculs au plus.")
                                    .arg(ComparaisonMax));
        return;
    }
    // The lock and password are read again from the database, as they may have changed since the
    // list was loaded. Only the row of this key, locked and not yet unlocked, leads to a prompt.
    for (const CalculChoisissable &c : CalculsChoisissables(m_dm->dbMain())) {
        if (c.cle != cle || !c.verrouille || m_deverrouilles.contains(cle))
            continue;
        if (!DemandeMotDePasseCalcul(this, c.passe,
                                     QStringLiteral("Pour comparer « %1 », saisissez son mot de passe :")
                                         .arg(c.titre))) {
            decoche();
            return;
        }
        m_deverrouilles.insert(cle);
    }
    m_choix.append(cle);
    compare();
}

// Recomputes everything from m_choix. The old results are cleared first, so too few ticks or a
// failure empties both views and disables both buttons instead of leaving outdated figures.
void ComparaisonPage::compare()
{
    m_calculs.clear();
    QString error;
    if (m_choix.size() >= ComparaisonMin) {
        // The override cursor is a stack, so each set needs its restore. Nothing may return
        // between the two calls.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto calculs = CompareCalculs(m_dm->dbMain(), m_choix, &error);
        QApplication::restoreOverrideCursor();
        if (calculs)
            m_calculs = *calculs;
    } else {
        error = QStringLiteral("Cochez au moins deux calculs pour les comparer.");
    }
    labComparaison->setText(error);
    btnImprimerComparaison->setEnabled(!m_calculs.isEmpty());
    btnExporterComparaison->setEnabled(!m_calculs.isEmpty());
    afficheTableau();
    afficheGraphique();
}

void ComparaisonPage::afficheTableau()
{
    // clear() removes the headings along with the cells but keeps the dimensions, which are
    // therefore set afterwards, to 0 by 0 when there is nothing to compare.
    tblComparaison->clear();
    tblComparaison->setRowCount(m_calculs.isEmpty() ? 0 : NombreLignesComparaison);
    tblComparaison->setColumnCount(int(m_calculs.size()));
    if (m_calculs.isEmpty())
        return;
    // Titles on several lines rather than cut; the full title as a tip.
    for (qsizetype i = 0; i < m_calculs.size(); ++i) {
        auto *tete = new QTableWidgetItem(surPlusieursLignes(m_calculs.at(i).titre));
        tete->setToolTip(m_calculs.at(i).titre);
        tblComparaison->setHorizontalHeaderItem(int(i), tete);
    }
    for (int ligne = 0; ligne < NombreLignesComparaison; ++ligne) {
        auto *tete = new QTableWidgetItem(libelleCourt(ligne));
        tete->setToolTip(libelleLigneComparaison(ligne));
        tblComparaison->setVerticalHeaderItem(ligne, tete);
    }
    for (int ligne = 0; ligne < NombreLignesComparaison; ++ligne) {
        // The first column supplies the reference for the whole row.
        const double reference = figureComparaison(m_calculs.first(), ligne);
        for (qsizetype i = 0; i < m_calculs.size(); ++i) {
            const double v = figureComparaison(m_calculs.at(i), ligne);
            QString texte = texteFigureComparaison(v, ligne);
            // Every column but the reference gets a second line with its difference.
            if (i > 0)
                texte += QLatin1Char('\n') + texteEcartComparaison(v, reference, ligne);
            auto *cell = new QTableWidgetItem(texte);
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The rows from Total onwards, which follow the components, are set in bold.
            if (ligne >= int(LigneComparaison::Total)) {
                QFont f = cell->font();
                f.setBold(true);
                cell->setFont(f);
            }
            tblComparaison->setItem(ligne, int(i), cell);
        }
    }
    tblComparaison->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Row heights follow their contents, so that the two-line cells are not cut.
    tblComparaison->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

// Builds a new chart on each call and swaps it in. Without results it keeps only its title and
// legend, which clears the previous bars.
void ComparaisonPage::afficheGraphique()
{
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("Composantes du coût annuel"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);
    if (!m_calculs.isEmpty()) {
        auto *series = new QBarSeries;
        double max = 0;
        // Each calculation is a bar set with one value per component. Values and categories are
        // matched by position, so both loops must go through toutesComposantes() in the same
        // order.
        for (const ResultatsCout &r : std::as_const(m_calculs)) {
            auto *set = new QBarSet(r.titre);
            for (Composante c : toutesComposantes()) {
                *set << r.composante(c);
                max = std::max(max, r.composante(c));
            }
            series->append(set);
        }
        chart->addSeries(series);
        QStringList categories;
        for (Composante c : toutesComposantes())
            categories << nomCourt(c);
        auto *axeX = new QBarCategoryAxis;
        axeX->append(categories);
        // An axis must belong to the chart before the series is attached to it, and so must the
        // series, hence addSeries() and addAxis() before attachAxis().
        chart->addAxis(axeX, Qt::AlignBottom);
        series->attachAxis(axeX);
        auto *axeY = new QValueAxis;
        axeY->setLabelFormat(QStringLiteral("%.0f"));
        axeY->setTitleText(QStringLiteral("€ par an"));
        // Leaves 5 % above the tallest bar: a maximum of 200000 gives an axis up to 210000. When
        // all components are 0, the range 0 to 1 avoids an axis of no height.
        axeY->setRange(0, max > 0 ? max * 1.05 : 1);
        chart->addAxis(axeY, Qt::AlignLeft);
        series->attachAxis(axeY);
    }
    // setChart() takes ownership of the new chart and hands the previous one back to the caller,
    // so it is deleted here, once the view no longer uses it.
    QChart *ancien = chtComparaison->chart();
    chtComparaison->setChart(chart);
    delete ancien;
}

void ComparaisonPage::btnImprimerClick()
{
    if (m_calculs.isEmpty())
        return;
    // The date is taken at the moment of printing, whereas the figures date from the last
    // compare().
    ReportPreview::preview(etatComparaison(m_calculs, QDate::currentDate()), this);
}

void ComparaisonPage::btnExporterClick()
{
    if (m_calculs.isEmpty())
        return;
    const QString fichier = choisitFichierSortie(
        this, QStringLiteral("Exporter la comparaison"),
        QString::fromLatin1(NomFichierComparaison) + QStringLiteral(".xlsx"),
        QStringLiteral("Classeur Excel (*.xlsx)"), QStringLiteral(".xlsx"));
    // Without a file name, nothing is written and no message appears.
    if (fichier.isEmpty())
        return;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok
        = report::writeXlsx(etatComparaison(m_calculs, QDate::currentDate()), fichier, &error);
    // The normal cursor is back before the failure message opens. A successful export is not
    // announced.
    QApplication::restoreOverrideCursor();
    if (!ok)
        prompts().information(this, QStringLiteral("L'export n'a pas pu être écrit : %1").arg(error));
}

} // namespace olmu
