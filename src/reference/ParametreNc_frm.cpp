/*
 * Builds a tabbed editor in which eight reference tables are changed in place through grids, with
 * buttons to add, delete, paste, print and empty lists. A click or the Delete key carries a
 * ListeReference value into Ajoute or Supprime, which find the matching grid and leave the data
 * work to free functions taking the shared TdmdDatas. Signals from the tables come back to
 * ActiveBoutons, which enables the buttons according to the current rows. Edits still pending are
 * posted when the decisions page is left and again when the window is destroyed, so the data
 * module has to outlive the window.
 */
#include "reference/ParametreNc_frm.h"

#include "common/DataWidgets.h"
#include "common/FocusLeave.h"
#include "common/HostTab.h"
#include "common/Prompts.h"
#include "reference/ImpressionEtapes.h"
#include "reference/ReferenceUi.h"
#include "storage/Datas_dmd.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace olmu {

namespace {

// Hints shared by several pages. The add buttons for stages, points and descriptions carry their
// own wording, while the single-record delete buttons of this window use HintSupprimer.
const QString HintAjouter = QStringLiteral("Ajoute un nouvel enregistrement");
const QString HintSupprimer = QStringLiteral("Supprime l'enregistrement sélectionné");

// Stacks an optional title band above a grid and returns the layout, so that the caller can append
// its row of buttons below. An empty title leaves the band out.
QVBoxLayout *section(QWidget *parent, const QString &title, QWidget *grid)
{
    // The layout has no parent yet. The caller must add it to the layout of a page: that gives it
    // an owner and makes Qt move the grid, created as a child of the window, onto that page.
    auto *layout = new QVBoxLayout;
    layout->setSpacing(4);
    if (!title.isEmpty())
        layout->addWidget(new TitleBand(title, parent));
    // Stretch 1 gives the spare height to the grid, while the band and the button row added later
    // keep their natural height.
    layout->addWidget(grid, 1);
    return layout;
}

} // namespace

// Builds the five pages first, then makes the connections that use their widgets, and ends with a
// first pass of ActiveBoutons. The order matters because the handlers dereference the button and
// page members without testing them for null.
TfrmParametreNc::TfrmParametreNc(TdmdDatas *dm, QWidget *host)
    : QWidget(host)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("frmParametreNc"));
    setWindowTitle(QStringLiteral("Paramètres"));
    embedInHost(this, host);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    layout->addWidget(pgcMain);

    buildEquipement();
    buildEtapes();
    // buildSimpleList fills the grid and button members through its reference parameters, so they
    // are null before this call and usable after it. The page comes back without an object name,
    // which is why it is set next.
    tsDecision
        = buildSimpleList(ListeReference::Decision, dbgDecision, QStringLiteral("DE_NOM"),
                          QStringLiteral("Intitulé de la décision"), QStringLiteral("dbgDecision"),
                          btnAjouterDecision, btnSupprimerDecision, &btnSupprimerToutesDecisions,
                          QStringLiteral("Supprime toutes les décisions"));
    tsDecision->setObjectName(QStringLiteral("tsDecision"));
    pgcMain->addTab(tsDecision, QStringLiteral("Décisions"));
    tsService = buildSimpleList(ListeReference::Service, dbgService, QStringLiteral("SE_NOM"),
                                QStringLiteral("Intitulé du service"), QStringLiteral("dbgService"),
                                btnAjouterService, btnSupprimerService, &btnSupprimerTousServices,
                                QStringLiteral("Supprime tous les services"));
    tsService->setObjectName(QStringLiteral("tsService"));
    pgcMain->addTab(tsService, QStringLiteral("Services"));
    // The null pointer asks for no "Tout supprimer" button on this page, and the empty hint that
    // goes with it is never read.
    tsMolecule
        = buildSimpleList(ListeReference::Molecule, dbgMolecule, QStringLiteral("MO_NOM"),
                          QStringLiteral("Intitulé de la molécule"), QStringLiteral("dbgMolecule"),
                          btnAjouterMolecule, btnSupprimerMolecule, nullptr, QString());
    tsMolecule->setObjectName(QStringLiteral("tsMolecule"));
    pgcMain->addTab(tsMolecule, QStringLiteral("Molécules"));

    // The two bulk delete buttons are connected here because buildSimpleList only creates them. It
    // connects just the add and delete buttons, which need nothing more than the list value.
    connect(btnSupprimerToutesDecisions, &QPushButton::clicked, this,
            &TfrmParametreNc::btnSupprimerToutesDecisionsClick);
    connect(btnSupprimerTousServices, &QPushButton::clicked, this,
            &TfrmParametreNc::btnSupprimerTousServicesClick);

    // Leaving "Décisions" posts the decision being edited.
    onFocusLeaving(tsDecision, [this] { ValideSaisie(m_dm->tblDecision); });
    // Changing tabs posts the decision too, whatever the focus does. The handler also runs on a
    // switch between two other pages, so ValideSaisie can be called with no decision being edited.
    // It is connected after the pages were added, so the currentChanged signal that Qt emits for
    // the first addTab does not reach it.
    connect(pgcMain, &QTabWidget::currentChanged, this, [this](int) {
        if (pgcMain->currentWidget() != tsDecision)
            ValideSaisie(m_dm->tblDecision);
    });

    // The key only reveals buttons; nothing in this class hides them again, so they stay visible
    // for as long as the window lives.
    installDeveloperKey(this, [this] { RevelerBoutons(); });

    for (DataTable *t :
         {m_dm->tblCategorie, m_dm->tblParametre, m_dm->tblEtape, m_dm->tblPoint,
          m_dm->tblDescription, m_dm->tblDecision, m_dm->tblService, m_dm->tblMolecule}) {
        // A move to another row, a reload and a change of state can each alter which actions make
        // sense, so the three signals lead to the same full recomputation. Passing this as context
        // ends the connections with the window, although the tables belong to the data module and
        // may go on emitting.
        connect(t, &DataTable::currentRowChanged, this, [this] { ActiveBoutons(); });
        connect(t, &DataTable::reloaded, this, [this] { ActiveBoutons(); });
        connect(t, &DataTable::stateChanged, this, [this] { ActiveBoutons(); });
    }

    pgcMain->setCurrentIndex(0);
    // The signals only report later changes, so the state of the tables as they are now has to be
    // applied once by hand.
    ActiveBoutons();
}

// Posts what is still being edited before the window goes. The child widgets are deleted only
// after this body, by the base class, so a table signal raised by the posting still finds the
// buttons that ActiveBoutons touches.
TfrmParametreNc::~TfrmParametreNc()
{
    ValideTout();
}

// Gives the larger grids of this window the same behaviour: bound to a table, editable, searchable
// and with a Delete key. The list value must match the table, because the key acts on the list and
// not on the grid it was pressed in.
DataGrid *TfrmParametreNc::makeGrid(DataTable *table, const QString &name, ListeReference liste)
{
    auto *grid = new DataGrid(this);
    grid->setObjectName(name);
    grid->setTable(table);
    grid->setEditable(true);
    // The lambda keeps the list value rather than the grid pointer. Supprime looks the grid up
    // when the key is pressed, by which time the caller has stored the returned pointer in its
    // member.
    installGridDeleteKey(grid, [this, liste] { Supprime(liste); });
    installGridFind(grid);
    prepareGrid(grid);
    return grid;
}

// Builds the page that shows categories on the left and the items of the current category on the
// right. Both sides use section for the band and grid, then append their own row of buttons.
void TfrmParametreNc::buildEquipement()
{
    tsEquipement = new QWidget(pgcMain);
    tsEquipement->setObjectName(QStringLiteral("tsEquipement"));
    auto *layout = new QHBoxLayout(tsEquipement);

    dbgCategorie
        = makeGrid(m_dm->tblCategorie, QStringLiteral("dbgCategorie"), ListeReference::Categorie);
    dbgCategorie->setColumns({QStringLiteral("CA_NOM")}, {QStringLiteral("Désignation")}, {0});
    auto *left = section(tsEquipement, QStringLiteral("Catégories"), dbgCategorie);
    auto *leftButtons = new QHBoxLayout;
    btnAjouterCategorie = makeButton(QStringLiteral("Ajouter"), HintAjouter,
                                     QStringLiteral("btnAjouterCategorie"), tsEquipement);
    btnSupprimerCategorie = makeButton(QStringLiteral("Supprimer"), HintSupprimer,
                                       QStringLiteral("btnSupprimerCategorie"), tsEquipement);
    // Qt keeps an explicitly hidden widget hidden when its page is shown. RevelerBoutons later
    // shows the delete button, but not the add button, which stays out of sight.
    btnAjouterCategorie->hide();
    btnSupprimerCategorie->hide();
    leftButtons->addStretch(1);
    leftButtons->addWidget(btnAjouterCategorie);
    leftButtons->addWidget(btnSupprimerCategorie);
    left->addLayout(leftButtons);
    // Keeps the row's height when both buttons are hidden.
    leftButtons->addStrut(btnAjouterCategorie->sizeHint().height());

    dbgListe = makeGrid(m_dm->tblParametre, QStringLiteral("dbgListe"), ListeReference::Element);
    // The three lists run in parallel, field, title and width: PA_ADMIN is titled "Admin" and gets
    // 60.
    dbgListe->setColumns({QStringLiteral("PA_NOM"), QStringLiteral("PA_ADMIN")},
                         {QStringLiteral("Intitulé"), QStringLiteral("Admin")}, {0, 60});
    auto *right = section(tsEquipement,
                          QStringLiteral("Eléments listes déroulantes de la catégorie"), dbgListe);
    auto *rightButtons = new QHBoxLayout;
    rightButtons->addWidget(
        makeNavigator(m_dm->tblParametre, QStringLiteral("dbnvListe"), tsEquipement));
    rightButtons->addStretch(1);
    btnAjouterListe = makeButton(QStringLiteral("Ajouter"), HintAjouter,
                                 QStringLiteral("btnAjouterListe"), tsEquipement);
    btnSupprimerListe = makeButton(QStringLiteral("Supprimer"), HintSupprimer,
                                   QStringLiteral("btnSupprimerListe"), tsEquipement);
    // Hidden until RevelerBoutons. ActiveBoutons still keeps its enabled state up to date
    // meanwhile, so it is right at the moment the button appears.
    btnSupprimerListe->hide();
    rightButtons->addWidget(btnAjouterListe);
    rightButtons->addWidget(btnSupprimerListe);
    right->addLayout(rightButtons);

    // The factors 2 and 3 divide the width left after the gap: 1000 pixels give about 400 to the
    // categories and 600 to the items, as far as the minimum sizes allow.
    layout->addLayout(left, 2);
    layout->addSpacing(8);
    layout->addLayout(right, 3);

    connect(btnAjouterCategorie, &QPushButton::clicked, this,
            [this] { Ajoute(ListeReference::Categorie); });
    connect(btnSupprimerCategorie, &QPushButton::clicked, this,
            [this] { Supprime(ListeReference::Categorie); });
    connect(btnAjouterListe, &QPushButton::clicked, this,
            [this] { Ajoute(ListeReference::Element); });
    connect(btnSupprimerListe, &QPushButton::clicked, this,
            [this] { Supprime(ListeReference::Element); });

    pgcMain->addTab(tsEquipement, QStringLiteral("Equipement et environnement"));
}

// Builds the page for the three nested lists: stages and the points of the current stage side by
// side, and the descriptions of the current point across the full width below.
void TfrmParametreNc::buildEtapes()
{
    tsEtapes = new QWidget(pgcMain);
    tsEtapes->setObjectName(QStringLiteral("tsEtapes"));
    // The window watches the page's events so that eventFilter can catch its Show event and
    // refresh the decision list. That path uses m_decisionColumn, which therefore has to be
    // created before the page can become visible.
    tsEtapes->installEventFilter(this);
    auto *layout = new QVBoxLayout(tsEtapes);
    auto *top = new QHBoxLayout;

    // Stages.
    dbgEtape = makeGrid(m_dm->tblEtape, QStringLiteral("dbgEtape"), ListeReference::Etape);
    dbgEtape->setColumns({QStringLiteral("ET_NOM"), QStringLiteral("ET_MASQUER")},
                         {QStringLiteral("Désignation"), QStringLiteral("M")}, {0, 30});
    auto *etapes = section(tsEtapes, QStringLiteral("Etapes"), dbgEtape);
    auto *etapeButtons = new QHBoxLayout;
    btnSupprimerToutesEtapes
        = makeButton(QStringLiteral("Tout supprimer"),
                     QStringLiteral("Supprime toutes les étapes, les points et les descriptions"),
                     QStringLiteral("btnSupprimerToutesEtapes"), tsEtapes);
    btnImprimerEtapes = makeButton(QStringLiteral("Imprimer"), QStringLiteral("Imprime la liste des étapes"),
                                   QStringLiteral("btnImprimerEtapes"), tsEtapes);
    btnAjouterEtape
        = makeButton(QStringLiteral("Ajouter"), QStringLiteral("Ajoute une nouvelle étape"),
                     QStringLiteral("btnAjouterEtape"), tsEtapes);
    btnSupprimerEtape = makeButton(QStringLiteral("Supprimer"), HintSupprimer,
                                   QStringLiteral("btnSupprimerEtape"), tsEtapes);
    etapeButtons->addWidget(btnSupprimerToutesEtapes);
    etapeButtons->addWidget(btnImprimerEtapes);
    etapeButtons->addStretch(1);
    etapeButtons->addWidget(btnAjouterEtape);
    etapeButtons->addWidget(btnSupprimerEtape);
    etapes->addLayout(etapeButtons);

    // Points of the current stage.
    dbgPoint = makeGrid(m_dm->tblPoint, QStringLiteral("dbgPoint"), ListeReference::Point);
    dbgPoint->setColumns({QStringLiteral("PO_NOM"), QStringLiteral("PO_MASQUER")},
                         {QStringLiteral("Intitulé du point"), QStringLiteral("M")}, {0, 30});
    auto *points = section(tsEtapes, QStringLiteral("Points de l'étape"), dbgPoint);
    auto *pointButtons = new QHBoxLayout;
    pointButtons->addWidget(makeNavigator(m_dm->tblPoint, QStringLiteral("dbnvPoint"), tsEtapes));
    pointButtons->addStretch(1);
    btnCollerPoint = makeButton(QStringLiteral("Coller"),
                                QStringLiteral("Ajoute un point à partir du presse papier"),
                                QStringLiteral("btnCollerPoint"), tsEtapes);
    btnAjouterPoint
        = makeButton(QStringLiteral("Ajouter"), QStringLiteral("Ajoute un nouveau point"),
                     QStringLiteral("btnAjouterPoint"), tsEtapes);
    btnSupprimerPoint = makeButton(QStringLiteral("Supprimer"), HintSupprimer,
                                   QStringLiteral("btnSupprimerPoint"), tsEtapes);
    pointButtons->addWidget(btnCollerPoint);
    pointButtons->addWidget(btnAjouterPoint);
    pointButtons->addWidget(btnSupprimerPoint);
    points->addLayout(pointButtons);

    top->addLayout(etapes, 2);
    top->addSpacing(8);
    top->addLayout(points, 3);
    // Both rows have stretch 1, so the stages and points together get the same share of the spare
    // height as the descriptions.
    layout->addLayout(top, 1);

    // Descriptions of the current point.
    dbgDescription = makeGrid(m_dm->tblDescription, QStringLiteral("dbgDescription"),
                              ListeReference::Description);
    dbgDescription->setColumns(
        {QStringLiteral("DE_NOM"), QStringLiteral("DE_DECISION"), QStringLiteral("DE_MASQUER")},
        {QStringLiteral("Intitulé de la description"), QStringLiteral("Décision standard"),
         QStringLiteral("M")},
        {0, 240, 30});
    // Owned by the description grid. Its list is not filled here but in tsEtapesShow, each time
    // the page appears.
    m_decisionColumn = new CodedColumnDelegate(dbgDescription);
    // The delegate is attached by the column number that DE_DECISION has in the table, which need
    // not be its place in the list given to setColumns.
    dbgDescription->setItemDelegateForColumn(
        m_dm->tblDescription->columnOfField(QStringLiteral("DE_DECISION")), m_decisionColumn);
    // The standard decision is a drop-down: one click on its cell opens it.
    connect(dbgDescription, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // index.column() is a column of the model, so it is compared with the table's number for
        // the field, not with a position on screen. Clicks in other columns are left to the grid's
        // usual handling.
        if (index.column() == m_dm->tblDescription->columnOfField(QStringLiteral("DE_DECISION")))
            dbgDescription->edit(index);
    });
    auto *descriptions = section(tsEtapes, QStringLiteral("Descriptions du point"), dbgDescription);
    auto *descriptionButtons = new QHBoxLayout;
    descriptionButtons->addWidget(
        makeNavigator(m_dm->tblDescription, QStringLiteral("dbnvDescription"), tsEtapes));
    descriptionButtons->addStretch(1);
    btnCollerDescription
        = makeButton(QStringLiteral("Coller"),
                     QStringLiteral("Ajoute une description à partir du presse papier"),
                     QStringLiteral("btnCollerDescription"), tsEtapes);
    btnAjouterDescription
        = makeButton(QStringLiteral("Ajouter"), QStringLiteral("Ajoute une nouvelle description"),
                     QStringLiteral("btnAjouterDescription"), tsEtapes);
    btnSupprimerDescription = makeButton(QStringLiteral("Supprimer"), HintSupprimer,
                                         QStringLiteral("btnSupprimerDescription"), tsEtapes);
    descriptionButtons->addWidget(btnCollerDescription);
    descriptionButtons->addWidget(btnAjouterDescription);
    descriptionButtons->addWidget(btnSupprimerDescription);
    descriptions->addLayout(descriptionButtons);
    layout->addSpacing(6);
    layout->addLayout(descriptions, 1);

    connect(btnAjouterEtape, &QPushButton::clicked, this,
            [this] { Ajoute(ListeReference::Etape); });
    connect(btnSupprimerEtape, &QPushButton::clicked, this,
            [this] { Supprime(ListeReference::Etape); });
    connect(btnAjouterPoint, &QPushButton::clicked, this,
            [this] { Ajoute(ListeReference::Point); });
    connect(btnSupprimerPoint, &QPushButton::clicked, this,
            [this] { Supprime(ListeReference::Point); });
    connect(btnAjouterDescription, &QPushButton::clicked, this,
            [this] { Ajoute(ListeReference::Description); });
    connect(btnSupprimerDescription, &QPushButton::clicked, this,
            [this] { Supprime(ListeReference::Description); });
    connect(btnCollerPoint, &QPushButton::clicked, this, &TfrmParametreNc::btnCollerPointClick);
    connect(btnCollerDescription, &QPushButton::clicked, this,
            &TfrmParametreNc::btnCollerDescriptionClick);
    connect(btnSupprimerToutesEtapes, &QPushButton::clicked, this,
            &TfrmParametreNc::btnSupprimerToutesEtapesClick);
    connect(btnImprimerEtapes, &QPushButton::clicked, this,
            [this] { imprimeListeEtapes(this, m_dm); });

    pgcMain->addTab(tsEtapes, QStringLiteral("Etapes"));
}

// Builds a page for a list that stands alone, with one visible field and no parent table. The grid
// and the buttons are handed back through references to the members, which gridOf and
// ActiveBoutons read later. A null btnToutSupprimer means the list cannot be emptied in one go
// from this page.
QWidget *TfrmParametreNc::buildSimpleList(ListeReference liste, DataGrid *&grid,
                                          const QString &field, const QString &title,
                                          const QString &gridName, QPushButton *&btnAjouter,
                                          QPushButton *&btnSupprimer,
                                          QPushButton **btnToutSupprimer, const QString &toutHint)
{
    auto *page = new QWidget(pgcMain);
    auto *layout = new QVBoxLayout(page);
    grid = makeGrid(tableDeListe(m_dm, liste), gridName, liste);
    grid->setColumns({field}, {title}, {0});
    layout->addWidget(grid, 1);
    auto *buttons = new QHBoxLayout;
    // Drops the "dbg" prefix so that the other widgets are named after the list: "dbgDecision"
    // gives "Decision", then "dbnvDecision", "btnAjouterDecision" and "btnToutSupprimerDecision".
    // A grid name with another prefix length would give wrong names.
    const QString suffix = gridName.mid(3);
    buttons->addWidget(
        makeNavigator(tableDeListe(m_dm, liste), QStringLiteral("dbnv") + suffix, page));
    buttons->addStretch(1);
    if (btnToutSupprimer) {
        *btnToutSupprimer = makeButton(QStringLiteral("Tout supprimer"), toutHint,
                                       QStringLiteral("btnToutSupprimer") + suffix, page);
        // Placed before the ordinary buttons and set apart by 24 pixels, so that emptying the list
        // is not next to adding a row.
        buttons->addWidget(*btnToutSupprimer);
        buttons->addSpacing(24);
    }
    btnAjouter = makeButton(QStringLiteral("Ajouter"), HintAjouter,
                            QStringLiteral("btnAjouter") + suffix, page);
    btnSupprimer = makeButton(QStringLiteral("Supprimer"), HintSupprimer,
                              QStringLiteral("btnSupprimer") + suffix, page);
    buttons->addWidget(btnAjouter);
    buttons->addWidget(btnSupprimer);
    layout->addLayout(buttons);
    connect(btnAjouter, &QPushButton::clicked, this, [this, liste] { Ajoute(liste); });
    connect(btnSupprimer, &QPushButton::clicked, this, [this, liste] { Supprime(liste); });
    return page;
}

// Maps a list to its grid. Lists edited in another window, such as Salaire, give null, so a caller
// must be ready for that. A list added to this window needs a case here and in nameField.
DataGrid *TfrmParametreNc::gridOf(ListeReference liste) const
{
    switch (liste) {
    case ListeReference::Categorie:
        return dbgCategorie;
    case ListeReference::Element:
        return dbgListe;
    case ListeReference::Etape:
        return dbgEtape;
    case ListeReference::Point:
        return dbgPoint;
    case ListeReference::Description:
        return dbgDescription;
    case ListeReference::Decision:
        return dbgDecision;
    case ListeReference::Service:
        return dbgService;
    case ListeReference::Molecule:
        return dbgMolecule;
    default:
        return nullptr;
    }
}

// Gives the field in which typing starts on a new row, or an empty string for a list that this
// window does not edit.
QString TfrmParametreNc::nameField(ListeReference liste) const
{
    switch (liste) {
    case ListeReference::Categorie:
        return QStringLiteral("CA_NOM");
    case ListeReference::Element:
        return QStringLiteral("PA_NOM");
    case ListeReference::Etape:
        return QStringLiteral("ET_NOM");
    case ListeReference::Point:
        return QStringLiteral("PO_NOM");
    // Descriptions and decisions are separate tables that happen to use the same field name, hence
    // the shared result.
    case ListeReference::Description:
    case ListeReference::Decision:
        return QStringLiteral("DE_NOM");
    case ListeReference::Service:
        return QStringLiteral("SE_NOM");
    case ListeReference::Molecule:
        return QStringLiteral("MO_NOM");
    default:
        return {};
    }
}

// Adds a row to the list and opens the editor on its name cell, so the user can type at once. If
// AjouteLigne reports failure, no editor is opened and nothing is said here.
void TfrmParametreNc::Ajoute(ListeReference liste)
{
    if (!AjouteLigne(m_dm, liste))
        return;
    if (DataGrid *grid = gridOf(liste))
        editNewRow(grid, nameField(liste));
}

// Common end of the delete buttons and of the Delete key, so both go through the same checks in
// SupprimeAvecControle.
void TfrmParametreNc::Supprime(ListeReference liste)
{
    SupprimeAvecControle(this, m_dm, liste, gridOf(liste));
}

// Adds a point from the clipboard text. A failure is shown only when the table holds an error
// message; when the text is turned down without a database error, the click passes in silence.
void TfrmParametreNc::btnCollerPointClick()
{
    if (!AjoutePointDepuisTexte(m_dm, QGuiApplication::clipboard()->text())
        && !m_dm->tblPoint->lastError().isEmpty())
        prompts().information(
            this, QStringLiteral("Erreur de la base de données : ") + m_dm->tblPoint->lastError());
}

// Works as btnCollerPointClick does, but adds to the descriptions and reads the error from
// tblDescription.
void TfrmParametreNc::btnCollerDescriptionClick()
{
    if (!AjouteDescriptionDepuisTexte(m_dm, QGuiApplication::clipboard()->text())
        && !m_dm->tblDescription->lastError().isEmpty())
        prompts().information(this,
                              QStringLiteral("Erreur de la base de données : ")
                                  + m_dm->tblDescription->lastError());
}

// Empties a whole list in four steps: look for uses, refuse if there are some, ask for
// confirmation, delete. Declining the question leaves the data untouched.
void TfrmParametreNc::SupprimeTout(ToutSupprimer liste)
{
    // Every use is counted before anything is asked: a list that is in use
    // is not emptied at all.
    QString refus;
    {
        // Qt stacks override cursors, so each set needs its own restore. The restore comes before
        // the message box, which would otherwise open under the wait cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        refus = RefusSuppressionTout(m_dm, liste);
        QApplication::restoreOverrideCursor();
    }
    // The text doubles as the verdict: empty means that the list may be emptied, anything else is
    // the reason shown to the user.
    if (!refus.isEmpty()) {
        prompts().information(this, refus);
        return;
    }
    if (!prompts().question(this, QuestionSuppressionTout(liste)))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    // The olmu:: qualifier is needed, since inside the class the plain name finds this method and
    // hides the free function that does the deletion.
    const bool ok = olmu::SupprimeTout(m_dm, liste, &error);
    QApplication::restoreOverrideCursor();
    if (!ok)
        prompts().information(this, error);
    // Runs after a failure as well, so the buttons follow whatever rows the tables hold at that
    // point.
    ActiveBoutons();
}

void TfrmParametreNc::btnSupprimerToutesEtapesClick()
{
    SupprimeTout(ToutSupprimer::Etapes);
}

void TfrmParametreNc::btnSupprimerToutesDecisionsClick()
{
    SupprimeTout(ToutSupprimer::Decisions);
}

void TfrmParametreNc::btnSupprimerTousServicesClick()
{
    SupprimeTout(ToutSupprimer::Services);
}

// Reads the decisions again whenever the page appears, so that changes made on the decisions page
// reach the drop-down. The viewport update then redraws the visible cells with the new list.
void TfrmParametreNc::tsEtapesShow()
{
    m_decisionColumn->setList(ListeDecisions(m_dm->dbQualite()));
    dbgDescription->viewport()->update();
}

// Goes from parent to child: categories before their items, and stages before points before
// descriptions.
void TfrmParametreNc::ValideTout()
{
    for (DataTable *t :
         {m_dm->tblCategorie, m_dm->tblParametre, m_dm->tblEtape, m_dm->tblPoint,
          m_dm->tblDescription, m_dm->tblDecision, m_dm->tblService, m_dm->tblMolecule})
        ValideSaisie(t);
}

// Callback of the developer key. Calling it again is harmless, as show() does nothing to a widget
// already visible.
void TfrmParametreNc::RevelerBoutons()
{
    btnCollerPoint->show();
    btnCollerDescription->show();
    btnSupprimerListe->show();
    btnSupprimerCategorie->show();
}

// Recomputes the enabled state from the tables alone, so it can be called at any time once the
// buttons exist. The add buttons of the stand-alone lists, of the stages and of the categories are
// not touched, as they need no parent row.
void TfrmParametreNc::ActiveBoutons()
{
    // Tests isOpen() first, so the current row is not asked of a closed table. A current row of -1
    // counts as no row, while row 0, the first, counts.
    const auto hasRow = [](DataTable *t) { return t->isOpen() && t->currentRow() >= 0; };
    btnAjouterListe->setEnabled(hasRow(m_dm->tblCategorie));
    // Adding depends on the parent table: a new point needs a current stage. With no current row
    // in tblEtape, both "Ajouter" and "Coller" for points are greyed, even though tblPoint itself
    // is not tested.
    btnAjouterPoint->setEnabled(hasRow(m_dm->tblEtape));
    btnCollerPoint->setEnabled(hasRow(m_dm->tblEtape));
    btnAjouterDescription->setEnabled(hasRow(m_dm->tblPoint));
    btnCollerDescription->setEnabled(hasRow(m_dm->tblPoint));
    btnSupprimerCategorie->setEnabled(hasRow(m_dm->tblCategorie));
    btnSupprimerListe->setEnabled(hasRow(m_dm->tblParametre));
    btnSupprimerEtape->setEnabled(hasRow(m_dm->tblEtape));
    btnSupprimerPoint->setEnabled(hasRow(m_dm->tblPoint));
    btnSupprimerDescription->setEnabled(hasRow(m_dm->tblDescription));
    btnSupprimerDecision->setEnabled(hasRow(m_dm->tblDecision));
    btnSupprimerService->setEnabled(hasRow(m_dm->tblService));
    btnSupprimerMolecule->setEnabled(hasRow(m_dm->tblMolecule));
}

// Refreshes the decision list when the stages page is shown. The event is then passed to the base
// class and not swallowed, so the page still handles it itself.
bool TfrmParametreNc::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tsEtapes && event->type() == QEvent::Show)
        tsEtapesShow();
    return QWidget::eventFilter(watched, event);
}

} // namespace olmu
