// "Suivi du taux" of the periods: the rate control chart of the periods
// with preparations (rate, centre line, control limits, signals marked),
// the table of its figures, printing and export of the chart. Opened by
// the button BoutonSuiviTaux of "Périodes d'observation".
#pragma once

#include "register/SuiviTaux.h"

#include <QDialog>
#include <QPushButton>

class QChartView;
class QLabel;
class QTableWidget;

namespace olmu {

class TdmdDatas;

class SuiviTauxDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SuiviTauxDialog(TdmdDatas *dm, QWidget *parent = nullptr);

    // Reads the periods again and redraws.
    void recharge();
    const SuiviTaux &suivi() const { return m_suivi; }

private:
    QLabel *labCentre = nullptr;
    QChartView *fchSuiviTaux = nullptr;
    QTableWidget *grdSuiviTaux = nullptr;
    QPushButton *btnImprimerTaux = nullptr;
    QPushButton *btnExporterTaux = nullptr;
    QPushButton *btnFermer = nullptr;

    void dessine();
    void remplitTable();

    TdmdDatas *m_dm;
    SuiviTaux m_suivi;
};

// "Suivi du taux": stores the period being edited, then opens the window.
class BoutonSuiviTaux : public QPushButton
{
    Q_OBJECT
public:
    explicit BoutonSuiviTaux(TdmdDatas *dm, QWidget *parent = nullptr);

private:
    TdmdDatas *m_dm;
};

} // namespace olmu
