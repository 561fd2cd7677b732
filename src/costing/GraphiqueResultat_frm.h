// The chart window of the results: seven pie charts, one a page, with
// print, edit and export of the chart shown.
#pragma once

#include "costing/CostComputation.h"
#include "report/Report.h"

#include <QDialog>

class QChart;
class QChartView;
class QPieSeries;
class QPushButton;
class QStatusBar;
class QTabWidget;

namespace olmu {

class TfrmGraphiqueResultat : public QDialog
{
    Q_OBJECT
public:
    // Built afresh from the results of the last computation.
    explicit TfrmGraphiqueResultat(const ResultatsCout &resultats, QWidget *parent = nullptr);

    int pageCount() const;
    QChartView *view(int page) const;
    QChart *chart(int page) const;
    QPieSeries *series(int page) const;

    void btnImprimerClick();
    void btnModifierGraphiqueClick();
    void btnExporterClick();
    void btnFermerClick();

    // The chart of a page on a landscape A4 sheet with 5 % margins.
    report::Document documentGraphique(int page) const;
    // Writes the chart of a page as PNG, JPEG, SVG or PDF (from the extension).
    bool exporteGraphique(int page, const QString &fileName, QString *error = nullptr) const;

protected:
    bool event(QEvent *event) override;

private:
    QTabWidget *pgcGraphiques = nullptr;
    QPushButton *btnImprimer = nullptr;
    QPushButton *btnModifierGraphique = nullptr;
    QPushButton *btnExporter = nullptr;
    QPushButton *btnFermer = nullptr;
    QStatusBar *stbAide = nullptr;
};

} // namespace olmu
