// The production reference lists ("Saisie des paramètres"): salary scale by
// post, environment prices and prevention types. Lives in the "Production"
// sub-tab of the administration page once the administrator gate has been
// passed.
#pragma once

#include "reference/ReferenceRules.h"

#include <QWidget>

class QPushButton;
class QTabWidget;

namespace olmu {

class DataGrid;
class TdmdDatas;

class TfrmParametreProduction : public QWidget
{
    Q_OBJECT
public:
    // Fills `host` (its tab sheet) and becomes its child.
    explicit TfrmParametreProduction(TdmdDatas *dm, QWidget *host = nullptr);
    ~TfrmParametreProduction() override;

    void Ajoute(ListeReference liste);
    void Supprime(ListeReference liste);
    // Posts the pending edit of the three tables.
    void ValideTout();

private:
    QTabWidget *pgcMain = nullptr;
    QWidget *tsSalaires = nullptr;
    QWidget *tsEnvironnement = nullptr;
    QWidget *tsPrevention = nullptr;
    DataGrid *dbgSalaire = nullptr;
    DataGrid *dbgEnvironnement = nullptr;
    DataGrid *dbgPrevention = nullptr;
    QPushButton *btnAjouterSalaire = nullptr;
    QPushButton *btnSupprimerSalaire = nullptr;
    QPushButton *btnAjouterEnvironnement = nullptr;
    QPushButton *btnSupprimerEnvironnement = nullptr;
    QPushButton *btnAjouterPrevention = nullptr;
    QPushButton *btnSupprimerPrevention = nullptr;
    // "Maj. Date": hidden until Ctrl+Alt+Z.
    QPushButton *btnMajDate = nullptr;

    QWidget *buildPage(ListeReference liste, DataGrid *&grid, const QString &gridName,
                       QPushButton *&btnAjouter, QPushButton *&btnSupprimer);
    DataGrid *gridOf(ListeReference liste) const;
    void ActiveBoutons();

    TdmdDatas *m_dm;
};

} // namespace olmu
