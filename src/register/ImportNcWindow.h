// The window "Importer un registre", opened from the register: a workbook
// or a CSV file chosen, its columns mapped to the register's fields (by
// default from their titles, by hand, or from a saved mapping), "Vérifier"
// (a trial that writes nothing) and "Importer", both with a progress bar and
// "Annuler"; then the report, a preview of the first rows as they will be
// stored, and the refused rows saved to a workbook to fix and import again.
#pragma once

#include "register/ImportNc.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace olmu {

class TdmdDatas;

class FenetreImportNc : public QDialog
{
    Q_OBJECT
public:
    explicit FenetreImportNc(TdmdDatas *dm, QWidget *parent = nullptr);

    void btnParcourirClick();
    void btnVerifierClick();
    void btnImporterClick();
    void btnAnnulerClick();
    void btnLignesRejeteesClick();
    void btnEnregistrerCorrespondanceClick();
    void btnChargerCorrespondanceClick();

    // The last report (empty before a run).
    const ResultatImport &resultat() const { return m_resultat; }

private:
    void chargeFichier(const QString &fichier);
    void chargeColonnes();
    CorrespondanceImport correspondance() const;
    void lance(bool essai);
    void montreResultat();
    void activeBoutons();

    TdmdDatas *m_dm;
    QString m_fichier;
    QStringList m_titres;
    ResultatImport m_resultat;
    bool m_enCours = false;
    bool m_annule = false;

    QLineEdit *edtFichier = nullptr;
    QPushButton *btnParcourir = nullptr;
    QComboBox *cbbFeuille = nullptr;
    QTableWidget *tblColonnes = nullptr;
    QPushButton *btnChargerCorrespondance = nullptr;
    QPushButton *btnEnregistrerCorrespondance = nullptr;
    QTableWidget *tblApercu = nullptr;
    QPlainTextEdit *edtRapport = nullptr;
    QProgressBar *barProgression = nullptr;
    QPushButton *btnAnnuler = nullptr;
    QPushButton *btnVerifier = nullptr;
    QPushButton *btnImporter = nullptr;
    QPushButton *btnLignesRejetees = nullptr;
    QPushButton *btnFermer = nullptr;
};

} // namespace olmu
