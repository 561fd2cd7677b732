// "Graphique" of the analyses: a bar chart of the current pivot layout
// (categories from the row axis, one series per column), redrawn each time
// the page is shown, saved as a PNG or SVG picture.
#pragma once

#include "register/Pivot.h"

#include <QWidget>

class QChart;
class QChartView;
class QToolBar;
class QAction;

namespace olmu {

class PivotGraphique : public QWidget
{
    Q_OBJECT
public:
    explicit PivotGraphique(QWidget *parent = nullptr);

    void redessine(const ResultatPivot &resultat);
    // Writes the chart as a picture: SVG when the name ends with ".svg",
    // PNG otherwise. False when it cannot be written.
    // PNG, or SVG by the extension; false with the reason in `erreur`.
    bool enregistre(const QString &fichier, QString *erreur = nullptr);
    void enregistreImage();
    QChart *chart() const;

private:
    QToolBar *tobNc = nullptr;
    QAction *actEnregistrer = nullptr;
    QChartView *fchNc = nullptr;
};

} // namespace olmu
