/*
 * Turns field lists the user drags into a pivot layout, has it computed from the analysis table,
 * and shows the result as a grid. The zone items hold the state of the axes, filters and measures;
 * disposition() reads them and the option controls back into a DispositionPivot. Changes to the
 * zones go through planifie(), most other ones straight to recalcule(), which normalises the
 * zones, computes on a worker thread, then replaces the result and the model's grid together.
 * While m_miseAJour is set, both return at once. The table belongs to the caller, who must call
 * setTable() before anything can be shown.
 */
#include "register/PivotDonnees.h"

#include "common/JobProgress.h"

#include "common/Prompts.h"
#include "register/ExportNc.h"
#include "register/PivotModel.h"
#include "storage/FrenchOrder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace olmu {

namespace {

// Item data: the field (column * 16 + date part, -1 for the measures) and,
// in "Valeurs", the aggregate.
constexpr int RoleChamp = Qt::UserRole + 1;
// Stored on the items of the other zones and of the field list too, so a field dragged from there
// into "Valeurs" arrives with an aggregate to read.
constexpr int RoleAgregat = Qt::UserRole + 2;

// Packs a field into one integer so that it fits in item data and follows the item through a drag.
// Column 3 with PartieDate::Mois (3) gives 3 * 16 + 3 = 51. PartieDate must stay below 16 values,
// or two fields would share a code.
int codeChamp(const ChampPivot &c)
{
    return c.estMesures() ? -1 : c.colonne * 16 + int(c.partie);
}

// Reverse of codeChamp(): 51 gives column 51 / 16 = 3 and part 51 % 16 = 3. The item must not be
// null. One without RoleChamp would read as 0, that is column 0, so items are made by
// nouvelItem().
ChampPivot champDe(const QListWidgetItem *item)
{
    const int code = item->data(RoleChamp).toInt();
    if (code < 0)
        return ChampPivot::mesures();
    return ChampPivot {code / 16, PartieDate(code % 16)};
}

// In the order of the Agregat enumeration: the index in cbbAgregat is stored in RoleAgregat and
// cast to Agregat as it is, so "Nombre", at 1, stands for Compte. A new aggregate goes at the same
// position in both.
const QStringList &nomsAgregats()
{
    static const QStringList noms = {QStringLiteral("Somme"), QStringLiteral("Nombre"),
                                     QStringLiteral("Minimum"), QStringLiteral("Maximum"),
                                     QStringLiteral("Moyenne")};
    return noms;
}

// The box is created without a parent and gets one from the splitter or layout it is added to. Its
// own layout takes over contenu and extra, whatever parent they were built with.
QGroupBox *encadre(const QString &titre, QWidget *contenu, QWidget *extra = nullptr)
{
    auto *box = new QGroupBox(titre);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(4, 4, 4, 4);
    l->setSpacing(4);
    l->addWidget(contenu);
    if (extra)
        l->addWidget(extra);
    return box;
}

} // namespace

// ---- drop zone ---------------------------------------------------------------------

ZoneChamps::ZoneChamps(const QString &name, QWidget *parent) : QListWidget(parent)
{
    setObjectName(name);
    setDragDropMode(QAbstractItemView::DragDrop);
    // A field dragged from one zone to another leaves the first, whereas one dragged from
    // lstChamps is copied.
    setDefaultDropAction(Qt::MoveAction);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMinimumHeight(70);
    // These three signals cover drops, addItem() and takeItem(). QListWidget::clear() resets the
    // model instead and emits none of them, so code that clears a zone has to ask for the
    // recomputation itself.
    connect(model(), &QAbstractItemModel::rowsInserted, this, &ZoneChamps::contenuChange);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &ZoneChamps::contenuChange);
    connect(model(), &QAbstractItemModel::rowsMoved, this, &ZoneChamps::contenuChange);
}

void ZoneChamps::keyPressEvent(QKeyEvent *event)
{
    // Delete takes the selected field out of the zone.
    if (event->key() == Qt::Key_Delete && currentItem()) {
        // takeItem() hands the item over to the caller, hence the delete. The removal emits
        // rowsRemoved, which is enough to have the grid recomputed.
        delete takeItem(currentRow());
        return;
    }
    QListWidget::keyPressEvent(event);
}

// ---- page -----------------------------------------------------------------------------

PivotDonnees::PivotDonnees(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsAnalyseNcDonnees"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    tlbPivot = new QToolBar(this);
    tlbPivot->setObjectName(QStringLiteral("fctlbrNc"));
    tlbPivot->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actPermuter = tlbPivot->addAction(QStringLiteral("Permuter les axes"));
    actPermuter->setObjectName(QStringLiteral("actPermuter"));
    actPermuter->setStatusTip(QStringLiteral("Échange les champs des lignes et des colonnes"));
    actTotaux = tlbPivot->addAction(QStringLiteral("Totaux"));
    actTotaux->setObjectName(QStringLiteral("actTotaux"));
    actTotaux->setCheckable(true);
    actTotaux->setChecked(true);
    actTotaux->setStatusTip(QStringLiteral("Affiche ou masque les sous-totaux et les totaux"));
    actDevelopper = tlbPivot->addAction(QStringLiteral("Tout développer"));
    actDevelopper->setObjectName(QStringLiteral("actDevelopper"));
    actDevelopper->setStatusTip(QStringLiteral("Affiche tous les niveaux des axes"));
    actReduire = tlbPivot->addAction(QStringLiteral("Tout réduire"));
    actReduire->setObjectName(QStringLiteral("actReduire"));
    actReduire->setStatusTip(QStringLiteral("N'affiche que le premier niveau de chaque axe"));
    tlbPivot->addSeparator();
    tlbPivot->addWidget(new QLabel(QStringLiteral(" Tri : "), tlbPivot));
    cbbTri = new QComboBox(tlbPivot);
    cbbTri->setObjectName(QStringLiteral("cbbTri"));
    // The order carries the meaning: disposition() takes an index of 2 or more as a sort by total
    // and an odd index as descending, and appliqueDisposition() computes the index the same way.
    cbbTri->addItems({QStringLiteral("Libellé croissant"), QStringLiteral("Libellé décroissant"),
                      QStringLiteral("Total croissant"), QStringLiteral("Total décroissant")});
    tlbPivot->addWidget(cbbTri);
    tlbPivot->addSeparator();
    actExporter = tlbPivot->addAction(QStringLiteral("Exporter en Excel"));
    actExporter->setObjectName(QStringLiteral("actExporter"));
    actExporter->setStatusTip(QStringLiteral("Enregistre la grille dans un classeur Excel"));
    actCopier = tlbPivot->addAction(QStringLiteral("Copier"));
    actCopier->setObjectName(QStringLiteral("actCopier"));
    actCopier->setStatusTip(QStringLiteral("Copie la grille dans le presse-papiers"));
    layout->addWidget(tlbPivot);
    // What the grid shows: level of the rows, values or percentages, heat map.
    auto *tlbAffichage = new QToolBar(this);
    tlbAffichage->setObjectName(QStringLiteral("tlbAffichage"));
    tlbAffichage->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tlbAffichage->addWidget(new QLabel(QStringLiteral(" Niveau : "), tlbAffichage));
    cbbNiveau = new QComboBox(tlbAffichage);
    cbbNiveau->setObjectName(QStringLiteral("cbbNiveau"));
    // The level travels as item data, but this entry must stay first: choisitDisposition() goes
    // back to it by index 0.
    cbbNiveau->addItem(QStringLiteral("Non-conformités"), int(NiveauAnalyse::NonConformite));
    cbbNiveau->addItem(QStringLiteral("Étapes"), int(NiveauAnalyse::Etapes));
    cbbNiveau->setStatusTip(QStringLiteral(
        "Une ligne par non-conformité (sa première étape) ou une ligne par étape"));
    tlbAffichage->addWidget(cbbNiveau);
    tlbAffichage->addWidget(new QLabel(QStringLiteral(" Afficher : "), tlbAffichage));
    cbbAffichage = new QComboBox(tlbAffichage);
    cbbAffichage->setObjectName(QStringLiteral("cbbAffichage"));
    // Read back through the item data, so the other entries may be reordered. Plain values stay
    // first because dispositionParDefaut() selects index 0.
    cbbAffichage->addItem(QStringLiteral("Valeurs"), int(AffichageValeur::Valeur));
    cbbAffichage->addItem(QStringLiteral("% du total général"), int(AffichageValeur::PctTotal));
    cbbAffichage->addItem(QStringLiteral("% du total de la ligne"), int(AffichageValeur::PctLigne));
    cbbAffichage->addItem(QStringLiteral("% du total de la colonne"), int(AffichageValeur::PctColonne));
    cbbAffichage->setStatusTip(QStringLiteral("Valeurs ou pourcentages d'un total"));
    tlbAffichage->addWidget(cbbAffichage);
    actCarteChaleur = tlbAffichage->addAction(QStringLiteral("Carte de chaleur"));
    actCarteChaleur->setObjectName(QStringLiteral("actCarteChaleur"));
    actCarteChaleur->setCheckable(true);
    actCarteChaleur->setStatusTip(QStringLiteral("Colore les cellules selon leur valeur"));
    tlbAffichage->addSeparator();
    tlbAffichage->addWidget(new QLabel(QStringLiteral(" Disposition : "), tlbAffichage));
    cbbDisposition = new QComboBox(tlbAffichage);
    cbbDisposition->setObjectName(QStringLiteral("cbbDisposition"));
    cbbDisposition->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbbDisposition->setStatusTip(QStringLiteral("Reprend une disposition enregistrée"));
    tlbAffichage->addWidget(cbbDisposition);
    actEnregistrerDisposition = tlbAffichage->addAction(QStringLiteral("Enregistrer la disposition"));
    actEnregistrerDisposition->setObjectName(QStringLiteral("actEnregistrerDisposition"));
    actEnregistrerDisposition->setStatusTip(
        QStringLiteral("Enregistre les axes, filtres, valeurs et options sous un nom"));
    actSupprimerDisposition = tlbAffichage->addAction(QStringLiteral("Supprimer la disposition"));
    actSupprimerDisposition->setObjectName(QStringLiteral("actSupprimerDisposition"));
    actSupprimerDisposition->setStatusTip(QStringLiteral("Supprime la disposition choisie"));
    layout->addWidget(tlbAffichage);

    // Left: the fields and the values kept of the selected one.
    lstChamps = new QListWidget(this);
    lstChamps->setObjectName(QStringLiteral("lstChamps"));
    // Drag only, with a copy as the default action: placing a field does not take it out of this
    // list, so it can be used in several zones.
    lstChamps->setDragDropMode(QAbstractItemView::DragOnly);
    lstChamps->setDefaultDropAction(Qt::CopyAction);
    lstChamps->setDragEnabled(true);
    lstFiltre = new QListWidget(this);
    lstFiltre->setObjectName(QStringLiteral("lstFiltre"));
    labFiltre = new QLabel(this);
    labFiltre->setObjectName(QStringLiteral("labFiltre"));
    labFiltre->setWordWrap(true);
    auto *gauche = new QSplitter(Qt::Vertical, this);
    gauche->addWidget(encadre(QStringLiteral("Champs"), lstChamps));
    auto *filtreBox = encadre(QStringLiteral("Valeurs retenues"), labFiltre, lstFiltre);
    gauche->addWidget(filtreBox);

    // The zones over the grid.
    zoneFiltres = new ZoneChamps(QStringLiteral("zoneFiltres"), this);
    zoneLignes = new ZoneChamps(QStringLiteral("zoneLignes"), this);
    zoneColonnes = new ZoneChamps(QStringLiteral("zoneColonnes"), this);
    zoneValeurs = new ZoneChamps(QStringLiteral("zoneValeurs"), this);
    cbbAgregat = new QComboBox(this);
    cbbAgregat->setObjectName(QStringLiteral("cbbAgregat"));
    cbbAgregat->addItems(nomsAgregats());
    // Enabled only while an item of zoneValeurs is current, since the aggregate chosen is written
    // to that item.
    cbbAgregat->setEnabled(false);
    cbbAgregat->setStatusTip(QStringLiteral("Calcul de la valeur sélectionnée"));
    auto *zones = new QWidget(this);
    auto *zl = new QHBoxLayout(zones);
    zl->setContentsMargins(0, 0, 0, 0);
    zl->setSpacing(4);
    zl->addWidget(encadre(QStringLiteral("Filtres"), zoneFiltres));
    zl->addWidget(encadre(QStringLiteral("Lignes"), zoneLignes));
    zl->addWidget(encadre(QStringLiteral("Colonnes"), zoneColonnes));
    zl->addWidget(encadre(QStringLiteral("Valeurs"), zoneValeurs, cbbAgregat));
    zones->setMaximumHeight(150);

    grdPivot = new QTableView(this);
    grdPivot->setObjectName(QStringLiteral("fcgrdNc"));
    // Named here: its headings arrive once the computation, on a worker
    // thread, is done.
    grdPivot->setAccessibleName(QStringLiteral("Tableau croisé des non-conformités"));
    m_modele = new PivotModel(this);
    grdPivot->setModel(m_modele);
    // The headings of the pivot are cells of the grid itself (lignesEntete rows and colonnesEntete
    // columns), so the view's own headers would only add numbers around them.
    grdPivot->horizontalHeader()->hide();
    grdPivot->verticalHeader()->hide();
    grdPivot->horizontalHeader()->setDefaultSectionSize(100);
    grdPivot->verticalHeader()->setDefaultSectionSize(22);
    grdPivot->setSelectionMode(QAbstractItemView::ContiguousSelection);

    auto *droite = new QWidget(this);
    auto *dl = new QVBoxLayout(droite);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(4);
    dl->addWidget(zones);
    dl->addWidget(grdPivot, 1);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(gauche);
    split->addWidget(droite);
    split->setStretchFactor(1, 1);
    split->setSizes({230, 800});
    layout->addWidget(split, 1);

    // In each zone a change of content schedules a computation, while a change of current item
    // only shows the values of that field in lstFiltre.
    for (ZoneChamps *z : {zoneFiltres, zoneLignes, zoneColonnes, zoneValeurs}) {
        connect(z, &ZoneChamps::contenuChange, this, &PivotDonnees::planifie);
        connect(z, &QListWidget::currentItemChanged, this,
                [this](QListWidgetItem *item) { montreFiltre(item); });
    }
    connect(lstChamps, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *item) { montreFiltre(item); });
    // A double click places the field on the rows.
    connect(lstChamps, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { ajouteChamp(zoneLignes, champDe(item)); });
    connect(lstFiltre, &QListWidget::itemChanged, this, &PivotDonnees::filtreModifie);
    // Shows the aggregate of the measure just selected. The flag keeps agregatChoisi() from taking
    // this update of the combo box for a choice of the user. The row is -1 when nothing is
    // selected, and there is then no item to read.
    connect(zoneValeurs, &QListWidget::currentRowChanged, this, [this](int row) {
        m_miseAJour = true;
        cbbAgregat->setEnabled(row >= 0);
        if (row >= 0)
            cbbAgregat->setCurrentIndex(zoneValeurs->item(row)->data(RoleAgregat).toInt());
        m_miseAJour = false;
    });
    connect(cbbAgregat, &QComboBox::currentIndexChanged, this, &PivotDonnees::agregatChoisi);
    connect(actPermuter, &QAction::triggered, this, &PivotDonnees::permuteAxes);
    connect(actTotaux, &QAction::toggled, this, &PivotDonnees::recalcule);
    connect(actDevelopper, &QAction::triggered, this, [this] {
        m_reduit = false;
        recalcule();
    });
    connect(actReduire, &QAction::triggered, this, [this] {
        m_reduit = true;
        recalcule();
    });
    connect(cbbTri, &QComboBox::currentIndexChanged, this, &PivotDonnees::recalcule);
    connect(cbbAffichage, &QComboBox::currentIndexChanged, this, &PivotDonnees::recalcule);
    // activated is emitted for a choice made by the user, even of the entry already shown, so
    // picking the same layout again restores it after changes. Filling the list from code does not
    // apply a layout.
    connect(cbbDisposition, &QComboBox::activated, this, &PivotDonnees::choisitDisposition);
    connect(actEnregistrerDisposition, &QAction::triggered, this, &PivotDonnees::enregistreDisposition);
    connect(actSupprimerDisposition, &QAction::triggered, this, &PivotDonnees::supprimeDisposition);
    rempliDispositions(QString());
    // The page does not change the level of the table itself: it asks through niveauChange. Code
    // that sets the combo box to match a level raises m_miseAJour so that the signal is not sent
    // from here as well.
    connect(cbbNiveau, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_miseAJour)
            emit niveauChange(NiveauAnalyse(cbbNiveau->currentData().toInt()));
    });
    // Goes straight to the model: colouring the cells needs no new computation.
    connect(actCarteChaleur, &QAction::toggled, m_modele, &PivotModel::setCarteChaleur);
    connect(grdPivot, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { detailCase(i.row(), i.column()); });
    connect(actExporter, &QAction::triggered, this, &PivotDonnees::exporteGrille);
    connect(actCopier, &QAction::triggered, this, &PivotDonnees::copieGrille);
}

// Finds a zone by the object name given to it in the constructor, such as "zoneLignes"; any other
// name gives nullptr.
ZoneChamps *PivotDonnees::zone(const QString &name) const
{
    for (ZoneChamps *z : {zoneFiltres, zoneLignes, zoneColonnes, zoneValeurs})
        if (z->objectName() == name)
            return z;
    return nullptr;
}

// Keeps the pointer, not a copy: the table must outlive its use here, the worker thread's
// included. Only the field list is refilled. The zones, the filters and the grid stay as they are
// until dispositionParDefaut(), a saved layout or recalcule() is called.
void PivotDonnees::setTable(const TableAnalyse *table)
{
    m_table = table;
    rempliChamps();
}

void PivotDonnees::rempliChamps()
{
    lstChamps->clear();
    if (!m_table)
        return;
    // Ordered by name, as the field list of a pivot usually is.
    QVector<ChampPivot> champs = ChampsDisponibles(*m_table);
    // The sort is stable, so fields whose labels compare equal keep the order of the table.
    std::stable_sort(champs.begin(), champs.end(), [this](const ChampPivot &a, const ChampPivot &b) {
        return frenchLess(LibelleChamp(*m_table, a), LibelleChamp(*m_table, b));
    });
    for (const ChampPivot &c : champs)
        lstChamps->addItem(nouvelItem(c));
}

// The item belongs to no list yet: the caller owns it until addItem(). Without a table its text is
// empty, but its field code is still right. In zoneValeurs the text is provisional, as
// normaliseZones() rewrites it from the aggregate.
QListWidgetItem *PivotDonnees::nouvelItem(const ChampPivot &champ, Agregat agregat) const
{
    auto *item = new QListWidgetItem;
    item->setData(RoleChamp, codeChamp(champ));
    item->setData(RoleAgregat, int(agregat));
    item->setText(m_table ? LibelleChamp(*m_table, champ) : QString());
    return item;
}

// A measure on a column that is not of whole numbers starts as a count, the rule normaliseZones()
// also enforces. No explicit recomputation is needed: the insertion reaches planifie() through
// contenuChange.
void PivotDonnees::ajouteChamp(ZoneChamps *zone, const ChampPivot &champ)
{
    Agregat agregat = Agregat::Somme;
    if (zone == zoneValeurs && m_table && !champ.estMesures()
        && m_table->colonne(champ.colonne).genre != GenreColonne::Entier)
        agregat = Agregat::Compte;
    zone->addItem(nouvelItem(champ, agregat));
}

void PivotDonnees::dispositionParDefaut()
{
    m_miseAJour = true;
    for (ZoneChamps *z : {zoneFiltres, zoneLignes, zoneColonnes, zoneValeurs})
        z->clear();
    m_selections.clear();
    m_reduit = false;
    actTotaux->setChecked(true);
    cbbTri->setCurrentIndex(0);
    cbbAffichage->setCurrentIndex(0);
    actCarteChaleur->setChecked(false);
    // The combo box follows the level the table already has; nothing is refilled here.
    // choisitDisposition() therefore changes the level before it calls this method.
    cbbNiveau->setCurrentIndex(m_table ? cbbNiveau->findData(int(m_table->niveau())) : 0);
    if (m_table) {
        const DispositionPivot d = DispositionParDefaut(*m_table);
        for (const ChampPivot &c : d.lignes)
            zoneLignes->addItem(nouvelItem(c));
        for (const ChampPivot &c : d.colonnes)
            zoneColonnes->addItem(nouvelItem(c));
        for (const MesurePivot &m : d.mesures)
            zoneValeurs->addItem(nouvelItem(ChampPivot {m.colonne}, m.agregat));
    }
    rempliDispositions(QString());
    // The flag has to be down before recalcule(), which would otherwise return without doing
    // anything.
    m_miseAJour = false;
    montreFiltre(nullptr);
    recalcule();
}

// Entry 0 is the default layout, followed by the saved ones. An empty name selects 0, and so does
// one that is no longer in the list: findText() gives -1, which std::max(0, -1) brings back to 0.
// The default cannot be deleted, so the delete action is enabled from index 1 on.
void PivotDonnees::rempliDispositions(const QString &choisie)
{
    const QSignalBlocker bloque(cbbDisposition);
    cbbDisposition->clear();
    cbbDisposition->addItem(NomDispositionParDefaut());
    cbbDisposition->addItems(NomsDispositions());
    const int i = choisie.isEmpty() ? 0 : cbbDisposition->findText(choisie);
    cbbDisposition->setCurrentIndex(std::max(0, i));
    actSupprimerDisposition->setEnabled(cbbDisposition->currentIndex() > 0);
}

// Starts from disposition() for the filters, measures and options, then reads both axes again from
// the zones, because disposition() cuts them down while m_reduit is set. With Service and Date
// (Mois) on the rows and the axes reduced, disposition() gives Service alone, but the layout to
// save must hold both.
DispositionNommee PivotDonnees::dispositionCourante(const QString &nom) const
{
    DispositionNommee d {nom, disposition(),
                         m_table ? m_table->niveau() : NiveauAnalyse::NonConformite,
                         actCarteChaleur->isChecked()};
    // Every level of the axes, even while only the first is shown.
    d.disposition.lignes.clear();
    d.disposition.colonnes.clear();
    for (int i = 0; i < zoneLignes->count(); ++i)
        d.disposition.lignes.append(champDe(zoneLignes->item(i)));
    for (int i = 0; i < zoneColonnes->count(); ++i)
        d.disposition.colonnes.append(champDe(zoneColonnes->item(i)));
    return d;
}

void PivotDonnees::appliqueDisposition(const DispositionNommee &n)
{
    if (m_table && m_table->niveau() != n.niveau) {
        // The table is filled again at the layout's level first.
        m_miseAJour = true;
        // The flag silences the combo box's own handler, so niveauChange is emitted once, below.
        // Whoever receives it must have refilled the table by the time emit returns, as a direct
        // connection allows: the items added next take their labels from it.
        cbbNiveau->setCurrentIndex(cbbNiveau->findData(int(n.niveau)));
        m_miseAJour = false;
        emit niveauChange(n.niveau);
    }
    m_miseAJour = true;
    for (ZoneChamps *z : {zoneFiltres, zoneLignes, zoneColonnes, zoneValeurs})
        z->clear();
    const DispositionPivot &d = n.disposition;
    for (const ChampPivot &c : d.lignes)
        zoneLignes->addItem(nouvelItem(c));
    for (const ChampPivot &c : d.colonnes)
        zoneColonnes->addItem(nouvelItem(c));
    for (const ChampPivot &c : d.filtres)
        zoneFiltres->addItem(nouvelItem(c));
    for (const MesurePivot &m : d.mesures)
        zoneValeurs->addItem(nouvelItem(ChampPivot {m.colonne}, m.agregat));
    // Taken whole, including filters on fields that are in no zone: a selection applies to a field
    // wherever it is placed, or even if it is not.
    m_selections = d.selections;
    m_reduit = false;
    // One button stands for both kinds of totals: disposition() gives sousTotaux and
    // totauxGeneraux the same value, so reading one back is enough.
    actTotaux->setChecked(d.sousTotaux);
    // Index in the order of the cbbTri entries: by total and descending gives 2 + 1 = 3, by label
    // and descending 0 + 1 = 1. The rows' sort is enough, as disposition() copies it to the
    // columns.
    cbbTri->setCurrentIndex((d.triLignes.critere == TriAxe::ParTotal ? 2 : 0) + (d.triLignes.decroissant ? 1 : 0));
    cbbAffichage->setCurrentIndex(cbbAffichage->findData(int(d.affichage)));
    actCarteChaleur->setChecked(n.carteChaleur);
    m_miseAJour = false;
    montreFiltre(nullptr);
    recalcule();
}

void PivotDonnees::choisitDisposition(int index)
{
    actSupprimerDisposition->setEnabled(index > 0);
    if (index <= 0) {
        // The default layout works on one row per non-conformity, so the level goes back to that
        // first. The change is emitted before dispositionParDefaut(), which reads the level and
        // the default fields from the table.
        if (m_table && m_table->niveau() != NiveauAnalyse::NonConformite) {
            m_miseAJour = true;
            cbbNiveau->setCurrentIndex(0);
            m_miseAJour = false;
            emit niveauChange(NiveauAnalyse::NonConformite);
        }
        dispositionParDefaut();
        return;
    }
    if (!m_table)
        return;
    const QString nom = cbbDisposition->itemText(index);
    // When the layout cannot be read, the zones and the grid stay as they were. Otherwise the list
    // is filled again afterwards to leave this name selected.
    if (const auto d = LitDisposition(*m_table, nom)) {
        appliqueDisposition(*d);
        rempliDispositions(nom);
    }
}

void PivotDonnees::enregistreDisposition()
{
    if (!m_table)
        return;
    bool ok = false;
    // Proposes the name of the layout in use, so that updating it takes only a confirmation;
    // nothing is proposed while the default is selected.
    const QString actuelle = cbbDisposition->currentIndex() > 0 ? cbbDisposition->currentText() : QString();
    const QString nom = prompts()
                            .input(this, QStringLiteral("Enregistrer la disposition"),
                                   QStringLiteral("Nom de la disposition :"), actuelle, false, &ok)
                            .trimmed();
    if (!ok || nom.isEmpty())
        return;
    // The default's name is refused whatever its case, since entry 0 already bears it and is
    // recognised by its position.
    if (nom.compare(NomDispositionParDefaut(), Qt::CaseInsensitive) == 0) {
        prompts().information(this, QStringLiteral("Ce nom est celui de la disposition par défaut : "
                                                   "choisissez-en un autre."));
        return;
    }
    if (NomsDispositions().contains(nom)
        && !prompts().question(this, QStringLiteral("La disposition « %1 » existe déjà. Voulez-vous "
                                                    "la remplacer ?")
                                         .arg(nom)))
        return;
    // Reached only with a name that is new or whose replacement was accepted. On failure the list
    // is left alone, so it does not show a layout that was not stored.
    if (!EnregistreDisposition(*m_table, dispositionCourante(nom))) {
        prompts().information(this, QStringLiteral("La disposition n'a pas pu être enregistrée."));
        return;
    }
    rempliDispositions(nom);
}

void PivotDonnees::supprimeDisposition()
{
    if (cbbDisposition->currentIndex() <= 0)
        return;
    // Copied before the list is rebuilt. Only the stored layout goes away: the zones and the grid
    // are left as they are, and the list returns to entry 0.
    const QString nom = cbbDisposition->currentText();
    if (!prompts().question(this, QStringLiteral("Voulez-vous réellement supprimer la disposition « %1 » ?")
                                      .arg(nom)))
        return;
    SupprimeDisposition(nom);
    rempliDispositions(QString());
}

// Merges a burst of changes into one computation. Dragging a field from the rows to the columns
// signals an insertion and a removal: the first call sets m_planifie and starts the timer, the
// second returns at once.
void PivotDonnees::planifie()
{
    if (m_miseAJour || m_planifie)
        return;
    // A drop removes and inserts rows in several steps: recompute once after.
    m_planifie = true;
    // With a delay of 0 the call runs when control is back in the event loop, after the drop has
    // finished. Passing this as context drops it if the page is destroyed in the meantime. The
    // flag is lowered before recalcule() so that changes arriving during the computation can be
    // scheduled again.
    QTimer::singleShot(0, this, [this] {
        m_planifie = false;
        recalcule();
    });
}

void PivotDonnees::normaliseZones()
{
    // The measures pseudo-field lives on one axis; a field appears once per zone;
    // labels follow the aggregate.
    m_miseAJour = true;
    int mesures = 0;
    // The rows come before the columns, so if the measures pseudo-field is on both axes the rows
    // keep it.
    for (ZoneChamps *z : {zoneLignes, zoneColonnes, zoneFiltres, zoneValeurs}) {
        QSet<int> vus;
        // Going backwards keeps the remaining indexes valid after a removal, and makes the last of
        // several duplicates win: Service, Date, Service becomes Date, Service.
        for (int i = z->count() - 1; i >= 0; --i) {
            QListWidgetItem *item = z->item(i);
            const int code = item->data(RoleChamp).toInt();
            const bool axe = z == zoneLignes || z == zoneColonnes;
            // The counter goes up only on an axis; elsewhere the pseudo-field is removed without
            // being counted. zoneValeurs may repeat a column, for its sum and its average for
            // example. Two parts of one date have different codes and are not duplicates.
            if ((code < 0 && (!axe || ++mesures > 1)) || (z != zoneValeurs && vus.contains(code))) {
                delete z->takeItem(i);
                continue;
            }
            vus.insert(code);
        }
    }
    // The measures must be on an axis to be spread along it. Added at the end of the columns, they
    // form the innermost level.
    if (mesures == 0)
        zoneColonnes->addItem(nouvelItem(ChampPivot::mesures()));
    for (int i = 0; i < zoneValeurs->count(); ++i) {
        QListWidgetItem *item = zoneValeurs->item(i);
        MesurePivot m {champDe(item).colonne, Agregat(item->data(RoleAgregat).toInt()), {}};
        // Only whole numbers add up: any other field is counted.
        if (m_table && m.colonne >= 0 && m_table->colonne(m.colonne).genre != GenreColonne::Entier
            && m.agregat != Agregat::Compte) {
            m.agregat = Agregat::Compte;
            // Written back to the item because disposition() reads the aggregate from there. An
            // average asked of a text column thus becomes a count before the computation.
            item->setData(RoleAgregat, int(m.agregat));
        }
        // This text is more than decoration: disposition() passes it as the measure's libelle, so
        // it also names the measure in the result.
        if (m_table && m.colonne >= 0)
            item->setText(m.colonne == m_table->indexColonne(QStringLiteral("QTE"))
                                  && m.agregat == Agregat::Somme
                              ? QStringLiteral("Quantité")
                              : LibelleMesure(*m_table, m));
    }
    m_miseAJour = false;
}

// Reads the layout from the controls as they stand, so it must run on the GUI thread. It expects
// zones cleaned by normaliseZones() and does not remove duplicates itself.
DispositionPivot PivotDonnees::disposition() const
{
    DispositionPivot d;
    for (int i = 0; i < zoneLignes->count(); ++i)
        d.lignes.append(champDe(zoneLignes->item(i)));
    for (int i = 0; i < zoneColonnes->count(); ++i)
        d.colonnes.append(champDe(zoneColonnes->item(i)));
    for (int i = 0; i < zoneFiltres->count(); ++i)
        d.filtres.append(champDe(zoneFiltres->item(i)));
    for (int i = 0; i < zoneValeurs->count(); ++i) {
        QListWidgetItem *item = zoneValeurs->item(i);
        const ChampPivot c = champDe(item);
        // The pseudo-field has no column to aggregate; normaliseZones() takes it out of this zone,
        // but this method can be called before that.
        if (c.estMesures())
            continue;
        d.mesures.append(MesurePivot {c.colonne, Agregat(item->data(RoleAgregat).toInt()),
                                      item->text()});
    }
    d.selections = m_selections;
    d.sousTotaux = d.totauxGeneraux = actTotaux->isChecked();
    const int tri = cbbTri->currentIndex();
    // Index 3, "Total décroissant", gives ParTotal since 3 >= 2, and descending since 3 % 2 is 1.
    // Index 1 gives ParLibelle, descending. The total used is that of the first measure.
    d.triLignes = TriAxe {tri >= 2 ? TriAxe::ParTotal : TriAxe::ParLibelle, tri % 2 == 1, 0};
    d.triColonnes = d.triLignes;
    d.affichage = AffichageValeur(cbbAffichage->currentData().toInt());
    // Works on the copy only, so the zones keep their inner fields for "Tout développer". Columns
    // Date (Année), Date (Mois), measures become Date (Année), measures: the first real field is
    // kept, and the pseudo-field wherever it stands, as the measures would otherwise be on no
    // axis.
    if (m_reduit) {
        // Only the outermost field of each axis (and the measures).
        auto premier = [](QVector<ChampPivot> &axe) {
            QVector<ChampPivot> garde;
            bool reel = false;
            for (const ChampPivot &c : std::as_const(axe)) {
                if (c.estMesures())
                    garde.append(c);
                else if (!reel) {
                    garde.append(c);
                    reel = true;
                }
            }
            axe = garde;
        };
        premier(d.lignes);
        premier(d.colonnes);
    }
    return d;
}

void PivotDonnees::recalcule()
{
    if (m_miseAJour)
        return;
    // Done before the other tests so that the zones are tidied even without a table or while a
    // computation is running.
    normaliseZones();
    if (!m_table) {
        m_modele->setGrille({});
        return;
    }
    // The windows stay alive during the computation, so another request can arrive before it ends.
    // It is only noted: several of them lead to a single new computation, with the zones as they
    // are by then.
    if (m_enCalcul) {
        m_aRefaire = true; // once the computation under way is done
        return;
    }
    // Read and computed on a worker thread: a large register keeps the
    // windows painted, and "Annuler" keeps the grid as it was.
    m_enCalcul = true;
    // The widgets are read here, on the GUI thread; the worker gets this copy and fills local
    // variables. The members are not touched until it has finished, so the view never shows a grid
    // that is half built.
    const DispositionPivot disposition = this->disposition();
    const TableAnalyse *table = m_table;
    ResultatPivot resultat;
    GrillePivot grille;
    bool interrompu = false;
    runWithProgress(
        this, QStringLiteral("Analyses"), QStringLiteral("Lecture du registre..."),
        [&](JobProgress &avancement) {
            // The function answers whether to go on: true until the user cancels, then false.
            table->setInterruption(
                [&avancement] { return !avancement.cancelled(); });
            resultat = CalculePivot(*table, disposition);
            // The function refers to avancement, which belongs to this job, so it must not stay on
            // the table once the job is over.
            table->setInterruption({});
            // After a cancellation what CalculePivot() returned may be partial: it is neither laid
            // out nor kept, and the previous result and grid remain.
            interrompu = avancement.cancelled();
            if (interrompu)
                return;
            avancement.report(QStringLiteral("Mise en forme du tableau…"));
            grille = GrilleDuPivot(resultat, *table);
        },
        QStringLiteral("dlgProgressionAnalyse"));
    m_enCalcul = false;
    // Tested before the cancellation, so a change made during the computation is taken into
    // account even if that computation was cancelled. planifie() goes through the event loop
    // rather than calling this method from within itself.
    if (m_aRefaire) {
        m_aRefaire = false;
        planifie();
    }
    if (interrompu)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The result and the grid are replaced together: cells of the grid hold line and column
    // indexes into m_resultat, which detailCase() uses without further checks.
    m_resultat = std::move(resultat);
    m_modele->setGrille(std::move(grille));
    // Heading columns as wide as their labels, values 100 wide.
    const GrillePivot &g = m_modele->grille();
    for (int c = 0; c < m_modele->columnCount(); ++c) {
        grdPivot->resizeColumnToContents(c);
        // 100 is a minimum for a value column: contents 64 wide give 100, contents 140 wide keep
        // 140. Heading columns keep the width of their contents, even below 100.
        if (c >= g.colonnesEntete)
            grdPivot->setColumnWidth(c, qMax(100, grdPivot->columnWidth(c)));
    }
    QApplication::restoreOverrideCursor();
    emit resultatChange();
}

// Lists the values of a field with those its filter keeps checked. With no item, no table or the
// measures pseudo-field there is nothing to filter: m_champFiltre stays empty and a hint replaces
// the label. The item may come from the field list or from a zone, since filters go by field.
void PivotDonnees::montreFiltre(QListWidgetItem *item)
{
    // Setting the check states below emits itemChanged, which filtreModifie() would take for
    // clicks of the user.
    m_miseAJour = true;
    lstFiltre->clear();
    m_champFiltre.reset();
    if (!item || !m_table || champDe(item).estMesures()) {
        labFiltre->setText(QStringLiteral("Sélectionnez un champ pour choisir ses valeurs."));
        m_miseAJour = false;
        return;
    }
    const ChampPivot champ = champDe(item);
    m_champFiltre = champ;
    labFiltre->setText(LibelleChamp(*m_table, champ));
    const FiltrePivot *filtre = nullptr;
    for (const FiltrePivot &f : std::as_const(m_selections))
        if (f.champ == champ)
            filtre = &f;
    for (const QString &v : ValeursChamp(*m_table, champ)) {
        auto *x = new QListWidgetItem(v, lstFiltre);
        x->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Without a filter everything is checked. With one, a value absent from gardees is
        // unchecked, including a value that entered the table after the filter was made.
        x->setCheckState(!filtre || filtre->gardees.contains(v) ? Qt::Checked : Qt::Unchecked);
    }
    m_miseAJour = false;
}

void PivotDonnees::filtreModifie(QListWidgetItem *)
{
    if (m_miseAJour || !m_champFiltre)
        return;
    // Rebuilt from the whole list rather than from the item changed. With Onco, Réa and (vide)
    // shown and Réa unchecked, it holds Onco and (vide). A value of the former filter that the
    // table no longer has is dropped.
    QStringList gardees;
    bool tout = true;
    for (int i = 0; i < lstFiltre->count(); ++i) {
        if (lstFiltre->item(i)->checkState() == Qt::Checked)
            gardees.append(lstFiltre->item(i)->text());
        else
            tout = false;
    }
    // Removing before adding keeps at most one filter per field from here. When everything is
    // checked none is stored, so values that appear later are kept too; with nothing checked the
    // filter is stored with an empty list.
    m_selections.removeIf([this](const FiltrePivot &f) { return f.champ == *m_champFiltre; });
    if (!tout)
        m_selections.append(FiltrePivot {*m_champFiltre, gardees});
    recalcule();
}

void PivotDonnees::agregatChoisi(int index)
{
    if (m_miseAJour || index < 0 || !zoneValeurs->currentItem())
        return;
    // Changing item data does not emit contenuChange, hence the explicit call to recalcule(). That
    // call may turn the choice back into a count if the column does not hold whole numbers.
    zoneValeurs->currentItem()->setData(RoleAgregat, index);
    recalcule();
}

void PivotDonnees::permuteAxes()
{
    m_miseAJour = true;
    // Both zones are emptied before either is filled, or the fields of one axis would mix with the
    // other's. Taking from position 0 keeps the nesting order. The items themselves change lists
    // with their data, the measures pseudo-field included, so nothing is created or deleted.
    QList<QListWidgetItem *> lignes, colonnes;
    while (zoneLignes->count())
        lignes.append(zoneLignes->takeItem(0));
    while (zoneColonnes->count())
        colonnes.append(zoneColonnes->takeItem(0));
    for (QListWidgetItem *i : lignes)
        zoneColonnes->addItem(i);
    for (QListWidgetItem *i : colonnes)
        zoneLignes->addItem(i);
    m_miseAJour = false;
    recalcule();
}

void PivotDonnees::exporteGrille()
{
    const QString fichier = choisitFichierSortie(
        this, QStringLiteral("Exporter la grille"), QStringLiteral("Analyse des non-conformités.xlsx"),
        QStringLiteral("Fichiers Excel (*.xlsx)"), QStringLiteral(".xlsx"));
    if (fichier.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Exports the last grid computed, as held by the model, without computing it again. The wait
    // cursor is removed before the message so that it does not cover the dialog.
    const ResultatExport r = ExporteGrille(m_modele->grille(), fichier);
    QApplication::restoreOverrideCursor();
    prompts().information(this, r.ok ? MessageFinExport(r.lignes, fichier) : r.erreur);
}

void PivotDonnees::setAffichage(AffichageValeur affichage)
{
    // Goes through the combo box, so its signal starts the computation; asking for the display
    // already selected does nothing.
    cbbAffichage->setCurrentIndex(cbbAffichage->findData(int(affichage)));
}

void PivotDonnees::setCarteChaleur(bool active)
{
    // The action's toggled signal passes the state to the model, which keeps the button and the
    // colours in step.
    actCarteChaleur->setChecked(active);
}

// Takes a position in the grid, headings included, and finds the matching cell of the result
// through the indexes stored in the grid's cell. Headings and positions outside the grid are
// ignored; the column is checked against the length of its own row.
void PivotDonnees::detailCase(int ligneGrille, int colonneGrille)
{
    const GrillePivot &g = m_modele->grille();
    if (!m_table || ligneGrille < 0 || ligneGrille >= g.cases.size()
        || colonneGrille < 0 || colonneGrille >= g.cases.at(ligneGrille).size())
        return;
    const CaseGrille &c = g.cases.at(ligneGrille).at(colonneGrille);
    if (c.entete || c.ligne < 0 || c.colonne < 0)
        return;
    // "Service = Onco, Date (Année) = 2025" for the cell's members.
    QStringList parts;
    // Adds one "field = value" part per level the tuple holds. A total has fewer members than the
    // axis has fields, so a subtotal names just the levels it covers. The measures level is
    // skipped, as it selects no rows.
    auto decrit = [&](bool ligne, const TuplePivot &t) {
        const QVector<ChampPivot> &champs = ligne ? m_resultat.champsLignes() : m_resultat.champsColonnes();
        for (int n = 0; n < t.membres.size() && n < champs.size(); ++n)
            if (!champs.at(n).estMesures())
                parts.append(QStringLiteral("%1 = %2").arg(LibelleChamp(*m_table, champs.at(n)),
                                                          m_resultat.libelle(ligne, t, n)));
    };
    decrit(true, m_resultat.lignes().at(c.ligne));
    decrit(false, m_resultat.colonnes().at(c.colonne));
    // No part at all means that neither axis restricts the rows, which is the grand total.
    const QString titre = parts.isEmpty() ? QStringLiteral("Total général") : parts.join(QStringLiteral(", "));
    emit detailDemande(titre, ClesCellule(*m_table, m_resultat, c.ligne, c.colonne));
}

void PivotDonnees::copieGrille()
{
    // Copies the whole grid, whatever is selected in the view.
    QApplication::clipboard()->setText(TexteGrille(m_modele->grille()));
}

} // namespace olmu
