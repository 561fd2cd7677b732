// Pie charts: labels "name 12,3 %" or "name 1 235", and a small editor that
// changes a chart while it is shown (title, labels, legend, slice colours,
// detached slices, theme). Changes last as long as the chart.
#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTableWidget;
class QChart;
class QPieSeries;
class QPieSlice;

namespace olmu {

// "Isolateur 12,3 %": a share (0..1) with one decimal and a French comma.
QString pieLabelPercent(const QString &name, double share);
// "Isolateur 1 235": a value as a whole number with thousands separators.
QString pieLabelValue(const QString &name, double value);

// Adds a slice whose name is kept apart from its label.
QPieSlice *addPieSlice(QPieSeries *series, const QString &name, double value);
// The slice's own name (its label may carry the share).
QString pieSliceName(const QPieSlice *slice);
// Rewrites every label of the series in its label mode.
void relabelPie(QPieSeries *series);
void setPieShowsValues(QPieSeries *series, bool values);
bool pieShowsValues(const QPieSeries *series);
void setPieLabelsVisible(QPieSeries *series, bool visible);
bool pieLabelsVisible(const QPieSeries *series);

// The background every chart of the program gets: a vertical gradient.
void setChartGradient(QChart *chart);

// The colours offered for a slice.
const QList<QColor> &sliceColours();

class ChartEditor : public QDialog
{
    Q_OBJECT
public:
    ChartEditor(QChart *chart, QPieSeries *series, QWidget *parent = nullptr);

    QComboBox *colourBox(int slice) const;
    QCheckBox *explodeBox(int slice) const;

private:
    QLineEdit *edtTitre = nullptr;
    QCheckBox *chkEtiquettes = nullptr;
    QRadioButton *rbPourcentages = nullptr;
    QRadioButton *rbValeurs = nullptr;
    QCheckBox *chkLegende = nullptr;
    QComboBox *cbbPositionLegende = nullptr;
    QComboBox *cbbTheme = nullptr;
    QTableWidget *dbgParts = nullptr; // name, colour, detached

    void fillSlices();
    void applyTheme(int index);

    QChart *m_chart;
    QPieSeries *m_series;
};

} // namespace olmu
