// "Production / Qualité": the calculation list and the embedded editor.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QSplitter;
class QToolButton;

namespace olmu {

class ComparaisonPage;
class DataGrid;
class TdmdDatas;
class TfrmCalculSimul;

// Where the height of the calculation list is kept in the settings file.
inline constexpr const char *SectionFenetres = "Fenêtres";
inline constexpr const char *CleSeparateurCalculs = "Hauteur liste des calculs";

class CalculPage : public QWidget
{
    Q_OBJECT
public:
    explicit CalculPage(TdmdDatas *dm, QWidget *parent = nullptr);

    // The editor of the current calculation, embedded below the list.
    TfrmCalculSimul *editor() const { return frmCalculSimul; }

    void tsCalculShow();
    void dbgCalculCellClick();
    void btnAjouterCoutClick();
    void btnDupliquerCoutClick();
    void btnSupprimerCoutClick();
    void btnValiderClick();
    void VerifieVerrouillage();
    // Posts every pending edit of the editor (the program calls it when it ends).
    void FormClose();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void afficheEditeur();
    void calculCourantChange();

    TdmdDatas *m_dm;
    TfrmCalculSimul *frmCalculSimul = nullptr;
    DataGrid *dbgCalcul = nullptr;
    QSplitter *splCalcul = nullptr;
    QToolButton *btnAjouterCout = nullptr;
    QToolButton *btnSupprimerCout = nullptr;
    QToolButton *btnDupliquerCout = nullptr;
    QWidget *pnlProduction = nullptr;
    QWidget *pnlPassword = nullptr;
    QLineEdit *edtPassword = nullptr;
    QPushButton *btnValider = nullptr;
    QLabel *labPassword = nullptr;
    // The calculation whose editor may be shown without asking its password
    // again (unlocked, just added or duplicated, or opened with its password).
    qint64 m_calculAffiche = -1;
    // "Calculs et simulations" and "Comparaison".
    QTabWidget *pgcCout = nullptr;
    ComparaisonPage *m_comparaison = nullptr;
};

} // namespace olmu
