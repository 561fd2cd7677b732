// "Non-conformités": the register, the observation periods and the analyses.
#pragma once

#include <QPointer>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

namespace olmu {

class DataGrid;
class DataNavigator;
class GrillePeriodes;
class NcPeriodeModel;
class TdmdDatas;
class TfrmSaisieNc;

class NonConformitePage : public QWidget
{
    Q_OBJECT
public:
    explicit NonConformitePage(TdmdDatas *dm, QWidget *parent = nullptr);

    // The entry window while it is open.
    TfrmSaisieNc *saisieNc() const;

    // ---- "Saisie des non-conformités" ---------------------------------------
    // Tab "Non-conformités" shown: fresh user names, first sub-tab in front.
    void tsNonConformiteShow();
    void btnAjouterNcClick();
    void btnModifierNcClick();
    void btnSupprimerNcClick();
    void btnImprimerNcClick();
    void btnNumerotationClick();
    void btnImporterNcClick(); // the import window, modal
    void edtRecKeyUp();
    void edtOrdonancierKeyUp();
    void ActiveBoutons();
    void OuvreSaisieNc();

    // ---- "Périodes d'observation" ------------------------------------------
    void tsPeriodeNcShow();
    void tsPeriodeNcExit();
    void CalculePeriodes();
    void dbgCategorieColExit(const QModelIndex &left);
    void btnAjouterQualitePeriodeClick();
    void btnSupprimerQualitePeriodeClick();
    void btnTerminerClick();
    void btnImprimerEtapesNcClick();
    // Fills the list of the current period's non-conformities and its count.
    void dbgCategorieRowDetailPanelShow();
    void btnOuvrirNcDetailClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTabWidget *pgcNonConformite = nullptr;
    QWidget *tsSaisieNc = nullptr;
    QWidget *tsPeriodeNc = nullptr;
    QWidget *tsAnalyses = nullptr;
    QLineEdit *edtRec = nullptr;
    QLineEdit *edtOrdonancier = nullptr;
    DataGrid *dbgGrilleNc = nullptr;
    DataNavigator *dbnvGrilleNc = nullptr;
    QToolButton *btnNumerotation = nullptr;
    QPushButton *btnAjouterNc = nullptr;
    QPushButton *btnModifierNc = nullptr;
    QPushButton *btnSupprimerNc = nullptr;
    QPushButton *btnImprimerNc = nullptr;
    QPushButton *btnImporterNc = nullptr;
    QPointer<TfrmSaisieNc> frmSaisieNc;

    GrillePeriodes *dbgCategorie = nullptr;
    DataNavigator *dbnvPeriode = nullptr;
    QToolButton *btnValiderPeriode = nullptr;
    QPushButton *btnAjouterQualitePeriode = nullptr;
    QPushButton *btnSupprimerQualitePeriode = nullptr;
    QPushButton *btnTerminer = nullptr;
    QPushButton *btnImprimerEtapesNc = nullptr;
    QTableView *dbgNcDetail = nullptr;
    QPushButton *btnOuvrirNcDetail = nullptr;
    QLabel *labNcEnregistrement = nullptr;
    NcPeriodeModel *qryNcDetail = nullptr;

    QWidget *creeSaisie();
    QWidget *creePeriodes();
    QWidget *creeAnalyses();
    void indiqueOrdre();

    TdmdDatas *m_dm;
    bool m_calculEnCours = false;
    // A start date, end date or number of preparations was changed and not
    // yet recomputed.
    bool m_aRecalculer = false;
};

} // namespace olmu
