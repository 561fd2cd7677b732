// "Analyses" of the register: each time it is shown, the whole register is
// flattened into the analysis table and the default layout is set again;
// "Données" shows the pivot grid, "Graphique" its chart.
#pragma once

#include "register/AnalyseNc.h"

#include <QWidget>

class QTabWidget;

namespace olmu {

class CriticitePage;
class ParetoPage;
class PivotDonnees;
class PivotGraphique;
class TdmdDatas;

class AnalysePage : public QWidget
{
    Q_OBJECT
public:
    explicit AnalysePage(TdmdDatas *dm, QWidget *parent = nullptr);

    // Refills the table and sets the default layout.
    void tsAnalyseShow();
    // Redraws the chart from the current layout.
    void tsAnalyseNcGrapheShow();
    const TableAnalyse &table() const { return m_table; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rempliTable();
    // The reading error of the last computation, told once.
    void signaleErreur();

private:
    QTabWidget *pgcAnalyseNc = nullptr;
    PivotDonnees *tsAnalyseNcDonnees = nullptr;
    PivotGraphique *tsAnalyseNcGraphe = nullptr;
    ParetoPage *tsPareto = nullptr;
    CriticitePage *tsCriticite = nullptr;
    TdmdDatas *m_dm;
    TableAnalyse m_table;
};

} // namespace olmu
