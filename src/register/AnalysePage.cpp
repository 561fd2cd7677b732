/*
 * Assembles the analysis tabs and decides when they are refreshed. The pivot tab reads m_table on
 * demand, the chart draws the pivot's result, and the two other tabs are told to refresh when they
 * come to the front. When the page is opened, the level, the file and the default layout are set
 * again, in that order, and a reading error is reported afterwards.
 */
#include "register/AnalysePage.h"

#include "common/Prompts.h"
#include "register/CriticitePage.h"
#include "register/DetailCellule.h"
#include "register/ParetoPage.h"
#include "register/PivotDonnees.h"
#include "register/PivotGraphique.h"
#include "storage/Datas_dmd.h"

#include <QApplication>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace olmu {

AnalysePage::AnalysePage(TdmdDatas *dm, QWidget *parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("tsAnalyse"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    pgcAnalyseNc = new QTabWidget(this);
    pgcAnalyseNc->setObjectName(QStringLiteral("pgcAnalyseNc"));
    tsAnalyseNcDonnees = new PivotDonnees;
    tsAnalyseNcDonnees->setTable(&m_table);
    tsAnalyseNcGraphe = new PivotGraphique;
    pgcAnalyseNc->addTab(tsAnalyseNcDonnees, QStringLiteral("Données"));
    pgcAnalyseNc->addTab(tsAnalyseNcGraphe, QStringLiteral("Graphique"));
    tsPareto = new ParetoPage(dm);
    pgcAnalyseNc->addTab(tsPareto, QStringLiteral("Pareto"));
    tsCriticite = new CriticitePage(dm);
    pgcAnalyseNc->addTab(tsCriticite, QStringLiteral("Criticité"));
    layout->addWidget(pgcAnalyseNc);
    // The pivot tab has no branch: it is recalculated when the page opens or the level changes,
    // not when its tab is chosen.
    connect(pgcAnalyseNc, &QTabWidget::currentChanged, this, [this] {
        if (pgcAnalyseNc->currentWidget() == tsAnalyseNcGraphe)
            tsAnalyseNcGrapheShow();
        else if (pgcAnalyseNc->currentWidget() == tsPareto)
            tsPareto->tsParetoShow();
        else if (pgcAnalyseNc->currentWidget() == tsCriticite)
            tsCriticite->tsCriticiteShow();
    });
    connect(tsAnalyseNcDonnees, &PivotDonnees::niveauChange, this, [this](NiveauAnalyse niveau) {
        // setNiveau() empties the table, so the pivot has to be recalculated; the error is checked
        // last because the reading happens during that step.
        m_table.setNiveau(niveau);
        rempliTable();
        tsAnalyseNcDonnees->recalcule();
        signaleErreur();
    });
    connect(tsAnalyseNcDonnees, &PivotDonnees::detailDemande, this,
            [this](const QString &titre, const QVector<qint64> &cles) {
                DetailCellule detail(m_dm, titre, cles, window());
                detail.exec();
            });
}

void AnalysePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show event comes from the window system, for instance when the window is
    // restored, and must not reset the layout the user has built.
    if (!event->spontaneous())
        tsAnalyseShow();
}

void AnalysePage::rempliTable()
{
    // Nothing is read here: the pivot reads the columns its layout uses.
    m_table.setFichier(m_dm->dbQualite());
}

void AnalysePage::signaleErreur()
{
    if (!m_table.erreur().isEmpty())
        prompts().information(
            this, QStringLiteral("Lecture du registre impossible : %1").arg(m_table.erreur()));
}

void AnalysePage::tsAnalyseShow()
{
    // The default layout counts non-conformities.
    m_table.setNiveau(NiveauAnalyse::NonConformite);
    rempliTable();
    tsAnalyseNcDonnees->dispositionParDefaut();
    signaleErreur();
    // currentChanged does not fire for a tab that is already in front, so it is refreshed here,
    // once the pivot has a new result to draw.
    if (pgcAnalyseNc->currentWidget() == tsAnalyseNcGraphe)
        tsAnalyseNcGrapheShow();
    else if (pgcAnalyseNc->currentWidget() == tsPareto)
        tsPareto->tsParetoShow();
    else if (pgcAnalyseNc->currentWidget() == tsCriticite)
        tsCriticite->tsCriticiteShow();
}

void AnalysePage::tsAnalyseNcGrapheShow()
{
    tsAnalyseNcGraphe->redessine(tsAnalyseNcDonnees->resultat());
}

} // namespace olmu
