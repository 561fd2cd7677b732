// A staff page of the calculation editor ("Préparation", "Contrôle" or
// "Prévention"): the staff lines of the current calculation, one tab per
// post of the establishment. The "Prévention" page also shows, for the
// current line, the list of prevention types it takes part in.
#pragma once

#include "costing/CalculStore.h"

#include <QList>
#include <QHash>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace olmu {

class BandeOnglets;
class CoutLigneLabel;
class DataGrid;
class DataTable;
class ListeTypesModel;
class NumberEdit;
class TdmdDatas;

class StaffPage : public QWidget
{
    Q_OBJECT
public:
    // `table` holds the lines, `prefixe` starts its column names ("PE").
    StaffPage(TdmdDatas *dm, Equipe equipe, DataTable *table, const QString &prefixe,
              const QString &titre, QWidget *parent = nullptr);

    Equipe equipe() const { return m_equipe; }
    // Rebuilds the post tabs when the posts differ from the ones shown,
    // keeping the current post when it is still there.
    void setPostes(const QList<Poste> &postes);
    void showPage(); // back to the first post
    void leave(); // posts the line and its list
    void changePoste(int index); // another post's tab chosen
    void ajouter();
    void supprimer();
    void nomExit();
    // Shows the lines of one post.
    void filtre(qint64 poste);
    // Line fields shown only while the post has lines.
    void affiche();
    // Current post (SA_COMPTEUR of its tab, 0 when there is none).
    qint64 posteCourant() const { return m_poste; }

    // "Prévention" only: the list of the current line, loaded and stored.
    void chargeDetail();
    void enregistreDetail();

private:
    void connectTables();
    // Post tabs captioned with their number of lines ("PH (2)").
    void titresOnglets();

    TdmdDatas *m_dm;
    DataTable *m_calcul;
    Equipe m_equipe;
    DataTable *m_table;
    QString m_prefixe;
    QList<Poste> m_postes;
    qint64 m_poste = 0;
    QHash<qint64, int> m_lignes; // lines of the current calculation per post
    BandeOnglets *m_tbc = nullptr;
    DataGrid *m_dbg = nullptr;
    QLabel *m_pied = nullptr;
    QLabel *m_labNom = nullptr;
    QLabel *m_labPourcentage = nullptr;
    QLineEdit *m_edtNom = nullptr;
    NumberEdit *m_edtPourcentage = nullptr;
    QPushButton *m_btnAjouter = nullptr;
    QPushButton *m_btnSupprimer = nullptr;
    CoutLigneLabel *m_labCoutLigne = nullptr; // the selected line's yearly cost
    QTableView *dbgPreventionDetail = nullptr;
    ListeTypesModel *tblmPreventionDetail = nullptr;
};

} // namespace olmu
