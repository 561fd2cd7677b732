// "Criticité" of the analyses: every step description ranked by
// criticality (frequency × highest gravity on the chosen axis), as a table
// and as a frequency × gravity matrix whose points carry the rank; printed
// through the report preview or exported as PDF, PNG or SVG.
#pragma once

#include "register/CausesNc.h"

#include <QWidget>

class QChartView;
class QComboBox;
class QPushButton;
class QTableWidget;

namespace olmu {

class ChoixPeriode;
class TdmdDatas;

class CriticitePage : public QWidget
{
    Q_OBJECT
public:
    explicit CriticitePage(TdmdDatas *dm, QWidget *parent = nullptr);

    void tsCriticiteShow();
    void recalcule();
    void imprime();
    const QVector<LigneCriticite> &lignes() const { return m_lignes; }

private:
    QComboBox *cbbAxeGravite = nullptr;
    ChoixPeriode *cbbPeriodeCriticite = nullptr;
    QPushButton *btnImprimerCriticite = nullptr;
    QPushButton *btnExporterCriticite = nullptr;
    QTableWidget *grdCriticite = nullptr;
    QChartView *fchCriticite = nullptr;

    void dessine();

    TdmdDatas *m_dm;
    QVector<LigneCriticite> m_lignes;
};

} // namespace olmu
