// "Graphique" of the analyses: a bar chart of the current pivot layout
// (categories from the row axis, one series per column), redrawn each time
// the page is shown, printed through the report preview or saved as a PDF,
// PNG or SVG file.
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
    // Writes the chart: PDF or SVG after the name's extension, PNG
    // otherwise. False with the reason in `erreur` when it cannot be written.
    bool enregistre(const QString &fichier, QString *erreur = nullptr);
    void enregistreImage();
    QChart *chart() const;

private:
    QToolBar *tobNc = nullptr;
    QAction *actEnregistrer = nullptr;
    QAction *actImprimer = nullptr;
    QChartView *fchNc = nullptr;
};

} // namespace olmu
