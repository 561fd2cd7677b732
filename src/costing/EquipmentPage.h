// "Matériel" page of the calculation editor: the equipment lines of the
// current calculation, one tab per kind of equipment.
#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace olmu {

class CoutLigneLabel;
class DataGrid;
class DataTable;
class NumberEdit;
class TdmdDatas;

class EquipmentPage : public QWidget
{
    Q_OBJECT
public:
    explicit EquipmentPage(TdmdDatas *dm, QWidget *parent = nullptr);

    void showPage(); // back to the first kind
    void leave(); // posts the line
    void changeType(int index); // another kind's tab chosen
    void ajouter();
    void supprimer();
    void nomExit();
    // Shows the lines of one kind ('A', 'L', ...).
    void filtre(QChar lettre);
    // Line fields shown only while the kind has lines.
    void affiche();
    QChar typeMateriel() const { return m_typeMateriel; }

private:
    TdmdDatas *m_dm;
    DataTable *m_calcul;
    DataTable *m_materiel;
    QChar m_typeMateriel = QLatin1Char('A');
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
    QList<QWidget *> m_lignesMateriel; // the line fields and their labels
    CoutLigneLabel *labCoutLigne = nullptr; // the selected line's yearly cost
};

} // namespace olmu
