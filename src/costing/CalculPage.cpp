/*
 * Shows the list of calculations above an editor for the current one, with a second tab that
 * compares them. A locked calculation hides the editor behind a password panel laid over the same
 * area. Clicks, row changes and showing the page all lead to VerifieVerrouillage, which picks the
 * editor or the panel, while m_calculAffiche remembers the key last dealt with so that repeated
 * signals change nothing. Adding, duplicating and deleting first have the editor post what it
 * holds through its FormClose, except when a record never stored is dropped.
 */
#include "costing/CalculPage.h"

#include "common/DataWidgets.h"
#include "common/Contrast.h"
#include "common/HostTab.h"
#include "common/Prompts.h"
#include "costing/CalculSimul_frm.h"
#include "costing/CalculStore.h"
#include "costing/ComparaisonPage.h"
#include "costing/CostingIcons.h"
#include "costing/LockPassword.h"
#include "report/ReportSettings.h"
#include "storage/Datas_dmd.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace olmu {

namespace {

// The lock column: a padlock for a locked calculation, nothing otherwise.
class VerrouDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The cell is drawn by the style with its text removed, which keeps the background and
    // selection but hides the stored number; the padlock is then centred on top.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        // Any value other than 0 counts as locked, the same test as in VerifieVerrouillage.
        if (index.data(Qt::EditRole).toLongLong() != 0) {
            const QSize size(16, 16);
            QRect r(QPoint(0, 0), size);
            r.moveCenter(option.rect.center());
            m_icon.paint(painter, r);
        }
    }

private:
    // Loaded once per delegate, not at each repaint.
    QIcon m_icon = iconeCout(QStringLiteral("verrou"));
};

// The title column: the establishment's own calculation (CA_TYPE "C") in
// bold with a bar at its left edge, apart from the simulations; the tooltip
// says which is which.
class TitreCalculDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Works only when the view's model is the DataTable itself, as the row is passed straight to
    // valueAt. With another model the answer is false and the row is shown as a simulation.
    static bool estReel(const QModelIndex &index)
    {
        const auto *table = qobject_cast<const DataTable *>(index.model());
        return table
            && table->valueAt(index.row(), QStringLiteral("CA_TYPE")).toString()
            == QLatin1String("C");
    }

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (estReel(index))
            option->font.setBold(true);
        // Moves the text area right by 4 + 2 = 6 pixels to leave room for the bar. Rows without a
        // bar move too, so the titles stay aligned.
        option->rect.adjust(MarqueLargeur + 2, 0, 0, 0);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem fond = option;
        initStyleOption(&fond, index);
        // initStyleOption has narrowed the rectangle; the full cell is put back so that the
        // background and selection also reach under the bar.
        fond.rect = option.rect;
        fond.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &fond, painter, widget);
        // Painted after the background, otherwise the selection colour would cover the bar.
        if (estReel(index))
            painter->fillRect(QRect(option.rect.left() + 1, option.rect.top() + 2, MarqueLargeur,
                                    option.rect.height() - 4),
                              MarqueCouleur);
        QStyleOptionViewItem texte = option;
        initStyleOption(&texte, index);
        texte.showDecorationSelected = false;
        texte.state &= ~QStyle::State_HasFocus;
        texte.backgroundBrush = Qt::NoBrush;
        // The view uses the same painter for its other cells, so the font and pen set here must be
        // undone.
        painter->save();
        painter->setFont(texte.font);
        painter->setPen(texte.palette.color(option.state & QStyle::State_Selected
                                                ? QPalette::HighlightedText
                                                : QPalette::Text));
        // With a cell starting at x 100, the text area starts at 106 and the text at 108; a title
        // too long for the zone ends in an ellipsis.
        const QRect zone = texte.rect.adjusted(2, 0, -2, 0);
        painter->drawText(zone, Qt::AlignLeft | Qt::AlignVCenter,
                          texte.fontMetrics.elidedText(texte.text, Qt::ElideRight, zone.width()));
        painter->restore();
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        // Tooltip requests on a valid cell are answered here; everything else keeps the standard
        // handling.
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QToolTip::showText(event->globalPos(),
                           estReel(index) ? QStringLiteral("Calcul réel de l'établissement")
                                          : QStringLiteral("Simulation"),
                           view);
        return true;
    }

    static constexpr int MarqueLargeur = 4;
    static inline const QColor MarqueCouleur {0x5b, 0x3f, 0x8c};
};

QToolButton *boutonImage(const QString &icone, const QString &hint, const QString &nom)
{
    auto *b = new QToolButton;
    b->setObjectName(nom);
    b->setIcon(iconeCout(icone));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(34, 34);
    b->setAutoRaise(true);
    b->setStatusTip(hint);
    return b;
}

} // namespace

// Both panels and the editor must exist before the signals are connected and before
// VerifieVerrouillage runs at the end, since the handlers use them without a null check.
CalculPage::CalculPage(TdmdDatas *dm, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("tsCalcul"));
    DataTable *calcul = dm->tblCalcul;

    dbgCalcul = new DataGrid;
    dbgCalcul->setObjectName(QStringLiteral("dbgCalcul"));
    dbgCalcul->setTable(calcul);
    dbgCalcul->setColumns({QStringLiteral("CA_TITRE"), QStringLiteral("CA_VEROUILLE")},
                          {QStringLiteral("Calcul et simulations"), QStringLiteral("Verouillé")},
                          {0, 80});
    const int colonneVerrou = calcul->columnOfField(QStringLiteral("CA_VEROUILLE"));
    // A field missing from the table gives a negative column, and its delegate is then skipped.
    // The view does not take ownership of a delegate, so the grid is passed as its parent.
    if (colonneVerrou >= 0)
        dbgCalcul->setItemDelegateForColumn(colonneVerrou, new VerrouDelegate(dbgCalcul));
    const int colonneTitre = calcul->columnOfField(QStringLiteral("CA_TITRE"));
    if (colonneTitre >= 0)
        dbgCalcul->setItemDelegateForColumn(colonneTitre, new TitreCalculDelegate(dbgCalcul));
    // Three rows at least in view, below the column titles.
    const auto hauteurLignes = [this](int lignes) {
        // Title row, the wanted rows and the frame above and below: with a 24 pixel header, 30
        // pixel rows and a 1 pixel frame, three rows need 24 + 90 + 2 = 116.
        return dbgCalcul->horizontalHeader()->sizeHint().height()
            + lignes * dbgCalcul->verticalHeader()->defaultSectionSize()
            + 2 * dbgCalcul->frameWidth();
    };
    dbgCalcul->setMinimumHeight(hauteurLignes(3));

    btnAjouterCout
        = boutonImage(QStringLiteral("ajouter"), QStringLiteral("Ajoute une nouvelle simulation"),
                      QStringLiteral("btnAjouterCout"));
    btnSupprimerCout = boutonImage(QStringLiteral("supprimer"),
                                   QStringLiteral("Supprime la simulation sélectionnée"),
                                   QStringLiteral("btnSupprimerCout"));
    btnDupliquerCout
        = boutonImage(QStringLiteral("dupliquer"),
                      QStringLiteral("Duplique le calcul ou la simulation sélectionné"),
                      QStringLiteral("btnDupliquerCout"));
    auto *boutons = new QVBoxLayout;
    boutons->setSpacing(2);
    boutons->addWidget(btnAjouterCout);
    boutons->addWidget(btnSupprimerCout);
    boutons->addWidget(btnDupliquerCout);
    boutons->addStretch(1);
    auto *haut = new QHBoxLayout;
    haut->addWidget(dbgCalcul, 1);
    haut->addLayout(boutons);

    // The editor and, over the same area, the password panel.
    pnlProduction = makeHostPage("pnlProduction");
    frmCalculSimul = new TfrmCalculSimul(dm, pnlProduction);
    embedInHost(frmCalculSimul, pnlProduction);

    pnlPassword = new QWidget;
    pnlPassword->setObjectName(QStringLiteral("pnlPassword"));
    auto *password = new QGridLayout(pnlPassword);
    auto *invite
        = new QLabel(QStringLiteral("Pour visualiser les données, saisissez votre mot de passe :"));
    invite->setAlignment(Qt::AlignCenter);
    edtPassword = new QLineEdit;
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    edtPassword->setAlignment(Qt::AlignCenter);
    edtPassword->setFixedWidth(240);
    btnValider = new QPushButton(QStringLiteral("Valider"));
    btnValider->setObjectName(QStringLiteral("btnValider"));
    btnValider->setDefault(true);
    btnValider->setAutoDefault(true);
    btnValider->setMinimumWidth(110);
    labPassword = new QLabel(QStringLiteral("Mot de passe erroné !"));
    labPassword->setObjectName(QStringLiteral("labPassword"));
    labPassword->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setReadableTextColor(labPassword, QColor(0xc0, 0x39, 0x2b));
    {
        QFont gras = labPassword->font();
        gras.setBold(true);
        labPassword->setFont(gras);
    }
    password->setRowMinimumHeight(0, 30);
    password->setRowMinimumHeight(1, 30);
    password->setRowMinimumHeight(2, 50);
    password->addWidget(invite, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    password->addWidget(edtPassword, 1, 0, Qt::AlignCenter);
    password->addWidget(btnValider, 2, 0, Qt::AlignCenter);
    password->addWidget(labPassword, 3, 0);
    password->setRowStretch(3, 1);
    password->setContentsMargins(0, 40, 0, 0);

    auto *zone = new QGridLayout;
    zone->setContentsMargins(0, 0, 0, 0);
    // Both widgets sit in the same grid cell, so showing one and hiding the other swaps them
    // without moving the rest of the page.
    zone->addWidget(pnlProduction, 0, 0);
    zone->addWidget(pnlPassword, 0, 0);

    // The list and the editor share the height as the user sets it.
    auto *liste = new QWidget;
    liste->setObjectName(QStringLiteral("pnlListeCalculs"));
    haut->setContentsMargins(0, 0, 0, 0);
    liste->setLayout(haut);
    auto *edition = new QWidget;
    edition->setObjectName(QStringLiteral("pnlEdition"));
    edition->setLayout(zone);
    splCalcul = new QSplitter(Qt::Vertical);
    splCalcul->setObjectName(QStringLiteral("splCalcul"));
    // The list cannot be dragged shut; its minimum of three rows holds.
    splCalcul->setChildrenCollapsible(false);
    splCalcul->addWidget(liste);
    splCalcul->addWidget(edition);
    // When the window grows, the extra height goes to the editor and the list keeps its own.
    splCalcul->setStretchFactor(1, 1);
    // Eight rows, four on a small screen, until the user moves the bar.
    const QScreen *ecran = QGuiApplication::primaryScreen();
    const int defaut
        = hauteurLignes(ecran && ecran->availableGeometry().height() < 800 ? 4 : 8);
    // A stored height is used only from three rows up to 4000 pixels. Text that is not a number
    // converts to 0 and so falls back to the default.
    const qint64 lu = report::settingsStore()
                          .value(QString::fromUtf8(SectionFenetres),
                                 QString::fromUtf8(CleSeparateurCalculs))
                          .toLongLong();
    splCalcul->setSizes({lu >= hauteurLignes(3) && lu <= 4000 ? int(lu) : defaut, 10000});
    connect(splCalcul, &QSplitter::splitterMoved, this, [this] {
        // Saves the height of the list, the first of the two sizes, each time the bar moves.
        report::settingsStore().setValue(QString::fromUtf8(SectionFenetres),
                                         QString::fromUtf8(CleSeparateurCalculs),
                                         QString::number(splCalcul->sizes().value(0)));
    });

    auto *calculs = new QWidget;
    calculs->setObjectName(QStringLiteral("tsCalculs"));
    auto *layoutCalculs = new QVBoxLayout(calculs);
    layoutCalculs->addWidget(splCalcul, 1);

    // The calculations side by side, on a page of their own.
    m_comparaison = new ComparaisonPage(dm);
    pgcCout = new QTabWidget;
    pgcCout->setObjectName(QStringLiteral("pgcCout"));
    pgcCout->setDocumentMode(true);
    pgcCout->addTab(calculs, QStringLiteral("Calculs et simulations"));
    pgcCout->addTab(inScrollArea(m_comparaison), iconeCout(QStringLiteral("resultats")),
                    QStringLiteral("Comparaison"));
    // Leaving the calculations posts what the editor holds.
    connect(pgcCout, &QTabWidget::currentChanged, this, [this](int index) {
        // Index 0 is the calculations page because it is the first tab added.
        if (index != 0)
            frmCalculSimul->FormClose();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgcCout);

    // A click also counts when the row was already current: on a locked calculation opened earlier
    // with its password, it brings the password panel back. currentRowChanged covers the moves
    // made without the mouse.
    connect(dbgCalcul, &DataGrid::rowClicked, this, [this] { dbgCalculCellClick(); });
    connect(btnAjouterCout, &QToolButton::clicked, this, [this] { btnAjouterCoutClick(); });
    connect(btnSupprimerCout, &QToolButton::clicked, this, [this] { btnSupprimerCoutClick(); });
    connect(btnDupliquerCout, &QToolButton::clicked, this, [this] { btnDupliquerCoutClick(); });
    connect(btnValider, &QPushButton::clicked, this, [this] { btnValiderClick(); });
    connect(edtPassword, &QLineEdit::returnPressed, this, [this] { btnValiderClick(); });
    connect(calcul, &DataTable::currentRowChanged, this, [this] { calculCourantChange(); });

    pnlPassword->hide();
    VerifieVerrouillage();
    m_calculAffiche = calcul->currentKey();
}

void CalculPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The lock is checked again each time the page is shown, so a password given earlier does not
    // last once the user has left and come back.
    tsCalculShow();
}

void CalculPage::tsCalculShow()
{
    VerifieVerrouillage();
}

// Opens the editor without any check, so callers must first have verified the password or created
// the calculation themselves. The lock field is left as it is, and the next VerifieVerrouillage
// will ask again.
void CalculPage::afficheEditeur()
{
    pnlPassword->hide();
    labPassword->hide();
    pnlProduction->show();
}

void CalculPage::VerifieVerrouillage()
{
    DataTable *calcul = m_dm->tblCalcul;
    // Noted before anything is shown, so a later row signal for the same calculation is ignored by
    // calculCourantChange.
    m_calculAffiche = calcul->currentKey();
    // With no current row there is nothing to protect, and the editor is shown.
    if (calcul->currentRow() >= 0 && calcul->integer(QStringLiteral("CA_VEROUILLE")) != 0) {
        pnlProduction->hide();
        // Clears what was typed for another calculation or at an earlier attempt, so each request
        // starts with an empty box.
        edtPassword->clear();
        pnlPassword->show();
        labPassword->hide();
        edtPassword->setFocus();
    } else {
        pnlProduction->show();
        pnlPassword->hide();
    }
}

// The current calculation changed other than by a click in the list (keys,
// deletion): a locked one is not shown without its password.
void CalculPage::calculCourantChange()
{
    DataTable *calcul = m_dm->tblCalcul;
    const qint64 key = calcul->currentKey();
    // A signal for the calculation already dealt with must not close an editor that was opened
    // with a password.
    if (key == m_calculAffiche)
        return;
    VerifieVerrouillage();
    // The results are refreshed only while the editor is on screen, hence not behind the password
    // panel or from the comparison tab.
    if (pnlProduction->isVisible()
        && frmCalculSimul->currentPage() == TfrmCalculSimul::PageResultats)
        frmCalculSimul->Resultats();
}

void CalculPage::dbgCalculCellClick()
{
    // The lock is settled first; the results page, if it is the one open in the editor, is then
    // filled again for the clicked row.
    VerifieVerrouillage();
    if (frmCalculSimul->currentPage() == TfrmCalculSimul::PageResultats)
        frmCalculSimul->Resultats();
}

void CalculPage::btnValiderClick()
{
    // Reached from the button and from the Return key. A wrong password leaves the panel up with
    // its message and the typed text, ready for another try.
    const QString stocke = m_dm->tblCalcul->text(QStringLiteral("CA_PASSE"));
    if (!VerifieMotDePasse(edtPassword->text(), stocke)) {
        labPassword->show();
        edtPassword->setFocus();
        return;
    }
    afficheEditeur();
}

void CalculPage::btnAjouterCoutClick()
{
    DataTable *calcul = m_dm->tblCalcul;
    // The calculation being edited is posted before append moves to a new record.
    frmCalculSimul->FormClose();
    // If append signals the row change while the new record's key is still 0, calculCourantChange
    // finds it equal and leaves the display alone.
    m_calculAffiche = 0;
    calcul->append();
    // A new simulation starts unlocked, so a later check shows the editor and not the password
    // panel.
    calcul->setValue(QStringLiteral("CA_VEROUILLE"), 0);
    calcul->setValue(QStringLiteral("CA_GRILLE"), 0);
    m_calculAffiche = calcul->currentKey();
    // The new calculation is open: show the editor for its title.
    afficheEditeur();
    frmCalculSimul->setCurrentPage(TfrmCalculSimul::PageDescription);
    frmCalculSimul->focusTitre();
}

void CalculPage::btnDupliquerCoutClick()
{
    DataTable *calcul = m_dm->tblCalcul;
    // The copy is made in the database, so pending edits must be posted first or it would lack
    // them.
    frmCalculSimul->FormClose();
    const qint64 source = calcul->currentKey();
    // A key of 0 or less means there is no stored calculation to copy.
    if (source <= 0)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const qint64 copie = DupliqueCalcul(m_dm->dbMain(), source, &error);
    if (copie <= 0) {
        // Override cursors stack up, so each way out after setOverrideCursor restores it once,
        // here before the message so that it does not appear under a wait cursor.
        QGuiApplication::restoreOverrideCursor();
        prompts().information(this, error);
        return;
    }
    // The copy was written outside this table, which must be reloaded before locateKey can find
    // it.
    calcul->refresh();
    // The area keeps its state: the copy has the same lock and password.
    m_calculAffiche = copie;
    calcul->locateKey(copie);
    QGuiApplication::restoreOverrideCursor();
}

void CalculPage::btnSupprimerCoutClick()
{
    DataTable *calcul = m_dm->tblCalcul;
    if (calcul->currentRow() < 0)
        return;
    // The establishment's own calculation can never be deleted from here; this comes first so that
    // no password or confirmation is asked for nothing.
    if (calcul->text(QStringLiteral("CA_TYPE")) == QLatin1String("C")) {
        prompts().information(this, messageSuppressionRefusee());
        return;
    }
    // A locked simulation is deleted only by who knows its password.
    if (calcul->integer(QStringLiteral("CA_VEROUILLE")) != 0
        && !DemandeMotDePasseCalcul(this, calcul->text(QStringLiteral("CA_PASSE")),
                                    QStringLiteral("Cette simulation est verrouillée, saisissez "
                                                   "son mot de passe pour la supprimer :")))
        return;
    // Asked after the password, so the confirmation is the last step before anything is changed.
    if (!prompts().question(this,
                            QStringLiteral("Voullez-vous réellement effacer la simulation ?")))
        return;
    // A record still being inserted has no stored row to delete, so the database and the detail
    // tables are left alone.
    if (calcul->state() == DataTable::Insert) {
        // Never stored: dropping it is enough.
        calcul->cancel();
        return;
    }
    frmCalculSimul->FormClose();
    // The key and row are read after FormClose, once the pending edits are posted, and before the
    // refresh, which may move the current row.
    const qint64 key = calcul->currentKey();
    const int row = calcul->currentRow();
    QString error;
    // On failure the message is shown and the list stays as it was, with no reload.
    if (!SupprimeCalcul(m_dm->dbMain(), key, &error)) {
        prompts().information(this, error);
        return;
    }
    calcul->refresh();
    // The selection stays at the same position or moves to the new last row: deleting row 4 of
    // five leaves four, and min(4, 3) selects row 3. An empty list gets no selection.
    if (calcul->recordCount() > 0)
        calcul->setCurrentRow(qMin(row, calcul->recordCount() - 1));
    // The deletion went through the database and not through these tables, so they are reloaded to
    // drop rows that no longer exist.
    for (DataTable *t :
         {m_dm->tblPersonnelDetail, m_dm->tblControleDetail, m_dm->tblPreventionDetail})
        t->refresh();
}

// Lets the owner of the page have pending edits posted, as happens when the user leaves the
// calculations tab.
void CalculPage::FormClose()
{
    frmCalculSimul->FormClose();
}

} // namespace olmu
