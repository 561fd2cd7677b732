// "Comparaison": two to six calculations (the real one and simulations) side
// by side: the seven components, the total, the preparations and the cost of
// one preparation, each with its difference against the first one ticked,
// and a grouped bar chart of the components; printed through the report
// preview, exported to a workbook. A locked calculation is compared only
// once its password has been given.
#pragma once

#include "costing/CostComputation.h"

#include <QList>
#include <QSet>
#include <QWidget>

class QChartView;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTableWidget;

namespace olmu {

class TdmdDatas;

class ComparaisonPage : public QWidget
{
    Q_OBJECT
public:
    explicit ComparaisonPage(TdmdDatas *dm, QWidget *parent = nullptr);

    // Reads the list of calculations again, keeping the ticks still valid.
    void chargeListe();
    // Compares the calculations ticked, in the order they were ticked.
    void compare();
    void btnImprimerClick();
    void btnExporterClick();
    // The calculations compared, in their column order.
    QList<qint64> choix() const { return m_choix; }
    const QList<ResultatsCout> &calculs() const { return m_calculs; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void coche(QListWidgetItem *item);
    void afficheTableau();
    void afficheGraphique();

    TdmdDatas *m_dm;
    QListWidget *lstCalculs = nullptr;
    QLabel *labComparaison = nullptr;
    QTableWidget *tblComparaison = nullptr;
    QChartView *chtComparaison = nullptr;
    QPushButton *btnImprimerComparaison = nullptr;
    QPushButton *btnExporterComparaison = nullptr;
    QList<qint64> m_choix;
    QSet<qint64> m_deverrouilles; // locked calculations whose password was given
    QList<ResultatsCout> m_calculs;
};

} // namespace olmu
