// The step window frmSaisieEtape, "Saisie étape": enters one step of the
// current non-conformity, new (ModeSaisieEtape "A") or the current step of
// tblEtapeNc (any other mode). Its boxes are not bound: the values are copied
// in when the window is shown and written back by "Valider" only.
#pragma once

#include "register/RegisterWidgets.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace olmu {

class CodedComboBox;
class NumberEdit;
class TdmdDatas;

class TfrmSaisieEtape : public FenetreAvecAide
{
    Q_OBJECT
public:
    explicit TfrmSaisieEtape(TdmdDatas *dm, QWidget *parent = nullptr);

    void FormShow();
    void cbbEN_ETAPECloseUp();
    void cbbEN_POINTCloseUp();
    // The user chose another stage, point or description.
    void cbbEN_ETAPEChange();
    void cbbEN_POINTChange();
    void cbbEN_DESCRIPTIONChange();
    void btnValiderClick();
    void btnAnnulerClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    CodedComboBox *cbbEN_ETAPE = nullptr;
    CodedComboBox *cbbEN_POINT = nullptr;
    CodedComboBox *cbbEN_DESCRIPTION = nullptr;
    QLabel *labAutre = nullptr;
    QLineEdit *edtAutre = nullptr;
    CodedComboBox *cbbEN_DECISION = nullptr;
    NumberEdit *edtEN_GR_PATIENT = nullptr;
    NumberEdit *edtEN_GR_PERSONNEL = nullptr;
    NumberEdit *edtEN_GR_PROCESS = nullptr;
    QPushButton *btnAnnuler = nullptr;
    QPushButton *btnValider = nullptr;

    void RemplitEtapes();
    void RemplitPoints();
    void RemplitDescriptions();

    TdmdDatas *m_dm;
    bool m_shown = false;
    bool m_nouvelle = true;
};

} // namespace olmu
