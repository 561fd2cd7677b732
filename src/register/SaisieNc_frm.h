// The entry window frmSaisieNc, "Saisie non-conformité": every field of the
// current row of tblNonConformite on four tabs, and the steps of that
// non-conformity. Controls are bound to the row; closing, by "Fermer" or the
// close box, stores it. Created when opened and destroyed when closed.
#pragma once

#include "register/RegisterWidgets.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace olmu {

class CodedComboBox;
class DateBox;
class DataGrid;
class DataNavigator;
class NumberEdit;
class TdmdDatas;
class TfrmSaisieEtape;

class TfrmSaisieNc : public FenetreAvecAide
{
    Q_OBJECT
public:
    explicit TfrmSaisieNc(TdmdDatas *dm, QWidget *parent = nullptr);

    // A drop-down of a parameter category and its "précisez (autre) :" box.
    struct Parametre
    {
        QString field;
        int categorie;
        CodedComboBox *combo;
        QLabel *label;
        QLineEdit *autre;
    };
    const QList<Parametre> &parametres() const { return m_parametres; }
    CodedComboBox *parametre(const QString &field) const;

    void ChargeParametres(CodedComboBox *combo, int categorie);
    void AfficheAutre(CodedComboBox *combo);
    void btnAjouterClick();
    void btnModifierClick();
    void btnSupprimerClick();
    void btnFermerClick();
    void ActiveBoutonsEtapes();

    void done(int result) override;
    // Escape: with changes not yet stored, asks whether to keep them (Yes
    // stores them, No gives back the stored values); then the window closes.
    void echapClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

signals:
    // The window is closing; the row has been stored.
    void fermee();

private:
    QTabWidget *pgcSaisieNc = nullptr;
    QTabWidget *pgcEquipement = nullptr;
    NumberEdit *edtNC_NUMERO = nullptr;
    DateBox *edtNC_DATE = nullptr;
    DateBox *edtNC_EN_DATE = nullptr;
    CodedComboBox *cbbNC_SAISI_PAR = nullptr;
    QLineEdit *edtNC_PERSONNE = nullptr;
    CodedComboBox *cbbNC_SERVICE = nullptr;
    QLineEdit *edtNC_ORDONNANCIER = nullptr;
    CodedComboBox *cbbNC_MOLECULE = nullptr;
    QLineEdit *edtNC_POSOLOGIE = nullptr;
    QCheckBox *chkNC_ANTICIPATION = nullptr;
    QPlainTextEdit *edtNC_COMMENTAIRE = nullptr;
    DataGrid *dbgEtapes = nullptr;
    DataNavigator *dbnvEtapes = nullptr;
    QPushButton *btnAjouter = nullptr;
    QPushButton *btnModifier = nullptr;
    QPushButton *btnSupprimer = nullptr;
    QPushButton *btnFermer = nullptr;
    QPushButton *btnImprimer = nullptr; // "Imprimer fiche"
    // The step window while it is open.
    QPointer<TfrmSaisieEtape> frmSaisieEtape;

    QWidget *creeDescription();
    QWidget *creeEquipement(bool isolateur);
    QWidget *creeEnvironnement();
    QWidget *creeEtapes();
    void OuvreSaisieEtape();
    bool valideCases();
    Parametre &ajouteParametre(QWidget *parent, const QString &field, int categorie);
    QLineEdit *texte(QWidget *parent, const QString &field, int maxLength);

    TdmdDatas *m_dm;
    QList<Parametre> m_parametres;
    bool m_closing = false;
};

} // namespace olmu
