// The non-conformity reference lists ("Paramètres"): categories of drop-down
// lists and their items, stages with their points and descriptions,
// decisions, services and drugs. Lives in the "Non-conformités" sub-tab of
// the administration page once the administrator gate has been passed.
#pragma once

#include "reference/ReferenceRules.h"

#include <QWidget>

class QPushButton;
class QTabWidget;

namespace olmu {

class CodedColumnDelegate;
class DataGrid;
class TdmdDatas;

class TfrmParametreNc : public QWidget
{
    Q_OBJECT
public:
    // Fills `host` (its tab sheet) and becomes its child.
    explicit TfrmParametreNc(TdmdDatas *dm, QWidget *host = nullptr);
    ~TfrmParametreNc() override;

    CodedColumnDelegate *decisionColumn() const { return m_decisionColumn; }

    // Handlers.
    void Supprime(ListeReference liste);
    void Ajoute(ListeReference liste);
    void btnCollerPointClick();
    void btnCollerDescriptionClick();
    void btnSupprimerToutesEtapesClick();
    void btnSupprimerToutesDecisionsClick();
    void btnSupprimerTousServicesClick();
    // Rebuilds the list of the "Décision standard" column.
    void tsEtapesShow();
    // Posts the pending edit of every table of the window.
    void ValideTout();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTabWidget *pgcMain = nullptr;
    QWidget *tsEquipement = nullptr;
    QWidget *tsEtapes = nullptr;
    QWidget *tsDecision = nullptr;
    QWidget *tsService = nullptr;
    QWidget *tsMolecule = nullptr;
    DataGrid *dbgCategorie = nullptr;
    DataGrid *dbgListe = nullptr;
    DataGrid *dbgEtape = nullptr;
    DataGrid *dbgPoint = nullptr;
    DataGrid *dbgDescription = nullptr;
    DataGrid *dbgDecision = nullptr;
    DataGrid *dbgService = nullptr;
    DataGrid *dbgMolecule = nullptr;
    QPushButton *btnAjouterCategorie = nullptr; // never shown: the categories are fixed
    QPushButton *btnSupprimerCategorie = nullptr; // shown by Ctrl+Alt+Z
    QPushButton *btnAjouterListe = nullptr;
    QPushButton *btnSupprimerListe = nullptr; // shown by Ctrl+Alt+Z
    QPushButton *btnAjouterEtape = nullptr;
    QPushButton *btnSupprimerEtape = nullptr;
    QPushButton *btnAjouterPoint = nullptr;
    QPushButton *btnSupprimerPoint = nullptr;
    QPushButton *btnCollerPoint = nullptr;
    QPushButton *btnAjouterDescription = nullptr;
    QPushButton *btnSupprimerDescription = nullptr;
    QPushButton *btnCollerDescription = nullptr;
    QPushButton *btnSupprimerToutesEtapes = nullptr;
    QPushButton *btnImprimerEtapes = nullptr;
    QPushButton *btnAjouterDecision = nullptr;
    QPushButton *btnSupprimerDecision = nullptr;
    QPushButton *btnSupprimerToutesDecisions = nullptr;
    QPushButton *btnAjouterService = nullptr;
    QPushButton *btnSupprimerService = nullptr;
    QPushButton *btnSupprimerTousServices = nullptr;
    QPushButton *btnAjouterMolecule = nullptr;
    QPushButton *btnSupprimerMolecule = nullptr;

    void buildEquipement();
    void buildEtapes();
    QWidget *buildSimpleList(ListeReference liste, DataGrid *&grid, const QString &field,
                             const QString &title, const QString &gridName,
                             QPushButton *&btnAjouter, QPushButton *&btnSupprimer,
                             QPushButton **btnToutSupprimer, const QString &toutHint);
    DataGrid *makeGrid(DataTable *table, const QString &name, ListeReference liste);
    DataGrid *gridOf(ListeReference liste) const;
    QString nameField(ListeReference liste) const;
    void RevelerBoutons();
    void ActiveBoutons();
    void SupprimeTout(ToutSupprimer liste);

    TdmdDatas *m_dm;
    CodedColumnDelegate *m_decisionColumn = nullptr;
};

} // namespace olmu
