#include "register/AnalysePage.h"

#include "common/Prompts.h"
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
    layout->addWidget(pgcAnalyseNc);
    connect(pgcAnalyseNc, &QTabWidget::currentChanged, this, [this] {
        if (pgcAnalyseNc->currentWidget() == tsAnalyseNcGraphe)
            tsAnalyseNcGrapheShow();
    });
}

void AnalysePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        tsAnalyseShow();
}

void AnalysePage::tsAnalyseShow()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString erreur;
    const bool ok = m_table.remplit(m_dm->dbQualite(), &erreur);
    QApplication::restoreOverrideCursor();
    if (!ok)
        prompts().information(this, QStringLiteral("Lecture du registre impossible : %1").arg(erreur));
    tsAnalyseNcDonnees->dispositionParDefaut();
    if (pgcAnalyseNc->currentWidget() == tsAnalyseNcGraphe)
        tsAnalyseNcGrapheShow();
}

void AnalysePage::tsAnalyseNcGrapheShow()
{
    tsAnalyseNcGraphe->redessine(tsAnalyseNcDonnees->resultat());
}

} // namespace olmu
