// "Résultats" page of the calculation editor: the cost of one preparation
// and its parts, read-only.
#pragma once

#include "costing/CostComputation.h"

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

namespace olmu {

class NumberEdit;

class ResultsPage : public QWidget
{
    Q_OBJECT
public:
    explicit ResultsPage(QWidget *parent = nullptr);

    // Shows the results; none (the computation could not run) empties the boxes.
    void affiche(const std::optional<ResultatsCout> &resultats);

signals:
    // "Imprimer les résultats" (enabled only when the counts are consistent)
    // and "Graphiques".
    void imprimerDemande();
    void graphiquesDemande();

private:
    void vide();

    NumberEdit *edtCtEnvi = nullptr;
    NumberEdit *edtCtMatProd = nullptr;
    NumberEdit *edtCtMatAss = nullptr;
    NumberEdit *edtCtMatPrev = nullptr;
    NumberEdit *edtCtUnPrep = nullptr;
    NumberEdit *edtCtUnCtrl = nullptr;
    NumberEdit *edtCtUnPrev = nullptr;
    NumberEdit *edtCtTotal = nullptr;
    NumberEdit *edtPctEnvi = nullptr;
    NumberEdit *edtPctMatProd = nullptr;
    NumberEdit *edtPctMatAss = nullptr;
    NumberEdit *edtPctMatPrev = nullptr;
    NumberEdit *edtPctUnPrep = nullptr;
    NumberEdit *edtPctUnCtrl = nullptr;
    NumberEdit *edtPctUnPrev = nullptr;
    NumberEdit *edtNbrePrepa_Et = nullptr;
    NumberEdit *edtNbrePrepa_Ex = nullptr;
    NumberEdit *edtNbreCtrl_Et = nullptr;
    NumberEdit *edtNbreCtrl_Ex = nullptr;
    NumberEdit *edtCoutPrepa = nullptr;
    QLabel *labErreur = nullptr;
    QPushButton *btnImprimer = nullptr;
    QPushButton *btnGraphiques = nullptr;
};

} // namespace olmu
