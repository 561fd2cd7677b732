/*
 * Runs one page over a single equipment table. The tab bar picks a kind, the kind becomes a filter
 * on MA_TYPE, and the grid and the entry fields all work on whatever rows that filter leaves.
 * Every change of kind posts pending input first, then swaps label and filter, then lets affiche()
 * decide whether the line fields show. m_typeMateriel holds the letter of the chosen kind and is
 * what ajouter() writes into a new line, so it must change together with the filter.
 */
#include "costing/EquipmentPage.h"

#include "common/DataWidgets.h"
#include "common/FocusLeave.h"
#include "common/Prompts.h"
#include "costing/CalculFields.h"
#include "costing/CostComputation.h"
#include "costing/CoutLigneLabel.h"
#include "storage/Datas_dmd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace olmu {

EquipmentPage::EquipmentPage(TdmdDatas *dm, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_calcul(dm->tblCalcul)
    , m_materiel(dm->tblMateriel)
{
    setObjectName(QStringLiteral("tsMateriel"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(new TitleBand(
        QStringLiteral("Renseignements relatifs au matériel de production et matériel associé")));

    tbcMatProduction = new QTabBar;
    tbcMatProduction->setObjectName(QStringLiteral("tbcMatProduction"));
    tbcMatProduction->setExpanding(false);
    tbcMatProduction->setDrawBase(true);
    // The tabs are added before currentChanged is connected: QTabBar emits that signal for its
    // first tab, and changeType() would then use labMA_NOM, which does not exist yet.
    for (const TypeMateriel &t : typesMateriel())
        tbcMatProduction->addTab(t.onglet);
    connect(tbcMatProduction, &QTabBar::currentChanged, this,
            [this](int index) { changeType(index); });
    v->addWidget(tbcMatProduction);

    auto *h = new QHBoxLayout;
    auto *gauche = new QVBoxLayout;
    dbgMatProduction = new DataGrid;
    dbgMatProduction->setObjectName(QStringLiteral("dbgMatProduction"));
    dbgMatProduction->setTable(m_materiel);
    dbgMatProduction->setColumns({QStringLiteral("MA_NOM")}, {QStringLiteral("Nom")}, {0});
    dbgMatProduction->setMinimumWidth(300);
    gauche->addWidget(dbgMatProduction, 1);
    labMatProductionPied = dbgMatProduction->createFooter(this);
    labMatProductionPied->setObjectName(QStringLiteral("labMatProductionPied"));
    gauche->addWidget(labMatProductionPied);
    h->addLayout(gauche, 2);

    auto *droite = new QVBoxLayout;
    // One name field serves all kinds; only this label changes with the tab, starting with the
    // first kind's wording.
    labMA_NOM = new QLabel(typesMateriel().first().libelleNom);
    labMA_NOM->setObjectName(QStringLiteral("labMA_NOM"));
    edtMA_NOM = new QLineEdit;
    edtMA_NOM->setObjectName(QStringLiteral("edtMA_NOM"));
    bindLineEdit(edtMA_NOM, m_materiel, QStringLiteral("MA_NOM"));
    onFocusLeaving(edtMA_NOM, [this] { nomExit(); });
    droite->addWidget(labMA_NOM);
    droite->addWidget(edtMA_NOM);
    m_lignesMateriel << labMA_NOM << edtMA_NOM;

    auto *grid = new QGridLayout;
    // The empty third column takes the spare width, so the fields stay next to their labels.
    grid->setColumnStretch(2, 1);
    edtMA_NBRE_PREP
        = champNombre(m_materiel, QStringLiteral("MA_NBRE_PREP"), NumberEdit::Integer, 1e9);
    edtMA_CT_ACQUISITION
        = champNombre(m_materiel, QStringLiteral("MA_CT_ACQUISITION"), NumberEdit::Currency, 1e12);
    edtMA_AN_FONCT
        = champNombre(m_materiel, QStringLiteral("MA_AN_FONCT"), NumberEdit::Plain, 1000);
    edtMA_AN_CHOIX
        = champNombre(m_materiel, QStringLiteral("MA_AN_CHOIX"), NumberEdit::Plain, 1000);
    edtMA_CT_MAINTENANCE
        = champNombre(m_materiel, QStringLiteral("MA_CT_MAINTENANCE"), NumberEdit::Currency, 1e12);
    const QList<QPair<QString, NumberEdit *>> champs = {
        {QStringLiteral("Nombre de préparations :"), edtMA_NBRE_PREP},
        {QStringLiteral("Coût d'acquisition :"), edtMA_CT_ACQUISITION},
        {QStringLiteral("Nombre d'années de fonctionnement :"), edtMA_AN_FONCT},
        {QStringLiteral("Choix du nombre d'années pour l'amortissement :"), edtMA_AN_CHOIX},
        {QStringLiteral("Coût de la maintenance annuelle :"), edtMA_CT_MAINTENANCE},
    };
    int row = 0;
    // Label and field both go into m_lignesMateriel, so affiche() hides or shows the row as a
    // whole.
    for (const auto &c : champs) {
        auto *l = new QLabel(c.first);
        c.second->setFixedWidth(140);
        grid->addWidget(l, row, 0);
        grid->addWidget(c.second, row, 1);
        m_lignesMateriel << l << c.second;
        ++row;
    }
    droite->addSpacing(8);
    droite->addLayout(grid);
    labCoutLigne = new CoutLigneLabel(dm, m_materiel, &CoutLigneMateriel);
    labCoutLigne->setObjectName(QStringLiteral("labCoutLigneMateriel"));
    droite->addSpacing(8);
    droite->addWidget(labCoutLigne);
    droite->addStretch(1);

    btnAjouterMateriel
        = boutonCout(QStringLiteral("Ajouter"), QStringLiteral("ajouter"), hintAjouter());
    btnAjouterMateriel->setObjectName(QStringLiteral("btnAjouterMateriel"));
    btnSupprimerMateriel
        = boutonCout(QStringLiteral("Supprimer"), QStringLiteral("supprimer"), hintSupprimer());
    btnSupprimerMateriel->setObjectName(QStringLiteral("btnSupprimerMateriel"));
    connect(btnAjouterMateriel, &QPushButton::clicked, this, [this] { ajouter(); });
    connect(btnSupprimerMateriel, &QPushButton::clicked, this, [this] { supprimer(); });
    // Only the delete button joins the hidden widgets. "Ajouter" must stay visible when a kind has
    // no line, since it is the way to create the first one.
    m_lignesMateriel << btnSupprimerMateriel;
    auto *boutons = new QHBoxLayout;
    // "Ajouter" keeps its place whether "Supprimer" shows or not.
    QSizePolicy garde = btnSupprimerMateriel->sizePolicy();
    garde.setRetainSizeWhenHidden(true);
    btnSupprimerMateriel->setSizePolicy(garde);
    boutons->addStretch(1);
    boutons->addWidget(btnAjouterMateriel);
    boutons->addWidget(btnSupprimerMateriel);
    droite->addLayout(boutons);
    h->addSpacing(12);
    h->addLayout(droite, 3);
    v->addLayout(h, 1);

    // The line fields follow the lines of the current calculation.
    connect(m_materiel, &DataTable::reloaded, this, [this] { affiche(); });
    // Removing the last line of a kind must hide its fields, whichever code deleted it.
    connect(m_materiel, &DataTable::afterDelete, this, [this] { affiche(); });
}

// Replaces the filter with one on the kind alone. It leaves m_typeMateriel and the label
// untouched, so callers set those themselves.
void EquipmentPage::filtre(QChar lettre)
{
    m_materiel->clearFilter();
    m_materiel->setFilter(QStringLiteral("MA_TYPE = ?"), {QString(lettre)});
}

void EquipmentPage::affiche()
{
    const bool lignes = m_materiel->recordCount() > 0;
    for (QWidget *w : std::as_const(m_lignesMateriel))
        w->setVisible(lignes);
}

// Signals are blocked because setCurrentIndex(0) would run changeType() when another tab was
// current, and nothing when the first already was. Doing the work here gives the same result in
// both cases.
void EquipmentPage::showPage()
{
    const QSignalBlocker block(tbcMatProduction);
    tbcMatProduction->setCurrentIndex(0);
    const TypeMateriel &type = typesMateriel().first();
    labMA_NOM->setText(type.libelleNom);
    filtre(type.lettre);
    m_typeMateriel = type.lettre;
    affiche();
}

void EquipmentPage::leave()
{
    ValideSaisie(m_materiel);
}

// An index outside the list is ignored; QTabBar uses -1 for no current tab. Pending input is
// posted before filtre() because the filter changes which rows are reachable.
void EquipmentPage::changeType(int index)
{
    if (index < 0 || index >= typesMateriel().size())
        return;
    ValideSaisie(m_materiel);
    const TypeMateriel &type = typesMateriel().at(index);
    labMA_NOM->setText(type.libelleNom);
    m_typeMateriel = type.lettre;
    filtre(type.lettre);
    affiche();
}

// The calculation is posted first so that its key can be read; a key of zero or less means there
// is nothing to attach a line to. Both MA_CALCUL and MA_TYPE are set before post(), so the new
// line matches the current filter. affiche() comes before setFocus() because the name field is
// hidden when this is the first line of its kind.
void EquipmentPage::ajouter()
{
    ValideSaisie(m_calcul);
    const qint64 calcul = m_calcul->currentKey();
    if (calcul <= 0)
        return;
    m_materiel->append();
    m_materiel->setValue(QStringLiteral("MA_CALCUL"), calcul);
    m_materiel->setValue(QStringLiteral("MA_TYPE"), QString(m_typeMateriel));
    m_materiel->post();
    affiche();
    edtMA_NOM->setFocus();
}

// The row check comes before the question, so nobody is asked to confirm a deletion with no line
// selected.
void EquipmentPage::supprimer()
{
    if (m_materiel->currentRow() < 0)
        return;
    if (!prompts().question(this, questionSuppression()))
        return;
    m_materiel->remove();
    affiche();
}

// Posts the line as soon as the name field is left, without waiting for a change of tab or of
// page.
void EquipmentPage::nomExit()
{
    ValideSaisie(m_materiel);
}

} // namespace olmu
