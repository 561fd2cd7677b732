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
class TdmdDatas;

class TfrmSaisieEtape : public FenetreAvecAide
{
    Q_OBJECT
public:
    explicit TfrmSaisieEtape(TdmdDatas *dm, QWidget *parent = nullptr);

    CodedComboBox *cbbEN_ETAPE = nullptr;
    CodedComboBox *cbbEN_POINT = nullptr;
    CodedComboBox *cbbEN_DESCRIPTION = nullptr;
    QLabel *labAutre = nullptr;
    QLineEdit *edtAutre = nullptr;
    CodedComboBox *cbbEN_DECISION = nullptr;
    QLineEdit *edtEN_GR_PATIENT = nullptr;
    QLineEdit *edtEN_GR_PERSONNEL = nullptr;
    QLineEdit *edtEN_GR_PROCESS = nullptr;
    QPushButton *btnAnnuler = nullptr;
    QPushButton *btnValider = nullptr;

    void FormShow();
    void cbbEN_ETAPECloseUp();
    void cbbEN_POINTCloseUp();
    void btnValiderClick();
    void btnAnnulerClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void RemplitEtapes();
    void RemplitPoints();
    void RemplitDescriptions();

    TdmdDatas *m_dm;
    bool m_shown = false;
    bool m_nouvelle = true;
};

} // namespace olmu
