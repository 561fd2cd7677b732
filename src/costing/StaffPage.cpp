/*
 * Edits the staff lines of one team, with a tab for each post and a grid filtered on the post
 * selected. setPostes rebuilds the tabs, showPage chooses the one to open and changePoste answers
 * a click; all three end with filtre, which sets m_poste and the table filter, and affiche, which
 * shows or hides the line fields. The prevention team also has a list of types to tick, filled by
 * chargeDetail and written by enregistreDetail. That write goes to whichever prevention line is
 * current at that moment, so it has to come before a step that changes the current line.
 */
#include "costing/StaffPage.h"

#include "common/DataWidgets.h"
#include "common/FocusLeave.h"
#include "common/Prompts.h"
#include "costing/BandeOnglets.h"
#include "costing/CalculFields.h"
#include "costing/CoutLigneLabel.h"
#include "costing/ListeTypesModel.h"
#include "storage/Datas_dmd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace olmu {

// The same class serves the three teams: field names are built from prefixe (prefixe + "_NOM") and
// most object names from the table's name. dm and table are kept as plain pointers and must
// outlive the page.
StaffPage::StaffPage(TdmdDatas *dm, Equipe equipe, DataTable *table, const QString &prefixe,
                     const QString &titre, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_calcul(dm->tblCalcul)
    , m_equipe(equipe)
    , m_table(table)
    , m_prefixe(prefixe)
{
    const QString nomTable = m_table->tableName();
    setObjectName(m_equipe == Equipe::Preparation    ? QStringLiteral("tsPreparation")
                      : m_equipe == Equipe::Controle ? QStringLiteral("tsControle")
                                                     : QStringLiteral("tsPrevention"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(new TitleBand(titre));

    m_tbc = new BandeOnglets;
    m_tbc->setObjectName(QStringLiteral("tbc") + nomTable);
    connect(m_tbc, &BandeOnglets::currentChanged, this, [this](int index) { changePoste(index); });
    v->addWidget(m_tbc);

    auto *h = new QHBoxLayout;
    auto *gauche = new QVBoxLayout;
    m_dbg = new DataGrid;
    m_dbg->setObjectName(QStringLiteral("dbg") + nomTable);
    m_dbg->setTable(m_table);
    m_dbg->setColumns({m_prefixe + QStringLiteral("_NOM")}, {QStringLiteral("Nom")}, {0});
    m_dbg->setMinimumWidth(280);
    gauche->addWidget(m_dbg, 1);
    m_pied = m_dbg->createFooter(this);
    m_pied->setObjectName(QStringLiteral("lab") + nomTable + QStringLiteral("Pied"));
    gauche->addWidget(m_pied);
    h->addLayout(gauche, 2);

    auto *droite = new QVBoxLayout;
    auto *grid = new QGridLayout;
    m_labNom = new QLabel(QStringLiteral("Nom :"));
    m_edtNom = new QLineEdit;
    m_edtNom->setObjectName(QStringLiteral("edt") + m_prefixe + QStringLiteral("_NOM"));
    bindLineEdit(m_edtNom, m_table, m_prefixe + QStringLiteral("_NOM"));
    onFocusLeaving(m_edtNom, [this] { nomExit(); });
    m_labPourcentage = new QLabel(QStringLiteral("Equivalent temps plein en % :"));
    m_edtPourcentage = new NumberEdit;
    m_edtPourcentage->setObjectName(QStringLiteral("edt") + m_prefixe
                                    + QStringLiteral("_POURCENTAGE"));
    m_edtPourcentage->setFormat(NumberEdit::Plain);
    m_edtPourcentage->setRange(0, 100, QStringLiteral("Pourcentage entre 0 et 100"));
    m_edtPourcentage->setEmptyToZero(true);
    m_edtPourcentage->setFixedWidth(90);
    m_edtPourcentage->bind(m_table, m_prefixe + QStringLiteral("_POURCENTAGE"));
    grid->addWidget(m_labNom, 0, 0);
    grid->addWidget(m_edtNom, 0, 1, 1, 2);
    grid->addWidget(m_labPourcentage, 1, 0);
    grid->addWidget(m_edtPourcentage, 1, 1);
    grid->setColumnStretch(2, 1);
    droite->addLayout(grid);
    // A local copy lets the callback hold the team by value instead of capturing the page.
    const Equipe equipeLigne = m_equipe;
    m_labCoutLigne = new CoutLigneLabel(
        dm, m_table, [equipeLigne](const QSqlDatabase &db, qint64 calcul, qint64 ligne) {
            return CoutLigneEquipe(db, calcul, equipeLigne, ligne);
        });
    m_labCoutLigne->setObjectName(QStringLiteral("labCoutLigne") + nomTable);
    droite->addWidget(m_labCoutLigne);

    // The list and its model exist for the prevention team alone; affiche, chargeDetail and
    // enregistreDetail test the pointers before using them.
    if (m_equipe == Equipe::Prevention) {
        tblmPreventionDetail = new ListeTypesModel(this);
        tblmPreventionDetail->setObjectName(QStringLiteral("tblmPreventionDetail"));
        dbgPreventionDetail = new QTableView;
        dbgPreventionDetail->setObjectName(QStringLiteral("dbgPreventionDetail"));
        dbgPreventionDetail->setModel(tblmPreventionDetail);
        dbgPreventionDetail->setSelectionBehavior(QAbstractItemView::SelectRows);
        dbgPreventionDetail->setSelectionMode(QAbstractItemView::SingleSelection);
        dbgPreventionDetail->setEditTriggers(QAbstractItemView::NoEditTriggers);
        dbgPreventionDetail->verticalHeader()->hide();
        dbgPreventionDetail->verticalHeader()->setDefaultSectionSize(22);
        dbgPreventionDetail->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
        dbgPreventionDetail->horizontalHeader()->resizeSection(0, 34);
        dbgPreventionDetail->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
        dbgPreventionDetail->setAlternatingRowColors(true);
        // Leaving the list, or ticking a type, stores the line's selection.
        onFocusLeaving(dbgPreventionDetail, [this] { enregistreDetail(); });
        connect(tblmPreventionDetail, &ListeTypesModel::selectionEdited, this,
                [this] { enregistreDetail(); });
        droite->addSpacing(6);
        // The list takes the room; the stretch below keeps the buttons at the
        // bottom while the list is hidden.
        droite->addWidget(dbgPreventionDetail, 1000);
        connect(m_dbg, &DataGrid::rowClicked, this, [this] { chargeDetail(); });
    }
    droite->addStretch(1);

    m_btnAjouter = boutonCout(QStringLiteral("Ajouter"), QStringLiteral("ajouter"), hintAjouter());
    m_btnAjouter->setObjectName(QStringLiteral("btnAjouter") + nomTable);
    m_btnSupprimer
        = boutonCout(QStringLiteral("Supprimer"), QStringLiteral("supprimer"), hintSupprimer());
    m_btnSupprimer->setObjectName(QStringLiteral("btnSupprimer") + nomTable);
    connect(m_btnAjouter, &QPushButton::clicked, this, [this] { ajouter(); });
    connect(m_btnSupprimer, &QPushButton::clicked, this, [this] { supprimer(); });
    // "Ajouter" keeps its place whether "Supprimer" shows or not.
    QSizePolicy garde = m_btnSupprimer->sizePolicy();
    garde.setRetainSizeWhenHidden(true);
    m_btnSupprimer->setSizePolicy(garde);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(m_btnAjouter);
    boutons->addWidget(m_btnSupprimer);
    droite->addLayout(boutons);
    h->addSpacing(12);
    h->addLayout(droite, 3);
    v->addLayout(h, 1);
    // Comes last because it fills the model of the list, and its handlers use the tabs, fields and
    // buttons created above.
    connectTables();
}

// Deleting or reloading can empty the page, so those signals also run affiche; posting a line runs
// titresOnglets alone. The handlers after the early return concern the prevention list and need
// its model.
void StaffPage::connectTables()
{
    // The line fields follow the lines of the current calculation.
    connect(m_table, &DataTable::reloaded, this, [this] { affiche(); });
    connect(m_table, &DataTable::afterDelete, this, [this] { affiche(); });
    // The post tabs tell how many lines each holds.
    connect(m_table, &DataTable::reloaded, this, [this] { titresOnglets(); });
    connect(m_table, &DataTable::afterDelete, this, [this] { titresOnglets(); });
    connect(m_table, &DataTable::afterPost, this, [this] { titresOnglets(); });
    connect(m_calcul, &DataTable::currentRowChanged, this, [this] { titresOnglets(); });
    if (m_equipe != Equipe::Prevention)
        return;
    connect(m_dm->tblPrevention, &DataTable::currentRowChanged, this, [this] { chargeDetail(); });
    // The prevention types of the list.
    tblmPreventionDetail->setListe(ListeTypesPrevention(m_dm->dbMain()));
    // A change in the types gives the model a new list, so chargeDetail must follow to put back
    // the ticks of the current line.
    auto types = [this] {
        tblmPreventionDetail->setListe(ListeTypesPrevention(m_dm->dbMain()));
        chargeDetail();
    };
    connect(m_dm->tblTypePrevention, &DataTable::afterPost, this, types);
    connect(m_dm->tblTypePrevention, &DataTable::afterDelete, this, types);
}

void StaffPage::setPostes(const QList<Poste> &postes)
{
    // Same numbers and names in the same order: the tabs, the filter and the selected post are
    // left alone.
    if (m_postes.size() == postes.size()
        && std::equal(
            m_postes.begin(), m_postes.end(), postes.begin(),
            [](const Poste &a, const Poste &b) { return a.numero == b.numero && a.nom == b.nom; }))
        return;
    // The selected post is found again by number, since its position may change. With posts 3, 5,
    // 8 and 5 selected, a new list of 5, 8 selects index 0; a post that has gone also falls back
    // to index 0.
    const qint64 ancien = m_poste;
    {
        // Clearing and adding tabs changes the current index. Unblocked, that would call
        // changePoste in the middle of the rebuild, while m_postes still holds the old posts.
        const QSignalBlocker block(m_tbc);
        m_tbc->clear();
        for (const Poste &poste : postes)
            m_tbc->addTab(poste.nom);
        // Must be set before titresOnglets, which pairs tabs and posts by index.
        m_postes = postes;
        titresOnglets();
        int index = 0;
        for (int i = 0; i < postes.size(); ++i) {
            if (postes.at(i).numero == ancien)
                index = i;
        }
        if (!postes.isEmpty())
            m_tbc->setCurrentIndex(index);
    }
    const int index = m_tbc->currentIndex();
    // The signals were blocked, so changePoste has not run and the filter is set by hand. With no
    // tab the index is -1 and the post becomes 0.
    filtre(index >= 0 && index < m_postes.size() ? m_postes.at(index).numero : 0);
    affiche();
}

// m_poste does more than record the filter: ajouter writes it into new lines, so they land in the
// tab on display.
void StaffPage::filtre(qint64 poste)
{
    m_poste = poste;
    m_table->clearFilter();
    m_table->setFilter(m_prefixe + QStringLiteral("_TYPE = ?"), {poste});
}

// Without a line there is nothing to edit, so the name, the percentage and "Supprimer" are hidden
// while "Ajouter" stays. The types are loaded only when a line exists.
void StaffPage::affiche()
{
    const bool lignes = m_table->recordCount() > 0;
    for (QWidget *w : {static_cast<QWidget *>(m_btnSupprimer), static_cast<QWidget *>(m_labNom),
                       static_cast<QWidget *>(m_labPourcentage), static_cast<QWidget *>(m_edtNom),
                       static_cast<QWidget *>(m_edtPourcentage)})
        w->setVisible(lignes);
    if (dbgPreventionDetail) {
        dbgPreventionDetail->setVisible(lignes);
        if (lignes)
            chargeDetail();
    }
}

void StaffPage::showPage()
{
    // The page opens on the first post that holds a line (the first post
    // when none does).
    titresOnglets();
    int index = 0;
    for (int i = 0; i < m_postes.size(); ++i) {
        if (m_lignes.value(m_postes.at(i).numero) > 0) {
            index = i;
            break;
        }
    }
    {
        // Keeps changePoste from running, as it would store the current entry and filter; the
        // filter is set once below.
        const QSignalBlocker block(m_tbc);
        if (m_tbc->count() > 0)
            m_tbc->setCurrentIndex(index);
    }
    filtre(m_postes.isEmpty() ? 0 : m_postes.at(index).numero);
    affiche();
}

// Counts come from the database through LignesParPoste, because m_table is filtered on one post
// and cannot give the others. Without a current calculation m_lignes stays empty and the tabs show
// bare names; a post with two lines shows its name followed by "(2)".
void StaffPage::titresOnglets()
{
    m_lignes.clear();
    const qint64 calcul = m_calcul->currentKey();
    if (calcul > 0)
        m_lignes = LignesParPoste(m_dm->dbMain(), m_equipe, calcul);
    for (int i = 0; i < m_postes.size() && i < m_tbc->count(); ++i) {
        const int n = m_lignes.value(m_postes.at(i).numero);
        const QString nom = m_postes.at(i).nom;
        m_tbc->setTabText(i, n > 0 ? QStringLiteral("%1 (%2)").arg(nom).arg(n) : nom);
    }
}

// Stores the two halves of an entry: the fields through the table, and the ticked types, which
// enregistreDetail writes separately.
void StaffPage::leave()
{
    ValideSaisie(m_table);
    enregistreDetail();
}

// Both saves must precede filtre. The new filter changes which line is current, and ticks saved
// after it would go to the wrong line.
void StaffPage::changePoste(int index)
{
    ValideSaisie(m_table);
    enregistreDetail();
    filtre(index >= 0 && index < m_postes.size() ? m_postes.at(index).numero : 0);
    affiche();
}

void StaffPage::ajouter()
{
    // Saved before append makes another line current.
    enregistreDetail();
    ValideSaisie(m_calcul);
    const qint64 calcul = m_calcul->currentKey();
    // A key of 0 or less means there is no calculation to attach the line to, so nothing is added.
    if (calcul <= 0)
        return;
    m_table->append();
    m_table->setValue(m_prefixe + QStringLiteral("_CALCUL"), calcul);
    m_table->setValue(m_prefixe + QStringLiteral("_TYPE"), m_poste);
    m_table->post();
    // On a page that had no line the name field is still hidden; affiche shows it before it takes
    // the focus.
    affiche();
    m_edtNom->setFocus();
}

// The line is removed by SupprimeLigneEquipe on the database rather than through the table, which
// is why the table is refreshed afterwards. On failure the message is shown and the grid is left
// as it was.
void StaffPage::supprimer()
{
    if (m_table->currentRow() < 0)
        return;
    if (!prompts().question(this, questionSuppression()))
        return;
    ValideSaisie(m_table);
    const qint64 ligne = m_table->currentKey();
    QString error;
    if (!SupprimeLigneEquipe(m_dm->dbMain(), m_equipe, ligne, &error)) {
        prompts().information(this, error);
        return;
    }
    // Noted before the refresh so that the selection stays near the deleted line. Deleting index 4
    // of five lines selects min(4, 3) = 3, the new last one; deleting index 1 stays on 1, the line
    // that followed.
    const int row = m_table->currentRow();
    m_table->refresh();
    if (m_table->recordCount() > 0)
        m_table->setCurrentRow(qMin(row, m_table->recordCount() - 1));
    affiche();
}

void StaffPage::nomExit()
{
    ValideSaisie(m_table);
}

// Replaces the ticks on screen with those stored for the current prevention line, so ticks not yet
// saved must go through enregistreDetail first.
void StaffPage::chargeDetail()
{
    if (!tblmPreventionDetail)
        return;
    tblmPreventionDetail->charge(
        ChargeSelection(m_dm->dbMain(), Equipe::Prevention, m_dm->tblPrevention->currentKey()));
    if (tblmPreventionDetail->rowCount() > 0)
        dbgPreventionDetail->scrollToTop();
}

void StaffPage::enregistreDetail()
{
    // Only the prevention lines have a list on screen; the stored
    // selections of the other lines are left as they are.
    if (!tblmPreventionDetail)
        return;
    // The line is read from the table now, not remembered from chargeDetail; a key of 0 or less
    // means no line to store for.
    const qint64 ligne = m_dm->tblPrevention->currentKey();
    if (ligne <= 0)
        return;
    QString error;
    // On failure the ticks stay on screen, the message is shown and the detail table is not
    // refreshed.
    if (!EnregistreSelection(m_dm->dbMain(), Equipe::Prevention, ligne,
                             tblmPreventionDetail->liste(), &error)) {
        prompts().information(this, error);
        return;
    }
    // The selection was written straight to the database, so an open detail table has to be read
    // again to show it.
    if (m_dm->tblPreventionDetail->isOpen())
        m_dm->tblPreventionDetail->refresh();
}

} // namespace olmu
