// The calculation editor: the pages of the current calculation of the list
// ("Description", "Matériel", "Environnement", the three staff pages and
// "Résultats"). Created once, it lives inside the list's production panel.
// Each page is its own class and holds its widgets; the editor switches
// between them and answers the handlers of the window.
#pragma once

#include "costing/CalculStore.h"
#include "costing/CostComputation.h"

#include <QWidget>
#include <optional>

class QTabWidget;

namespace olmu {

class DataTable;
class DescriptionPage;
class EnvironmentPage;
class EquipmentPage;
class ResultsPage;
class SensibilitePage;
class StaffPage;
class TdmdDatas;

class TfrmCalculSimul : public QWidget
{
    Q_OBJECT
public:
    enum Page {
        PageDescription,
        PageMateriel,
        PageEnvironnement,
        PagePreparation,
        PageControle,
        PagePrevention,
        PageResultats,
        PageSensibilite
    };

    explicit TfrmCalculSimul(TdmdDatas *dm, QWidget *parent = nullptr);
    ~TfrmCalculSimul() override;

    // ---- window ---------------------------------------------------------
    void FormShow(); // fills the post tabs of the staff pages
    void FormClose(); // posts what is pending (also run when the program ends)
    int currentPage() const;
    void setCurrentPage(int page);

    // ---- "Description" ----------------------------------------------------
    void tsDescriptionExit();
    void edtCA_PASSEExit();
    void focusTitre(); // the keyboard focus to the title, to name a new calculation

    // ---- "Matériel" -------------------------------------------------------
    void tsMaterielShow();
    void tsMaterielExit();
    void FiltreMateriel(QChar lettre);
    void AfficheMateriel();
    QChar typeMateriel() const;

    // ---- "Environnement" --------------------------------------------------
    void tsEnvironnementExit();

    // ---- staff pages --------------------------------------------------------
    void tsPreparationShow();
    void tsControleShow();
    void tsPreventionShow();
    void tsPreparationExit();
    void tsControleExit();
    void tsPreventionExit();
    // Current post of a page (SA_COMPTEUR of its tab, 0 when there is none).
    qint64 posteCourant(Equipe equipe) const;

    // ---- "Résultats" --------------------------------------------------------
    void tsResultatShow();
    void Resultats();
    const std::optional<ResultatsCout> &resultats() const { return m_resultats; }
    // The results may be printed: the last run found the counts consistent.
    bool imprimable() const { return m_resultats && m_resultats->coherent; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    StaffPage *staffPage(Equipe equipe) const;
    void pageQuittee(int index);
    void pageAffichee(int index);
    void staffShow(StaffPage *page);

    TdmdDatas *m_dm;
    DataTable *m_calcul;
    int m_pageCourante = 0;
    QTabWidget *pgcMain = nullptr;
    DescriptionPage *m_description = nullptr;
    EquipmentPage *m_materiel = nullptr;
    EnvironmentPage *m_environnement = nullptr;
    StaffPage *m_personnel = nullptr;
    StaffPage *m_controle = nullptr;
    StaffPage *m_prevention = nullptr;
    ResultsPage *m_resultatsPage = nullptr;
    SensibilitePage *m_sensibilite = nullptr;
    std::optional<ResultatsCout> m_resultats;
};

} // namespace olmu
