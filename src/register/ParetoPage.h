// "Pareto" of the analyses: for a chosen field, level and period, the
// categories by descending count with their share and cumulative share, as
// a table and as bars with the cumulative line and the 80 % line; printed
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

class ParetoPage : public QWidget
{
    Q_OBJECT
public:
    explicit ParetoPage(TdmdDatas *dm, QWidget *parent = nullptr);

    // Lists the periods again and recomputes.
    void tsParetoShow();
    void recalcule();
    void imprime();
    const ResultatPareto &resultat() const { return m_resultat; }

private:
    QComboBox *cbbChampPareto = nullptr;
    QComboBox *cbbNiveauPareto = nullptr;
    ChoixPeriode *cbbPeriodePareto = nullptr;
    QPushButton *btnImprimerPareto = nullptr;
    QPushButton *btnExporterPareto = nullptr;
    QTableWidget *grdPareto = nullptr;
    QChartView *fchPareto = nullptr;

    void dessine();
    QString titre() const;

    TdmdDatas *m_dm;
    ResultatPareto m_resultat;
};

} // namespace olmu
