// "Données" of the analyses: the field list, the four drop zones (Filtres,
// Lignes, Colonnes, Valeurs) filled by drag and drop, the values kept for
// the selected field, a toolbar, and the pivot grid.
#pragma once

#include "register/DispositionsAnalyse.h"
#include "register/Pivot.h"

#include <QListWidget>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QTableView;
class QToolBar;

namespace olmu {

class PivotModel;

// A drop zone: a list of fields that accepts fields dragged from the field
// list or another zone.
class ZoneChamps : public QListWidget
{
    Q_OBJECT
public:
    ZoneChamps(const QString &name, QWidget *parent = nullptr);

signals:
    void contenuChange();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class PivotDonnees : public QWidget
{
    Q_OBJECT
public:
    explicit PivotDonnees(QWidget *parent = nullptr);

    // The table analysed (kept by the caller).
    void setTable(const TableAnalyse *table);
    // Places the default layout (Service on rows, Quantité summed, the
    // measures on columns), clears the filters and recomputes.
    void dispositionParDefaut();
    // The layout the zones describe.
    DispositionPivot disposition() const;
    const ResultatPivot &resultat() const { return m_resultat; }

    PivotModel *modele() const { return m_modele; }

    // Adds a field to a zone, as a drop does.
    void ajouteChamp(ZoneChamps *zone, const ChampPivot &champ);
    void permuteAxes();
    void exporteGrille();
    void copieGrille();
    // Recomputes the pivot from the zones, the filters and the options (on a
    // worker thread, a progress window shown when it lasts).
    void recalcule();
    // The drop zones, by name: "zoneFiltres", "zoneLignes", "zoneColonnes", "zoneValeurs".
    ZoneChamps *zone(const QString &name) const;

    // Saved layouts: the current one as a named layout, placing one, and
    // the list "Disposition par défaut" first then the saved ones.
    DispositionNommee dispositionCourante(const QString &nom) const;
    void appliqueDisposition(const DispositionNommee &d);
    void choisitDisposition(int index);
    void enregistreDisposition();
    void supprimeDisposition();
    // The display of the values (value or a percentage) and the heat map.
    void setAffichage(AffichageValeur affichage);
    void setCarteChaleur(bool active);
    // Opens the non-conformities behind a cell of the grid (grid row and
    // column), as a double click does; nothing on a heading.
    void detailCase(int ligneGrille, int colonneGrille);

signals:
    void resultatChange();
    // The level of the rows was changed: the table must be filled again.
    void niveauChange(NiveauAnalyse niveau);
    // A cell was double-clicked: the non-conformities behind it.
    void detailDemande(const QString &titre, const QVector<qint64> &cles);

private:
    QListWidget *lstChamps = nullptr;
    ZoneChamps *zoneFiltres = nullptr;
    ZoneChamps *zoneLignes = nullptr;
    ZoneChamps *zoneColonnes = nullptr;
    ZoneChamps *zoneValeurs = nullptr;
    QComboBox *cbbAgregat = nullptr; // aggregate of the selected measure
    QLabel *labFiltre = nullptr;
    QListWidget *lstFiltre = nullptr; // values kept of the selected field
    QToolBar *tlbPivot = nullptr;
    QAction *actPermuter = nullptr;
    QAction *actTotaux = nullptr;
    QAction *actDevelopper = nullptr;
    QAction *actReduire = nullptr;
    QAction *actExporter = nullptr;
    QAction *actCopier = nullptr;
    QComboBox *cbbTri = nullptr;
    QComboBox *cbbNiveau = nullptr; // a non-conformity or a step per row
    QComboBox *cbbAffichage = nullptr; // value or percentage
    QAction *actCarteChaleur = nullptr;
    QComboBox *cbbDisposition = nullptr;
    QAction *actEnregistrerDisposition = nullptr;
    QAction *actSupprimerDisposition = nullptr;
    QTableView *grdPivot = nullptr;

    QListWidgetItem *nouvelItem(const ChampPivot &champ, Agregat agregat = Agregat::Somme) const;
    void planifie();
    void normaliseZones();
    void montreFiltre(QListWidgetItem *item);
    void filtreModifie(QListWidgetItem *item);
    void agregatChoisi(int index);
    void rempliChamps();
    void rempliDispositions(const QString &choisie);

    const TableAnalyse *m_table = nullptr;
    ResultatPivot m_resultat;
    PivotModel *m_modele = nullptr;
    QVector<FiltrePivot> m_selections;
    std::optional<ChampPivot> m_champFiltre; // field shown in the value list
    bool m_reduit = false;
    bool m_planifie = false;
    bool m_miseAJour = false;
    bool m_enCalcul = false; // a computation is under way on its worker
    bool m_aRefaire = false; // asked again meanwhile
};

} // namespace olmu
