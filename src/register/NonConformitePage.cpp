/*
 * Builds a page of three tabs, for entering non-conformities, for observation periods and for
 * analyses, and links them to two shared tables, tblNonConformite and tblPeriodeQualite. Buttons
 * act on the current row of these tables, and table signals bring the buttons and the detail list
 * back in line. Entering the periods tab recomputes the periods, and leaving it stores the pending
 * edit. Two flags steer the recalculation: m_aRecalculer notes that a date or a preparation count
 * was changed, and m_calculEnCours silences the table handlers while all periods are being
 * computed.
 */
#include "register/NonConformitePage.h"

#include "common/DataWidgets.h"
#include "common/FocusLeave.h"
#include "common/Prompts.h"
#include "register/ImpressionNc.h"
#include "register/AnalysePage.h"
#include "register/BarreExport.h"
#include "register/ImportNcWindow.h"
#include "register/SuiviTauxDialog.h"
#include "register/RegisterWidgets.h"
#include "register/Registre.h"
#include "register/SaisieNc_frm.h"
#include "storage/Datas_dmd.h"
#include "storage/GCode.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace olmu {

namespace {

// Asked when the box of a finished period is unticked; ticking it needs no question.
const QString QuestionRouvrePeriode
    = QStringLiteral("Voulez-vous réellement rouvrir cette période ? Son nombre de "
                     "non-conformités et son taux seront de nouveau recalculés.");

// Hourglass for the length of a block.
struct Sablier
{
    // Qt keeps override cursors on a stack, so each set needs its own restore. Tying the pair to a
    // block restores the cursor on every way out, and blocks may be nested.
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
};

// The fields, titles and widths are three lists read by position, so a column added, removed or
// moved in one must be changed in the other two. The detail list of the periods tab reuses the
// widths.
const QStringList ColonnesRegistre
    = {QStringLiteral("NC_NUMERO"), QStringLiteral("NC_DATE"), QStringLiteral("NC_ORDONNANCIER"),
       QStringLiteral("NC_PERSONNE"), QStringLiteral("NC_SAISI_PAR_LK")};
const QStringList TitresRegistre
    = {QStringLiteral("Numéro"), QStringLiteral("Date"), QStringLiteral("N° Ordonnancier"),
       QStringLiteral("Personne déclarante"), QStringLiteral("Saisie par")};
const QList<int> LargeursRegistre = {64, 77, 90, 239, 212};

// Icon of the renumbering button: "1 2 3" over a page.
QIcon iconeNumerotation()
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1.5, 15, 17));
    QFont f;
    f.setPixelSize(6);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x00, 0x00, 0xc8));
    // Each turn draws a digit and a line beside it, 5.3 pixels below the previous pair: the digit
    // boxes start at y = 2.5, 7.8 and 13.1, and the lines lie at 5.5, 10.8 and 16.1, within the
    // page outline.
    for (int i = 0; i < 3; ++i) {
        p.drawText(QRectF(4, 2.5 + i * 5.3, 5, 6), Qt::AlignCenter, QString::number(i + 1));
        p.drawLine(QPointF(9.5, 5.5 + i * 5.3), QPointF(15.5, 5.5 + i * 5.3));
    }
    return QIcon(pm);
}

// Gives the push buttons of this page the same minimum width and a status tip. Auto-default is
// turned off so that Enter in a field does not press one of them if the page sits in a dialog.
QPushButton *bouton(const QString &text, const QString &name, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setStatusTip(hint);
    b->setMinimumWidth(95);
    b->setAutoDefault(false);
    return b;
}

} // namespace

NonConformitePage::NonConformitePage(TdmdDatas *dm, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("NonConformitePage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    pgcNonConformite = new QTabWidget(this);
    pgcNonConformite->setObjectName(QStringLiteral("pgcNonConformite"));
    // The three tabs are built and added before currentChanged is connected. Adding the first tab
    // already emits that signal, which would otherwise store or recompute periods while the page
    // is being built.
    tsSaisieNc = creeSaisie();
    tsPeriodeNc = creePeriodes();
    tsAnalyses = creeAnalyses();
    pgcNonConformite->addTab(tsSaisieNc, QStringLiteral("Saisie des non-conformités"));
    pgcNonConformite->addTab(tsPeriodeNc, QStringLiteral("Périodes d'observation"));
    pgcNonConformite->addTab(tsAnalyses, QStringLiteral("Analyses"));
    layout->addWidget(pgcNonConformite);

    // The signal tells the new tab, not the one left, so any move to a tab other than the periods
    // stores the period edit, even a move from entry to analyses.
    connect(pgcNonConformite, &QTabWidget::currentChanged, this, [this](int) {
        if (pgcNonConformite->currentWidget() == tsPeriodeNc)
            tsPeriodeNcShow();
        else
            tsPeriodeNcExit();
    });
    // Leaving the periods for another place of the program stores their edit.
    onFocusLeaving(tsPeriodeNc, [this] { tsPeriodeNcExit(); });
    // Sets the starting state of the buttons, since the table signals report later changes but not
    // the rows already loaded.
    ActiveBoutons();
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored. They are skipped so that the user stays on the tab in use; a show made by the program
// goes back to the entry tab.
void NonConformitePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        tsNonConformiteShow();
}

// ---- register -----------------------------------------------------------------

QWidget *NonConformitePage::creeSaisie()
{
    // The page is created without a parent; addTab in the constructor hands it to the tab widget,
    // which then owns it.
    DataTable *nc = m_dm->tblNonConformite;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsSaisieNc"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    auto *recherche = new QGroupBox(QStringLiteral(" Recherche "), page);
    recherche->setObjectName(QStringLiteral("grpRecherche"));
    auto *rl = new QHBoxLayout(recherche);
    rl->setContentsMargins(10, 6, 10, 8);
    rl->setSpacing(16);
    edtRec = new QLineEdit(recherche);
    edtRec->setObjectName(QStringLiteral("edtRec"));
    edtRec->setStatusTip(QStringLiteral("Recherche la non-conformité suivant son numéro"));
    // At most nine digits are accepted, so the largest number, 999999999, still fits a signed
    // 32-bit integer. The empty text is valid too, and the search skips it.
    edtRec->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edtRec));
    edtRec->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtRec->setFixedWidth(110);
    edtOrdonancier = new QLineEdit(recherche);
    edtOrdonancier->setObjectName(QStringLiteral("edtOrdonancier"));
    edtOrdonancier->setStatusTip(
        QStringLiteral("Recherche la non-conformité suivant son numéro d'ordonancier"));
    edtOrdonancier->setMaxLength(20);
    edtOrdonancier->setFixedWidth(190);
    // Puts a label above its field and adds the pair to the search row. The buddy link ties the
    // label to the field it names.
    auto colonne = [&](const QString &text, QLineEdit *edit) {
        auto *v = new QVBoxLayout;
        v->setSpacing(2);
        auto *label = new QLabel(text, recherche);
        label->setBuddy(edit);
        v->addWidget(label);
        v->addWidget(edit);
        rl->addLayout(v);
    };
    colonne(QStringLiteral("Numéro :"), edtRec);
    colonne(QStringLiteral("N° d'ordonancier :"), edtOrdonancier);
    rl->addStretch(1);
    // The fields are watched through eventFilter, so that a search follows each key release
    // without a subclass of the line edit.
    edtRec->installEventFilter(this);
    edtOrdonancier->installEventFilter(this);
    layout->addWidget(recherche);

    dbgGrilleNc = new DataGrid(page);
    dbgGrilleNc->setObjectName(QStringLiteral("dbgGrilleNc"));
    dbgGrilleNc->setTable(nc);
    dbgGrilleNc->setColumns(ColonnesRegistre, TitresRegistre);
    QHash<int, int> design;
    QList<int> ordre;
    // Widths are keyed by the column number in the table, which may differ from the position in
    // ColonnesRegistre. The list ordre keeps the wanted display order, and its last entry is the
    // column just added, so the width goes to the right one.
    for (int i = 0; i < ColonnesRegistre.size(); ++i) {
        ordre.append(nc->columnOfField(ColonnesRegistre.at(i)));
        design.insert(ordre.last(), LargeursRegistre.at(i));
    }
    new ColonnesAjustees(dbgGrilleNc, design, {}, ordre);
    dbgGrilleNc->horizontalHeader()->setSortIndicatorShown(true);
    // Clicks on the header are off: the arrow reports the order of the table, and indiqueOrdre
    // moves it.
    dbgGrilleNc->horizontalHeader()->setSectionsClickable(false);
    connect(dbgGrilleNc, &DataGrid::rowDoubleClicked, this, &NonConformitePage::btnModifierNcClick);
    layout->addWidget(dbgGrilleNc, 1);

    dbnvGrilleNc = new DataNavigator(page);
    dbnvGrilleNc->setObjectName(QStringLiteral("dbnvGrilleNc"));
    dbnvGrilleNc->setTable(nc);
    btnNumerotation = new QToolButton(page);
    btnNumerotation->setObjectName(QStringLiteral("btnNumerotation"));
    btnNumerotation->setIcon(iconeNumerotation());
    btnNumerotation->setIconSize(QSize(20, 20));
    btnNumerotation->setFixedSize(28, 26);
    btnNumerotation->setStatusTip(QStringLiteral("Renumérote toutes fiches saisies"));
    btnAjouterNc = bouton(QStringLiteral("Ajouter"), QStringLiteral("btnAjouterNc"),
                          QStringLiteral("Ajoute un nouvel enregistrement"), page);
    btnModifierNc = bouton(QStringLiteral("Modifier"), QStringLiteral("btnModifierNc"),
                           QStringLiteral("Affiche la fenêtre de saisie"), page);
    btnSupprimerNc = bouton(QStringLiteral("Supprimer"), QStringLiteral("btnSupprimerNc"),
                            QStringLiteral("Supprime l'enregistrement sélectionné"), page);
    btnImprimerNc = bouton(QStringLiteral("Imprimer"), QStringLiteral("btnImprimerNc"),
                           QStringLiteral("Imprime la fiche sélectionnée"), page);
    btnImporterNc = bouton(QStringLiteral("Importer..."), QStringLiteral("btnImporterNc"),
                           QStringLiteral("Importe un registre tenu dans un classeur ou un fichier CSV"),
                           page);
    auto *bar = new QHBoxLayout;
    bar->setSpacing(6);
    bar->addWidget(dbnvGrilleNc);
    bar->addSpacing(8);
    bar->addWidget(btnNumerotation);
    bar->addWidget(btnImporterNc);
    bar->addStretch(1);
    bar->addWidget(btnAjouterNc);
    bar->addWidget(btnModifierNc);
    bar->addWidget(btnSupprimerNc);
    bar->addWidget(btnImprimerNc);
    layout->addLayout(bar);

    connect(btnNumerotation, &QToolButton::clicked, this, &NonConformitePage::btnNumerotationClick);
    connect(btnAjouterNc, &QPushButton::clicked, this, &NonConformitePage::btnAjouterNcClick);
    connect(btnModifierNc, &QPushButton::clicked, this, &NonConformitePage::btnModifierNcClick);
    connect(btnSupprimerNc, &QPushButton::clicked, this, &NonConformitePage::btnSupprimerNcClick);
    connect(btnImprimerNc, &QPushButton::clicked, this, &NonConformitePage::btnImprimerNcClick);
    connect(btnImporterNc, &QPushButton::clicked, this, &NonConformitePage::btnImporterNcClick);
    // Reloading, deleting and posting can each change whether there is a row to act on, so all
    // three refresh the buttons. A reload may also come with another order, hence the second
    // handler on that signal.
    connect(nc, &DataTable::reloaded, this, &NonConformitePage::ActiveBoutons);
    connect(nc, &DataTable::afterDelete, this, &NonConformitePage::ActiveBoutons);
    connect(nc, &DataTable::afterPost, this, &NonConformitePage::ActiveBoutons);
    connect(nc, &DataTable::reloaded, this, &NonConformitePage::indiqueOrdre);
    indiqueOrdre();
    return page;
}

// Searches on key release, when the field already holds the new text. Releases made by auto-repeat
// are ignored, so a key held down starts one search, when it is let go. The event is passed on to
// the base class, and the field still handles it as usual.
bool NonConformitePage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
        if (watched == edtRec)
            edtRecKeyUp();
        else if (watched == edtOrdonancier)
            edtOrdonancierKeyUp();
    }
    return QWidget::eventFilter(watched, event);
}

// Shows the order of the table as an arrow in the header. The order text must be exactly one of
// the five field names: "NC_DATE" puts an ascending arrow on the date column, while a text naming
// two fields, such as "NC_DATE, NC_NUMERO", matches none and hides the arrow.
void NonConformitePage::indiqueOrdre()
{
    DataTable *nc = m_dm->tblNonConformite;
    QHeaderView *h = dbgGrilleNc->horizontalHeader();
    const QString order = nc->orderBy();
    if (ColonnesRegistre.contains(order)) {
        h->setSortIndicatorShown(true);
        h->setSortIndicator(nc->columnOfField(order), Qt::AscendingOrder);
    } else {
        h->setSortIndicatorShown(false);
    }
}

void NonConformitePage::tsNonConformiteShow()
{
    // The user names may have changed in the reference lists.
    m_dm->tblNonConformite->refreshLookups();
    // If another tab was in front, this fires currentChanged, and so a period still being edited
    // is stored.
    pgcNonConformite->setCurrentWidget(tsSaisieNc);
    indiqueOrdre();
    ActiveBoutons();
}

// Modify, delete and print need a stored row, so they are off for an empty table and while a new
// record is being inserted. Adding and importing do not depend on a row and are left alone.
void NonConformitePage::ActiveBoutons()
{
    DataTable *nc = m_dm->tblNonConformite;
    const bool row = nc->recordCount() > 0 && nc->state() != DataTable::Insert;
    btnModifierNc->setEnabled(row);
    btnSupprimerNc->setEnabled(row);
    btnImprimerNc->setEnabled(row);
}

void NonConformitePage::btnImprimerNcClick()
{
    imprimeFicheNc(this, m_dm);
}

void NonConformitePage::btnImprimerEtapesNcClick()
{
    imprimeListePeriode(this, m_dm);
}

// Opens the entry sheet on the current row of the register, so callers must first move the table
// to the record they want. The call blocks until the sheet is closed.
void NonConformitePage::OuvreSaisieNc()
{
    if (m_dm->tblNonConformite->currentRow() < 0)
        return;
    if (!frmSaisieNc)
        frmSaisieNc = new TfrmSaisieNc(m_dm, window());
    frmSaisieNc->exec();
    delete frmSaisieNc;
    ActiveBoutons();
    // The sheet may have changed what the selected period lists, for instance through the date of
    // the record, so its detail list is read again.
    dbgCategorieRowDetailPanelShow();
}

void NonConformitePage::btnImporterNcClick()
{
    // The window lives on the stack and is modal: exec returns when it is closed, and the buttons
    // are then set for the rows that may have been imported.
    FenetreImportNc fenetre(m_dm, window());
    fenetre.exec();
    ActiveBoutons();
}

// The record is added to the table first, with today's date, and the sheet then opens on it as the
// current row. If adding fails, the reason is shown and no sheet opens.
void NonConformitePage::btnAjouterNcClick()
{
    if (!AjouteNonConformite(m_dm->tblNonConformite, QDate::currentDate())) {
        prompts().information(this,
                              QStringLiteral("La non-conformité n'a pas pu être ajoutée :\n")
                                  + m_dm->tblNonConformite->lastError());
        return;
    }
    OuvreSaisieNc();
}

void NonConformitePage::btnModifierNcClick()
{
    // A double click on the grid also leads here, without passing through the button and its
    // enabled state, so the row is checked again.
    if (m_dm->tblNonConformite->currentRow() < 0)
        return;
    OuvreSaisieNc();
}

void NonConformitePage::btnSupprimerNcClick()
{
    if (m_dm->tblNonConformite->currentRow() < 0)
        return;
    if (!prompts().question(this,
                            QStringLiteral("Voulez-vous réellement effacer l'enregistrement ?")))
        return;
    QString error;
    // The error text is filled by the call and shown on failure. The buttons are refreshed in both
    // cases, as the deletion may have taken the last row.
    if (!SupprimeNonConformite(m_dm->tblNonConformite, &error))
        prompts().information(
            this, QStringLiteral("La non-conformité n'a pas pu être effacée :\n") + error);
    ActiveBoutons();
}

void NonConformitePage::btnNumerotationClick()
{
    if (!prompts().question(
            this, QStringLiteral("Voulez-vous réellement renuméroter toutes les fiches ?")))
        return;
    QString error;
    bool ok;
    {
        // The inner block ends before any message is shown, so the user does not face the error
        // box with a waiting cursor.
        Sablier sablier;
        ok = RenumeroteNonConformites(m_dm->tblNonConformite, &error);
    }
    // The order is read again even after a failure, since the renumbering works on the whole table
    // and may leave it sorted differently.
    indiqueOrdre();
    if (!ok)
        prompts().information(
            this, QStringLiteral("La renumérotation n'a pas pu être faite :\n") + error);
}

void NonConformitePage::edtRecKeyUp()
{
    // An emptied field starts no search, so the current row stays where the last search left it.
    // Otherwise the search may change the order of the table, and the arrow is set again.
    if (edtRec->text().isEmpty())
        return;
    RechercheNumero(m_dm->tblNonConformite, edtRec->text());
    indiqueOrdre();
}

void NonConformitePage::edtOrdonancierKeyUp()
{
    if (edtOrdonancier->text().isEmpty())
        return;
    RechercheOrdonnancier(m_dm->tblNonConformite, edtOrdonancier->text());
    indiqueOrdre();
}

// ---- observation periods --------------------------------------------------------

QWidget *NonConformitePage::creePeriodes()
{
    DataTable *periodes = m_dm->tblPeriodeQualite;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsPeriodeNc"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    dbgCategorie = new GrillePeriodes(page);
    dbgCategorie->setObjectName(QStringLiteral("dbgCategorie"));
    dbgCategorie->setTable(periodes);
    const QStringList fields
        = {QStringLiteral("PE_DEBUT"), QStringLiteral("PE_FIN"),    QStringLiteral("PE_NB_PREP"),
           QStringLiteral("PE_NB_NC"), QStringLiteral("PE_PCT_NC"), QStringLiteral("PE_TERMINEE")};
    dbgCategorie->setColumns(
        fields,
        {QStringLiteral("Date de début"), QStringLiteral("Date de fin"),
         QStringLiteral("Nbre de préparations"), QStringLiteral("Nbre de non-conformités"),
         QStringLiteral("% de non-conformités"), QStringLiteral("Période terminée")});
    dbgCategorie->setEditable(true);
    // Widths and cell kinds follow fields by position: the third entry of each belongs to
    // PE_NB_PREP, with a width of 140 and the kind Entier.
    const QList<int> widths = {110, 127, 140, 130, 121, 90};
    const QList<DelegueCellule::Genre> genres
        = {DelegueCellule::Date,    DelegueCellule::Date, DelegueCellule::Entier,
           DelegueCellule::Calcule, DelegueCellule::Taux, DelegueCellule::Case};
    QHash<int, int> design;
    QHash<int, int> minimums;
    QList<int> ordre;
    for (int i = 0; i < fields.size(); ++i) {
        const int col = periodes->columnOfField(fields.at(i));
        ordre.append(col);
        design.insert(col, widths.at(i));
        auto *delegue = new DelegueCellule(genres.at(i), dbgCategorie);
        dbgCategorie->setItemDelegateForColumn(col, delegue);
        if (genres.at(i) == DelegueCellule::Date) {
            // A start after the end is refused, whichever date is typed.
            delegue->setControle([periodes](const QModelIndex &index, const QVariant &value) {
                // The column being edited tells which of the two dates value is; the other is read
                // from the same row. The check then gets the start first in both cases. With a
                // start of 10 March, typing 1 March as the end compares 10 March with 1 March.
                const bool debut
                    = periodes->fieldOfColumn(index.column()) == QLatin1String("PE_DEBUT");
                const QVariant autre
                    = index.sibling(index.row(), periodes->columnOfField(debut
                                                                           ? QStringLiteral("PE_FIN")
                                                                           : QStringLiteral("PE_DEBUT")))
                          .data(Qt::EditRole);
                return debut ? ControleDatesPeriode(value, autre)
                             : ControleDatesPeriode(autre, value);
            });
        }
        if (genres.at(i) == DelegueCellule::Case) {
            // A finished period is reopened only on purpose.
            delegue->setConfirmation([this](const QModelIndex &, bool on) {
                // Ticking the box is accepted at once because on ends the test. Unticking asks the
                // question, and the answer decides.
                return on || prompts().question(this, QuestionRouvrePeriode);
            });
        }
    }
    // The finished column may not shrink below its design width of 90, and the other columns are
    // given no minimum here.
    minimums.insert(periodes->columnOfField(QStringLiteral("PE_TERMINEE")), 90);
    new ColonnesAjustees(dbgCategorie, design, minimums, ordre);
    connect(dbgCategorie, &GrillePeriodes::celluleQuittee, this,
            &NonConformitePage::dbgCategorieColExit);
    layout->addWidget(dbgCategorie, 1);

    dbnvPeriode = new DataNavigator(page);
    dbnvPeriode->setObjectName(QStringLiteral("dbnvPeriode"));
    dbnvPeriode->setTable(periodes);
    btnValiderPeriode = new QToolButton(page);
    btnValiderPeriode->setObjectName(QStringLiteral("btnValiderPeriode"));
    btnValiderPeriode->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    btnValiderPeriode->setFixedSize(28, 24);
    btnValiderPeriode->setStatusTip(QStringLiteral("Enregistre la période en cours de saisie"));
    connect(btnValiderPeriode, &QToolButton::clicked, this,
            [this] { ValideSaisie(m_dm->tblPeriodeQualite); });
    // The button follows the state of the table and works during an edit. It starts disabled below
    // because no signal has been received yet.
    connect(periodes, &DataTable::stateChanged, btnValiderPeriode,
            [this] { btnValiderPeriode->setEnabled(m_dm->tblPeriodeQualite->isEditing()); });
    btnValiderPeriode->setEnabled(false);
    btnAjouterQualitePeriode
        = bouton(QStringLiteral("Ajouter"), QStringLiteral("btnAjouterQualitePeriode"),
                 QStringLiteral("Ajoute une nouvelle période"), page);
    btnSupprimerQualitePeriode
        = bouton(QStringLiteral("Supprimer"), QStringLiteral("btnSupprimerQualitePeriode"),
                 QStringLiteral("Supprime la période sélectionnée"), page);
    btnImprimerEtapesNc
        = bouton(QStringLiteral("Imprimer"), QStringLiteral("btnImprimerEtapesNc"),
                 QStringLiteral("Imprime la liste des non-conformités de la période sélectionnée"),
                 page);
    btnTerminer = bouton(QStringLiteral("Terminer"), QStringLiteral("btnTerminer"),
                         QStringLiteral("Marque toute les période \"Terminée\" (elles ne sont plus "
                                        "prises en compte lors des calculs)"),
                         page);
    // Tight spacing: the bar must fit a 1024-pixel-wide screen.
    auto *bar = new QHBoxLayout;
    bar->setSpacing(4);
    bar->addWidget(dbnvPeriode);
    bar->addWidget(btnValiderPeriode);
    bar->addSpacing(4);
    bar->addWidget(btnAjouterQualitePeriode);
    bar->addWidget(btnSupprimerQualitePeriode);
    bar->addWidget(btnImprimerEtapesNc);
    bar->addSpacing(4);
    bar->addWidget(new BarreExport(m_dm, page));
    bar->addWidget(new BoutonSuiviTaux(m_dm, page));
    bar->addStretch(1);
    bar->addWidget(btnTerminer);
    layout->addLayout(bar);
    connect(btnAjouterQualitePeriode, &QPushButton::clicked, this,
            &NonConformitePage::btnAjouterQualitePeriodeClick);
    connect(btnSupprimerQualitePeriode, &QPushButton::clicked, this,
            &NonConformitePage::btnSupprimerQualitePeriodeClick);
    connect(btnTerminer, &QPushButton::clicked, this, &NonConformitePage::btnTerminerClick);
    connect(btnImprimerEtapesNc, &QPushButton::clicked, this,
            &NonConformitePage::btnImprimerEtapesNcClick);

    // The non-conformities of the current period.
    auto *detail
        = new QGroupBox(QStringLiteral("Non-conformités de la période sélectionnée"), page);
    detail->setObjectName(QStringLiteral("grpNcDetail"));
    // The detail box keeps a fixed height, so the period grid above, which has the stretch, takes
    // up any change in the height of the page.
    detail->setFixedHeight(250);
    auto *dl = new QVBoxLayout(detail);
    dl->setContentsMargins(8, 6, 8, 8);
    dl->setSpacing(6);
    qryNcDetail = new NcPeriodeModel(this);
    dbgNcDetail = new QTableView(detail);
    dbgNcDetail->setObjectName(QStringLiteral("dbgNcDetail"));
    dbgNcDetail->setModel(qryNcDetail);
    dbgNcDetail->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgNcDetail->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgNcDetail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgNcDetail->setAlternatingRowColors(true);
    dbgNcDetail->setWordWrap(false);
    dbgNcDetail->verticalHeader()->setDefaultSectionSize(22);
    dbgNcDetail->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dbgNcDetail->horizontalHeader()->setHighlightSections(false);
    dbgNcDetail->horizontalHeader()->setSectionsClickable(false);
    dbgNcDetail->horizontalHeader()->setSortIndicatorShown(true);
    // The arrow is a display: header clicks are off and nothing here sorts the view, so it must
    // match the order in which the model delivers its rows.
    dbgNcDetail->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    QHash<int, int> detailWidths;
    for (int i = 0; i < LargeursRegistre.size(); ++i)
        detailWidths.insert(i, LargeursRegistre.at(i));
    new ColonnesAjustees(dbgNcDetail, detailWidths);
    // Connected after setModel, so this runs once the view has handled the reset itself, which
    // would otherwise drop the selection made here. Selecting the first row also makes it current,
    // and the modify button then has a record to open. Column 5 is the sixth, past the five that
    // have widths.
    connect(qryNcDetail, &QAbstractItemModel::modelReset, dbgNcDetail, [this] {
        dbgNcDetail->setColumnHidden(5, true);
        if (qryNcDetail->rowCount() > 0)
            dbgNcDetail->selectRow(0);
    });
    connect(dbgNcDetail, &QTableView::doubleClicked, this,
            &NonConformitePage::btnOuvrirNcDetailClick);
    dl->addWidget(dbgNcDetail, 1);
    btnOuvrirNcDetail = bouton(QStringLiteral("Modifier"), QStringLiteral("btnOuvrirNcDetail"),
                               QStringLiteral("Affiche la fenêtre de saisie"), detail);
    connect(btnOuvrirNcDetail, &QPushButton::clicked, this,
            &NonConformitePage::btnOuvrirNcDetailClick);
    labNcEnregistrement = etiquette(QString(), Teinte::Bleu, detail);
    labNcEnregistrement->setObjectName(QStringLiteral("labNcEnregistrement"));
    auto *dbar = new QHBoxLayout;
    dbar->addWidget(btnOuvrirNcDetail);
    dbar->addSpacing(12);
    dbar->addWidget(labNcEnregistrement);
    dbar->addStretch(1);
    dl->addLayout(dbar);
    layout->addWidget(detail);

    // However an edit of the dates or of the number of preparations is
    // stored (cell left, row changed, grid left, post button), the period is
    // recomputed with it.
    connect(periodes, &DataTable::valueChanged, this, [this](const QString &field) {
        if (field == QLatin1String("PE_DEBUT") || field == QLatin1String("PE_FIN")
            || field == QLatin1String("PE_NB_PREP"))
            m_aRecalculer = true;
    });
    // Catches edits stored without passing through dbgCategorieColExit, for instance with the post
    // button. Posts made while all periods are being computed are ignored, as they come from the
    // calculation.
    connect(periodes, &DataTable::afterPost, this, [this](qint64 key) {
        DataTable *p = m_dm->tblPeriodeQualite;
        if (!m_aRecalculer || m_calculEnCours)
            return;
        // The flag is lowered before the calculation, so that a post made by it finds nothing left
        // to do and does not start it again. The calculation receives the table without a key,
        // hence the test that the posted period is still the current one.
        m_aRecalculer = false;
        if (p->currentKey() == key)
            CalculePeriode(p);
    });
    // Moving to another row, posting and deleting can each change the selected period or its
    // dates, so each reloads the detail list. Qt calls slots in the order of connection, so after
    // a post the recalculation above runs first.
    connect(periodes, &DataTable::currentRowChanged, this,
            &NonConformitePage::dbgCategorieRowDetailPanelShow);
    connect(periodes, &DataTable::afterPost, this,
            &NonConformitePage::dbgCategorieRowDetailPanelShow);
    connect(periodes, &DataTable::afterDelete, this,
            &NonConformitePage::dbgCategorieRowDetailPanelShow);
    auto etats = [this] {
        btnSupprimerQualitePeriode->setEnabled(m_dm->tblPeriodeQualite->recordCount() > 0);
    };
    connect(periodes, &DataTable::reloaded, this, etats);
    connect(periodes, &DataTable::afterDelete, this, etats);
    connect(periodes, &DataTable::afterPost, this, etats);
    // The button state and the detail list are set once by hand, for the rows loaded before these
    // connections were made. The detail widgets must exist by now, as the second call uses them.
    etats();
    dbgCategorieRowDetailPanelShow();
    return page;
}

void NonConformitePage::tsPeriodeNcShow()
{
    CalculePeriodes();
}

void NonConformitePage::tsPeriodeNcExit()
{
    ValideSaisie(m_dm->tblPeriodeQualite);
}

void NonConformitePage::CalculePeriodes()
{
    {
        Sablier sablier;
        // While the flag is up, posts neither recompute a period nor reload the detail list, which
        // would otherwise run again for each row touched. The list is reloaded once, after the
        // flag is lowered.
        m_calculEnCours = true;
        // The namespace is needed: inside the class, the plain name finds this method, which takes
        // no argument, and hides the free function.
        olmu::CalculePeriodes(m_dm->tblPeriodeQualite);
        m_calculEnCours = false;
    }
    dbgCategorieRowDetailPanelShow();
}

// Recomputes the period as soon as an edited cell is left, so the user sees the new count and rate
// without leaving the row. The other fields do not enter into the calculation and are ignored.
void NonConformitePage::dbgCategorieColExit(const QModelIndex &left)
{
    DataTable *p = m_dm->tblPeriodeQualite;
    const QString field = p->fieldOfColumn(left.column());
    if (field != QLatin1String("PE_DEBUT") && field != QLatin1String("PE_FIN")
        && field != QLatin1String("PE_NB_PREP"))
        return;
    // If the current row has already moved, the calculation would apply to another period. The
    // flag stays up in that case.
    if (p->currentRow() != left.row())
        return;
    // Only a value really changed recomputes the period: a cell merely
    // visited leaves a finished period as it stands.
    if (!m_aRecalculer)
        return;
    // Lowered first, so that the handler on afterPost does not compute the same change a second
    // time.
    m_aRecalculer = false;
    CalculePeriode(p);
}

void NonConformitePage::btnAjouterQualitePeriodeClick()
{
    DataTable *p = m_dm->tblPeriodeQualite;
    if (!AjoutePeriode(p, QDate::currentDate())) {
        prompts().information(
            this, QStringLiteral("La période n'a pas pu être ajoutée :\n") + p->lastError());
        return;
    }
    // The user goes on with the end date.
    dbgCategorie->setFocus();
    // The current cell is set after the focus, on the row that is current once the period has been
    // added.
    dbgCategorie->setCurrentIndex(
        p->index(p->currentRow(), p->columnOfField(QStringLiteral("PE_FIN"))));
}

void NonConformitePage::btnSupprimerQualitePeriodeClick()
{
    DataTable *p = m_dm->tblPeriodeQualite;
    if (p->currentRow() < 0)
        return;
    if (!prompts().question(this, QStringLiteral("Voulez-vous réellement effacer la période ?")))
        return;
    // The afterDelete signal takes care of the rest: it reloads the detail list and disables this
    // button when no period is left.
    p->remove();
}

void NonConformitePage::btnTerminerClick()
{
    DataTable *p = m_dm->tblPeriodeQualite;
    // The edit in progress is stored before the open periods are counted, so that a box just
    // ticked or a period just typed is part of the number shown in the question.
    ValideSaisie(p);
    const QString question = QuestionTerminePeriodes(ComptePeriodesOuvertes(p));
    // An empty question stands for no open period, and the method then ends with a message and
    // changes nothing.
    if (question.isEmpty()) {
        prompts().information(this, QStringLiteral("Toutes les périodes sont déjà terminées."));
        return;
    }
    if (!prompts().question(this, question))
        return;
    QString error;
    if (!TermineToutesPeriodes(m_dm->tblPeriodeQualite, &error))
        prompts().information(
            this, QStringLiteral("Les périodes n'ont pas pu être terminées :\n") + error);
}

// Lists the non-conformities between the two dates of the current period, or empties the list when
// there is no period or no current row. The label and the button are then set from the total of
// the model, so they match in both cases.
void NonConformitePage::dbgCategorieRowDetailPanelShow()
{
    if (m_calculEnCours)
        return;
    DataTable *p = m_dm->tblPeriodeQualite;
    if (p->recordCount() > 0 && p->currentRow() >= 0)
        qryNcDetail->charge(m_dm->dbQualite(), p->value(QStringLiteral("PE_DEBUT")),
                            p->value(QStringLiteral("PE_FIN")));
    else
        qryNcDetail->vide();
    labNcEnregistrement->setText(QString::number(qryNcDetail->total())
                                 + QStringLiteral(" enregistrement(s)"));
    btnOuvrirNcDetail->setEnabled(qryNcDetail->total() > 0);
}

void NonConformitePage::btnOuvrirNcDetailClick()
{
    const QModelIndex idx = dbgNcDetail->currentIndex();
    if (!idx.isValid())
        return;
    // The entry sheet works on the current row of the register, so the register is first moved to
    // the record with this key. If it cannot be found there, nothing opens. The selection on the
    // entry tab therefore changes too.
    const qint64 key = qryNcDetail->cleAt(idx.row());
    if (key > 0 && m_dm->tblNonConformite->locateKey(key))
        OuvreSaisieNc();
}

// ---- analyses -------------------------------------------------------------------

TfrmSaisieNc *NonConformitePage::saisieNc() const
{
    return frmSaisieNc;
}

// The page has no parent yet; as with the other two tabs, addTab gives it an owner.
QWidget *NonConformitePage::creeAnalyses()
{
    return new AnalysePage(m_dm);
}

} // namespace olmu
