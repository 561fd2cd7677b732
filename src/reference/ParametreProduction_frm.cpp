/*
 * Builds a tabbed editor for three independent production tables: salaries, environment items and
 * prevention types. One builder makes the three pages, each with a grid, a navigator and two
 * buttons, and the list value captured in their handlers decides which table Ajoute and Supprime
 * act on. The tables signal row changes and reloads, from which ActiveBoutons enables or greys the
 * delete buttons. The destructor posts pending edits, so the data module has to outlive the
 * window.
 */
#include "reference/ParametreProduction_frm.h"

#include "common/DataWidgets.h"
#include "common/HostTab.h"
#include "common/Prompts.h"
#include "common/ShadeForm.h"
#include "reference/ReferenceUi.h"
#include "storage/Datas_dmd.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace olmu {

// Each page is built before its columns are set, because buildPage creates the grid. The table
// signals are connected last, when the buttons that ActiveBoutons dereferences exist.
TfrmParametreProduction::TfrmParametreProduction(TdmdDatas *dm, QWidget *host)
    : QWidget(host)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("frmParametreProduction"));
    setWindowTitle(QStringLiteral("Saisie des paramètres"));
    embedInHost(this, host);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    layout->addWidget(pgcMain);

    tsSalaires = buildPage(ListeReference::Salaire, dbgSalaire, QStringLiteral("dbgSalaire"),
                           btnAjouterSalaire, btnSupprimerSalaire);
    tsSalaires->setObjectName(QStringLiteral("tsSalaires"));
    // Fields, titles and widths are matched by position, eight of each: SA_POSTE, the second, is
    // titled "Poste" and has width 0. A column added to one list must be added to the other two at
    // the same place.
    dbgSalaire->setColumns({QStringLiteral("SA_COMPTEUR"), QStringLiteral("SA_POSTE"),
                            QStringLiteral("SA_PUBLIC"), QStringLiteral("SA_PRIVE"),
                            QStringLiteral("SA_ESPIC"), QStringLiteral("SA_SALAIRE_PUBLIC"),
                            QStringLiteral("SA_SALAIRE_PRIVE"), QStringLiteral("SA_SALAIRE_ESPIC")},
                           {QStringLiteral("N° Eng."), QStringLiteral("Poste"),
                            QStringLiteral("Public"), QStringLiteral("Privé"),
                            QStringLiteral("ESPIC"), QStringLiteral("Salaire Public"),
                            QStringLiteral("Salaire Privé"), QStringLiteral("Salaire ESPIC")},
                           {60, 0, 60, 60, 60, 120, 120, 120});
    pgcMain->addTab(tsSalaires, QStringLiteral("Salaires"));

    tsEnvironnement = buildPage(ListeReference::Environnement, dbgEnvironnement,
                                QStringLiteral("dbgEnvironnement"), btnAjouterEnvironnement,
                                btnSupprimerEnvironnement);
    tsEnvironnement->setObjectName(QStringLiteral("tsEnvironnement"));
    dbgEnvironnement->setColumns(
        {QStringLiteral("EN_COMPTEUR"), QStringLiteral("EN_NOM"), QStringLiteral("EN_PRIX")},
        {QStringLiteral("N° Eng."), QStringLiteral("Désignation"), QStringLiteral("Prix")},
        {60, 0, 120});
    pgcMain->addTab(tsEnvironnement, QStringLiteral("Environnement"));

    tsPrevention
        = buildPage(ListeReference::TypePrevention, dbgPrevention, QStringLiteral("dbgPrevention"),
                    btnAjouterPrevention, btnSupprimerPrevention);
    tsPrevention->setObjectName(QStringLiteral("tsPrevention"));
    dbgPrevention->setColumns({QStringLiteral("TP_NOM")}, {QStringLiteral("Désignation")}, {0});
    pgcMain->addTab(tsPrevention, QStringLiteral("Prévention"));

    // Amounts in the French way.
    auto *money = new MoneyDelegate(this);
    // The column is looked up by field name in the table, so the amounts keep their format if the
    // columns listed above are put in another order.
    for (const char *field : {"SA_SALAIRE_PUBLIC", "SA_SALAIRE_PRIVE", "SA_SALAIRE_ESPIC"})
        dbgSalaire->setItemDelegateForColumn(
            m_dm->tblSalaire->columnOfField(QString::fromLatin1(field)), money);
    dbgEnvironnement->setItemDelegateForColumn(
        m_dm->tblEnvironnement->columnOfField(QStringLiteral("EN_PRIX")), money);

    for (DataTable *t : {m_dm->tblSalaire, m_dm->tblEnvironnement, m_dm->tblTypePrevention}) {
        connect(t, &DataTable::currentRowChanged, this, [this] { ActiveBoutons(); });
        connect(t, &DataTable::reloaded, this, [this] { ActiveBoutons(); });
    }

    // Greyed while a message box or a dialog is open over it.
    installShading(this);
    pgcMain->setCurrentIndex(0);
    // Sets the buttons for the rows present now, since the signals connected above only tell of
    // later changes.
    ActiveBoutons();
}

// The grids and buttons still exist while this body runs, so signals raised by the posting can be
// handled normally.
TfrmParametreProduction::~TfrmParametreProduction()
{
    ValideTout();
}

// Creates one page and hands its grid and buttons back through references to members. The caller
// still has to name the page, choose the columns and add the tab.
QWidget *TfrmParametreProduction::buildPage(ListeReference liste, DataGrid *&grid,
                                            const QString &gridName, QPushButton *&btnAjouter,
                                            QPushButton *&btnSupprimer)
{
    auto *page = new QWidget(pgcMain);
    auto *layout = new QVBoxLayout(page);
    DataTable *table = tableDeListe(m_dm, liste);
    grid = new DataGrid(page);
    grid->setObjectName(gridName);
    grid->setTable(table);
    grid->setEditable(true);
    // Captures the list and not the grid, so the Delete key and the "Supprimer" button take the
    // same path through Supprime.
    installGridDeleteKey(grid, [this, liste] { Supprime(liste); });
    installGridFind(grid);
    prepareGrid(grid);
    layout->addWidget(grid, 1);

    // Removes the three letters "dbg": "dbgSalaire" leaves "Salaire", from which "dbnvSalaire" and
    // "btnAjouterSalaire" are made.
    const QString suffix = gridName.mid(3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(makeNavigator(table, QStringLiteral("dbnv") + suffix, page));
    buttons->addStretch(1);
    btnAjouter
        = makeButton(QStringLiteral("Ajouter"), QStringLiteral("Ajoute un nouvel enregistrement"),
                     QStringLiteral("btnAjouter") + suffix, page);
    btnSupprimer = makeButton(QStringLiteral("Supprimer"),
                              QStringLiteral("Supprime l'enregistrement sélectionné"),
                              QStringLiteral("btnSupprimer") + suffix, page);
    buttons->addWidget(btnAjouter);
    buttons->addWidget(btnSupprimer);
    layout->addLayout(buttons);
    connect(btnAjouter, &QPushButton::clicked, this, [this, liste] { Ajoute(liste); });
    connect(btnSupprimer, &QPushButton::clicked, this, [this, liste] { Supprime(liste); });
    return page;
}

// Null stands for a list that belongs to another window. A new page needs its own case here.
DataGrid *TfrmParametreProduction::gridOf(ListeReference liste) const
{
    switch (liste) {
    case ListeReference::Salaire:
        return dbgSalaire;
    case ListeReference::Environnement:
        return dbgEnvironnement;
    case ListeReference::TypePrevention:
        return dbgPrevention;
    default:
        return nullptr;
    }
}

// Adds a row and, if that worked, opens the editor on its first field to be typed. When
// AjouteLigne fails, the method returns without a message.
void TfrmParametreProduction::Ajoute(ListeReference liste)
{
    if (!AjouteLigne(m_dm, liste))
        return;
    // TP_NOM is the fallback for anything but the first two lists, so a fourth list would need its
    // own branch. For a list unknown to gridOf the name is not used, as no editor is opened.
    const QString field = liste == ListeReference::Salaire ? QStringLiteral("SA_POSTE")
        : liste == ListeReference::Environnement           ? QStringLiteral("EN_NOM")
                                                           : QStringLiteral("TP_NOM");
    if (DataGrid *grid = gridOf(liste))
        editNewRow(grid, field);
}

// Leaves the checks and the deletion to SupprimeAvecControle, which gets this window as its first
// argument.
void TfrmParametreProduction::Supprime(ListeReference liste)
{
    SupprimeAvecControle(this, m_dm, liste, gridOf(liste));
}

void TfrmParametreProduction::ValideTout()
{
    for (DataTable *t : {m_dm->tblSalaire, m_dm->tblEnvironnement, m_dm->tblTypePrevention})
        ValideSaisie(t);
}

// Only the delete buttons depend on a row. These lists have no parent table, so the add buttons
// are left as they are.
void TfrmParametreProduction::ActiveBoutons()
{
    // A closed table or a current row of -1 greys the button; row 0 is a valid row.
    const auto hasRow = [](DataTable *t) { return t->isOpen() && t->currentRow() >= 0; };
    btnSupprimerSalaire->setEnabled(hasRow(m_dm->tblSalaire));
    btnSupprimerEnvironnement->setEnabled(hasRow(m_dm->tblEnvironnement));
    btnSupprimerPrevention->setEnabled(hasRow(m_dm->tblTypePrevention));
}

} // namespace olmu
