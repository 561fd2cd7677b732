// The calculation editor: the pages of the current calculation of the list
// ("Description", "Matériel", "Environnement", the three staff pages and
// "Résultats"). Created once, it lives inside the list's production panel.
#pragma once

#include "costing/CalculStore.h"
#include "costing/CostComputation.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableView;

namespace olmu {

class BandeOnglets;
class DataGrid;
class DataTable;
class NumberEdit;
class TdmdDatas;

// The in-memory list of prevention types of one staff line: "Se" (ticked
// when selected) and "Désignation".
class ListeTypesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ListeTypesModel(QObject *parent = nullptr);
    void setListe(const QList<ChoixTypePrevention> &liste);
    const QList<ChoixTypePrevention> &liste() const { return m_liste; }
    // Sets every row to not selected, percentage 0, then applies `selection`.
    void charge(const QHash<qint64, double> &selection);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void selectionEdited(); // the user ticked or unticked a type

private:
    QList<ChoixTypePrevention> m_liste;
};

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
        PageResultats
    };

    explicit TfrmCalculSimul(TdmdDatas *dm, QWidget *parent = nullptr);
    ~TfrmCalculSimul() override;

    // ---- window ---------------------------------------------------------
    void FormShow(); // fills the post tabs of the staff pages
    void FormClose(); // posts what is pending (also run when the program ends)
    QTabWidget *pgcMain = nullptr;

    // ---- "Description" ----------------------------------------------------
    void tsDescriptionExit();
    void edtCA_TITREExit();
    void edtCA_PASSEExit();
    QLineEdit *edtCA_TITRE = nullptr;
    QPlainTextEdit *edtCA_DESCRIPTIF = nullptr;
    NumberEdit *edtCA_PREP_ETA = nullptr;
    NumberEdit *edtCA_PREP_EXT = nullptr;
    NumberEdit *edtCA_CTRL_ETA = nullptr;
    NumberEdit *edtCA_CTRL_EXT = nullptr;
    QComboBox *cbbCA_VEROUILLE = nullptr;
    QLineEdit *edtCA_PASSE = nullptr;

    // ---- "Matériel" -------------------------------------------------------
    void tsMaterielShow();
    void tsMaterielExit();
    void tbcMatProductionChange(int index);
    void btnAjouterMaterielClick();
    void btnSupprimerMaterielClick();
    void edtMA_NOMExit();
    void FiltreMateriel(QChar lettre);
    void AfficheMateriel();
    QChar typeMateriel() const { return m_typeMateriel; }
    QTabBar *tbcMatProduction = nullptr;
    DataGrid *dbgMatProduction = nullptr;
    QLabel *labMatProductionPied = nullptr;
    QLabel *labMA_NOM = nullptr;
    QLineEdit *edtMA_NOM = nullptr;
    NumberEdit *edtMA_NBRE_PREP = nullptr;
    NumberEdit *edtMA_CT_ACQUISITION = nullptr;
    NumberEdit *edtMA_AN_FONCT = nullptr;
    NumberEdit *edtMA_AN_CHOIX = nullptr;
    NumberEdit *edtMA_CT_MAINTENANCE = nullptr;
    QPushButton *btnAjouterMateriel = nullptr;
    QPushButton *btnSupprimerMateriel = nullptr;

    // ---- "Environnement" --------------------------------------------------
    void tsEnvironnementExit();
    QTabWidget *pgcEnvironnement = nullptr;
    QLabel *labSurface = nullptr;
    NumberEdit *edtCA_FT_SURFACE = nullptr;
    NumberEdit *edtCA_FT_DECONTAMINATION = nullptr;
    NumberEdit *edtCA_FT_COMPTAGE = nullptr;
    NumberEdit *edtCA_FT_DECHET = nullptr;
    NumberEdit *edtCA_FT_ISOLATEUR = nullptr;
    NumberEdit *edtCA_FT_HOTTE = nullptr;
    NumberEdit *edtCA_FT_AUTOMATE = nullptr;
    NumberEdit *edtCA_FT_PREPARATION = nullptr;
    NumberEdit *edtCA_FT_CONTROLE = nullptr;
    NumberEdit *edtCA_FT_HYGIENE = nullptr;
    NumberEdit *edtCA_FT_TRANSPORT = nullptr;
    NumberEdit *edtCA_FT_EXTERNALISATION = nullptr;

    // ---- staff pages --------------------------------------------------------
    void tsPreparationShow();
    void tsControleShow();
    void tsPreventionShow();
    void tsPreparationExit();
    void tsControleExit();
    void tsPreventionExit();
    void tbcPersonnelChange(int index);
    void tbcControleChange(int index);
    void tbcPreventionChange(int index);
    void btnAjouterPersonnelClick();
    void btnAjouterControleClick();
    void btnAjouterPreventionClick();
    void btnSupprimerPersonnelClick();
    void btnSupprimerControleClick();
    void btnSupprimerPreventionClick();
    void edtPE_NOMExit();
    void edtCO_NOMExit();
    void edtPR_NOMExit();
    void FiltrePersonnel(qint64 poste);
    void FiltreControle(qint64 poste);
    void FiltrePrevention(qint64 poste);
    void AffichePersonnel();
    void AfficheControle();
    void AffichePrevention();
    void ChargeDetailPrevention();
    void EnregistreDetailPrevention();
    void dbgPreventionCellClick();
    void dbgPreventionDetailExit();
    // Current post of a page (SA_COMPTEUR of its tab, 0 when there is none).
    qint64 posteCourant(Equipe equipe) const;

    BandeOnglets *tbcPersonnel = nullptr;
    BandeOnglets *tbcControle = nullptr;
    BandeOnglets *tbcPrevention = nullptr;
    DataGrid *dbgPersonnel = nullptr;
    DataGrid *dbgControle = nullptr;
    DataGrid *dbgPrevention = nullptr;
    QLineEdit *edtPE_NOM = nullptr;
    QLineEdit *edtCO_NOM = nullptr;
    QLineEdit *edtPR_NOM = nullptr;
    NumberEdit *edtPE_POURCENTAGE = nullptr;
    NumberEdit *edtCO_POURCENTAGE = nullptr;
    NumberEdit *edtPR_POURCENTAGE = nullptr;
    QTableView *dbgPreventionDetail = nullptr;
    ListeTypesModel *tblmPreventionDetail = nullptr;

    // ---- "Résultats" --------------------------------------------------------
    void tsResultatShow();
    void Resultats();
    const std::optional<ResultatsCout> &resultats() const { return m_resultats; }
    // The results may be printed: the last run found the counts consistent.
    bool imprimable() const { return m_resultats && m_resultats->coherent; }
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

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct PageEquipe
    {
        Equipe equipe;
        DataTable *table = nullptr;
        QString prefixe;
        QWidget *page = nullptr;
        BandeOnglets *tbc = nullptr;
        DataGrid *dbg = nullptr;
        QLabel *pied = nullptr;
        QLabel *labNom = nullptr;
        QLabel *labPourcentage = nullptr;
        QLineEdit *edtNom = nullptr;
        NumberEdit *edtPourcentage = nullptr;
        QPushButton *btnAjouter = nullptr;
        QPushButton *btnSupprimer = nullptr;
        QList<Poste> postes;
        qint64 poste = 0;
    };

    QWidget *creeDescription();
    QWidget *creeMateriel();
    QWidget *creeEnvironnement();
    QWidget *creeEquipe(PageEquipe &p, const QString &titre);
    QWidget *creeResultats();
    NumberEdit *champNombre(const QString &field, int format, double maximum);
    PageEquipe &pageEquipe(Equipe equipe);

    void pageQuittee(int index);
    void pageAffichee(int index);
    void construitOnglets(PageEquipe &p, const QList<Poste> &postes);
    void equipeShow(PageEquipe &p);
    void equipeExit(PageEquipe &p);
    void equipeChange(PageEquipe &p, int index);
    void equipeAjouter(PageEquipe &p);
    void equipeSupprimer(PageEquipe &p);
    void equipeFiltre(PageEquipe &p, qint64 poste);
    void equipeAffiche(PageEquipe &p);
    void enregistreDetail(PageEquipe &p);
    void metAJourMotDePasse();
    void videResultats();

    TdmdDatas *m_dm;
    DataTable *m_calcul;
    QChar m_typeMateriel = QLatin1Char('A');
    int m_pageCourante = 0;
    PageEquipe m_personnel;
    PageEquipe m_controle;
    PageEquipe m_prevention;
    QList<QWidget *> m_lignesMateriel; // the line fields and their labels
    QWidget *m_pageMateriel = nullptr;
    std::optional<ResultatsCout> m_resultats;
};

} // namespace olmu
