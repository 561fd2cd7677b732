// "Sensibilité" page of the calculation editor: every input of the current
// calculation moved down and up by a chosen step, the cost of one
// preparation computed again each time, the inputs ranked by the width of
// that swing and drawn as a tornado chart; under it the cost of one
// preparation along the annual preparations, the current count marked.
// Nothing is written to the calculation.
#pragma once

#include "costing/Sensibilite.h"

#include <QWidget>
#include <optional>

class QChartView;
class QDoubleSpinBox;
class QLabel;
class QTableWidget;

namespace olmu {

class TdmdDatas;

class SensibilitePage : public QWidget
{
    Q_OBJECT
public:
    explicit SensibilitePage(TdmdDatas *dm, QWidget *parent = nullptr);

    // Computes the current calculation again (the page is shown, the step changed).
    void actualise();
    const std::optional<ResultatSensibilite> &resultat() const { return m_resultat; }

private:
    void afficheTornade();
    void afficheCourbe();
    void afficheTableau();

    TdmdDatas *m_dm;
    QDoubleSpinBox *edtPasSensibilite = nullptr;
    QLabel *labBaseSensibilite = nullptr;
    QChartView *chtTornade = nullptr;
    QTableWidget *tblSensibilite = nullptr;
    QChartView *chtCourbe = nullptr;
    std::optional<ResultatSensibilite> m_resultat;
};

} // namespace olmu
