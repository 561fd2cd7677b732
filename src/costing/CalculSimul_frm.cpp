#include "costing/CalculSimul_frm.h"

#include "costing/BandeOnglets.h"

#include "common/DataWidgets.h"
#include "common/Prompts.h"
#include "costing/CostingIcons.h"
#include "storage/Datas_dmd.h"
#include "storage/GCode.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace olmu {

// ---- ListeTypesModel ---------------------------------------------------------

ListeTypesModel::ListeTypesModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void ListeTypesModel::setListe(const QList<ChoixTypePrevention> &liste)
{
    beginResetModel();
    m_liste = liste;
    endResetModel();
}

void ListeTypesModel::charge(const QHash<qint64, double> &selection)
{
    AppliqueSelection(m_liste, selection);
    if (!m_liste.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_liste.size()) - 1, 1));
}

int ListeTypesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_liste.size());
}

int ListeTypesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ListeTypesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_liste.size())
        return {};
    const ChoixTypePrevention &c = m_liste.at(index.row());
    if (index.column() == 0 && role == Qt::CheckStateRole)
        return c.selection ? Qt::Checked : Qt::Unchecked;
    if (index.column() == 1 && role == Qt::DisplayRole)
        return c.nom;
    return {};
}

bool ListeTypesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    m_liste[index.row()].selection = value.toInt() == Qt::Checked;
    emit dataChanged(index, index);
    emit selectionEdited();
    return true;
}

Qt::ItemFlags ListeTypesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ListeTypesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("Se") : QStringLiteral("Désignation");
}

// ---- helpers -------------------------------------------------------------------

namespace {

QLabel *note(const QString &text, QWidget *parent = nullptr)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setItalic(true);
    f.setPointSizeF(f.pointSizeF() * 0.9);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: #555;"));
    return l;
}

QPushButton *bouton(const QString &text, const QString &icone, const QString &hint)
{
    auto *b = new QPushButton(iconeCout(icone), text);
    b->setStatusTip(hint);
    b->setIconSize(QSize(16, 16));
    b->setMinimumWidth(110);
    return b;
}

const QString hintAjouter = QStringLiteral("Ajoute un nouvel enregistrement");
const QString hintSupprimer = QStringLiteral("Supprime l'enregistrement sélectionné");
const QString questionSuppression
    = QStringLiteral("Voullez-vous réellement effacer l'enregistrement ?");

// A read-only result box.
NumberEdit *resultat(NumberEdit::Format format)
{
    auto *e = new NumberEdit;
    e->setReadOnly(true);
    e->setFormat(format);
    e->setFocusPolicy(Qt::NoFocus);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: #f4f1f8; }"));
    return e;
}

} // namespace

// ---- the window ------------------------------------------------------------------

TfrmCalculSimul::TfrmCalculSimul(TdmdDatas *dm, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_calcul(dm->tblCalcul)
{
    setObjectName(QStringLiteral("frmCalculSimul"));
    m_personnel.equipe = Equipe::Preparation;
    m_personnel.table = dm->tblPersonnel;
    m_personnel.prefixe = QStringLiteral("PE");
    m_controle.equipe = Equipe::Controle;
    m_controle.table = dm->tblControle;
    m_controle.prefixe = QStringLiteral("CO");
    m_prevention.equipe = Equipe::Prevention;
    m_prevention.table = dm->tblPrevention;
    m_prevention.prefixe = QStringLiteral("PR");

    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    pgcMain->setIconSize(QSize(24, 24));
    pgcMain->setStyleSheet(QStringLiteral("QTabWidget#pgcMain > QTabBar::tab { height: 32px; }"));
    pgcMain->addTab(creeDescription(), iconeCout(QStringLiteral("description")),
                    QStringLiteral("Description"));
    pgcMain->addTab(creeMateriel(), iconeCout(QStringLiteral("materiel")),
                    QStringLiteral("Matériel"));
    pgcMain->addTab(creeEnvironnement(), iconeCout(QStringLiteral("environnement")),
                    QStringLiteral("Environnement"));
    pgcMain->addTab(
        creeEquipe(
            m_personnel,
            QStringLiteral("Renseignements relatifs au personnel de l'unité de préparation")),
        iconeCout(QStringLiteral("preparation")), QStringLiteral("Préparation"));
    pgcMain->addTab(
        creeEquipe(m_controle, QStringLiteral("Renseignements relatifs au personnel de contrôle")),
        iconeCout(QStringLiteral("controle")), QStringLiteral("Contrôle"));
    pgcMain->addTab(
        creeEquipe(m_prevention,
                   QStringLiteral("Renseignements relatifs au personnel de prévention")),
        iconeCout(QStringLiteral("prevention")), QStringLiteral("Prévention"));
    pgcMain->addTab(creeResultats(), iconeCout(QStringLiteral("resultats")),
                    QStringLiteral("Résultats"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgcMain);

    tbcPersonnel = m_personnel.tbc;
    tbcControle = m_controle.tbc;
    tbcPrevention = m_prevention.tbc;
    dbgPersonnel = m_personnel.dbg;
    dbgControle = m_controle.dbg;
    dbgPrevention = m_prevention.dbg;
    edtPE_NOM = m_personnel.edtNom;
    edtCO_NOM = m_controle.edtNom;
    edtPR_NOM = m_prevention.edtNom;
    edtPE_POURCENTAGE = m_personnel.edtPourcentage;
    edtCO_POURCENTAGE = m_controle.edtPourcentage;
    edtPR_POURCENTAGE = m_prevention.edtPourcentage;

    // Pages: one shown, one left.
    connect(pgcMain, &QTabWidget::currentChanged, this, [this](int index) {
        const int previous = m_pageCourante;
        m_pageCourante = index;
        if (previous != index)
            pageQuittee(previous);
        pageAffichee(index);
    });
    // A page is also left when the keyboard focus goes elsewhere.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (!old)
            return;
        for (int i = 0; i < pgcMain->count(); ++i) {
            QWidget *page = pgcMain->widget(i);
            if (page->isAncestorOf(old) && !(now && page->isAncestorOf(now)))
                pageQuittee(i);
        }
    });

    // The window's caption follows the calculation.
    auto caption = [this] { setWindowTitle(m_calcul->text(QStringLiteral("CA_TITRE"))); };
    connect(m_calcul, &DataTable::currentRowChanged, this, caption);
    connect(m_calcul, &DataTable::currentRowChanged, this, [this] { metAJourMotDePasse(); });
    connect(m_calcul, &DataTable::afterPost, this, [this] { metAJourMotDePasse(); });
    caption();

    // Line fields follow the rows of the current calculation.
    connect(dm->tblMateriel, &DataTable::reloaded, this, [this] { AfficheMateriel(); });
    connect(dm->tblMateriel, &DataTable::afterDelete, this, [this] { AfficheMateriel(); });
    for (PageEquipe *p : {&m_personnel, &m_controle, &m_prevention}) {
        connect(p->table, &DataTable::reloaded, this, [this, p] { equipeAffiche(*p); });
        connect(p->table, &DataTable::afterDelete, this, [this, p] { equipeAffiche(*p); });
    }
    connect(dm->tblPrevention, &DataTable::currentRowChanged, this,
            [this] { ChargeDetailPrevention(); });

    // The prevention types of the selection list.
    tblmPreventionDetail->setListe(ListeTypesPrevention(dm->dbMain()));
    connect(dm->tblTypePrevention, &DataTable::afterPost, this, [this] {
        tblmPreventionDetail->setListe(ListeTypesPrevention(m_dm->dbMain()));
        ChargeDetailPrevention();
    });
    connect(dm->tblTypePrevention, &DataTable::afterDelete, this, [this] {
        tblmPreventionDetail->setListe(ListeTypesPrevention(m_dm->dbMain()));
        ChargeDetailPrevention();
    });

    // The surface caption from the prices per m².
    labSurface->setText(LegendeSurface(dm->dbMain()));
    auto legende = [this] { labSurface->setText(LegendeSurface(m_dm->dbMain())); };
    connect(dm->tblEnvironnement, &DataTable::afterPost, this, legende);
    connect(dm->tblEnvironnement, &DataTable::afterDelete, this, legende);

    // An empty grid is the national one.
    if (m_calcul->currentRow() >= 0 && m_calcul->isNull(QStringLiteral("CA_GRILLE"))) {
        m_calcul->setValue(QStringLiteral("CA_GRILLE"), 0);
        m_calcul->post();
    }

    // The post tabs follow the establishment's kind.
    connect(dm->tblEtablissement, &DataTable::afterPost, this, [this] {
        if (isVisible())
            FormShow();
    });

    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { FormClose(); });

    FormShow();
    FiltreMateriel(m_typeMateriel);
    AfficheMateriel();
    pgcMain->setCurrentIndex(PageDescription);
}

TfrmCalculSimul::~TfrmCalculSimul() = default;

void TfrmCalculSimul::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TfrmCalculSimul::FormShow()
{
    const QList<Poste> postes
        = PostesEtablissement(m_dm->dbMain(), TypeEtablissement(m_dm->dbMain()));
    for (PageEquipe *p : {&m_personnel, &m_controle, &m_prevention}) {
        if (p->postes.size() == postes.size()
            && std::equal(p->postes.begin(), p->postes.end(), postes.begin(),
                          [](const Poste &a, const Poste &b) {
                              return a.numero == b.numero && a.nom == b.nom;
                          }))
            continue;
        construitOnglets(*p, postes);
    }
}

void TfrmCalculSimul::FormClose()
{
    edtCA_PASSEExit();
    ValideSaisie(m_dm->tblMateriel);
    for (PageEquipe *p : {&m_personnel, &m_controle, &m_prevention})
        ValideSaisie(p->table);
    ValideSaisie(m_calcul);
}

bool TfrmCalculSimul::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == edtCA_TITRE)
            edtCA_TITREExit();
        else if (watched == edtCA_PASSE)
            edtCA_PASSEExit();
        else if (watched == edtMA_NOM)
            edtMA_NOMExit();
        else if (watched == edtPE_NOM)
            edtPE_NOMExit();
        else if (watched == edtCO_NOM)
            edtCO_NOMExit();
        else if (watched == edtPR_NOM)
            edtPR_NOMExit();
        else if (watched == dbgPreventionDetail)
            dbgPreventionDetailExit();
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmCalculSimul::pageQuittee(int index)
{
    switch (index) {
    case PageDescription:
        tsDescriptionExit();
        break;
    case PageMateriel:
        tsMaterielExit();
        break;
    case PageEnvironnement:
        tsEnvironnementExit();
        break;
    case PagePreparation:
        tsPreparationExit();
        break;
    case PageControle:
        tsControleExit();
        break;
    case PagePrevention:
        tsPreventionExit();
        break;
    default:
        break;
    }
}

void TfrmCalculSimul::pageAffichee(int index)
{
    switch (index) {
    case PageMateriel:
        tsMaterielShow();
        break;
    case PagePreparation:
        tsPreparationShow();
        break;
    case PageControle:
        tsControleShow();
        break;
    case PagePrevention:
        tsPreventionShow();
        break;
    case PageResultats:
        tsResultatShow();
        break;
    default:
        break;
    }
}

NumberEdit *TfrmCalculSimul::champNombre(const QString &field, int format, double maximum)
{
    auto *e = new NumberEdit;
    e->setObjectName(QStringLiteral("edt") + field);
    e->setFormat(NumberEdit::Format(format));
    e->setRange(0, maximum);
    e->setEmptyToZero(true);
    e->bind(field.startsWith(QLatin1String("MA_")) ? m_dm->tblMateriel : m_calcul, field);
    return e;
}

// ---- "Description" -----------------------------------------------------------------

QWidget *TfrmCalculSimul::creeDescription()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsDescription"));
    auto *v = new QVBoxLayout(page);
    v->addWidget(new TitleBand(QStringLiteral("Description du calcul ou de la simulation")));

    edtCA_TITRE = new QLineEdit;
    edtCA_TITRE->setObjectName(QStringLiteral("edtCA_TITRE"));
    bindLineEdit(edtCA_TITRE, m_calcul, QStringLiteral("CA_TITRE"));
    edtCA_TITRE->installEventFilter(this);
    auto *titre = new QHBoxLayout;
    titre->addWidget(new QLabel(QStringLiteral("Désignation :")));
    titre->addWidget(edtCA_TITRE, 1);
    v->addLayout(titre);

    v->addWidget(new QLabel(QStringLiteral("Description du calcul ou de la simulation :")));
    edtCA_DESCRIPTIF = new QPlainTextEdit;
    edtCA_DESCRIPTIF->setObjectName(QStringLiteral("edtCA_DESCRIPTIF"));
    edtCA_DESCRIPTIF->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edtCA_DESCRIPTIF->setTabChangesFocus(true);
    bindPlainTextEdit(edtCA_DESCRIPTIF, m_calcul, QStringLiteral("CA_DESCRIPTIF"));
    v->addWidget(edtCA_DESCRIPTIF, 1);

    const double maxCompte = 1e9;
    edtCA_PREP_ETA = champNombre(QStringLiteral("CA_PREP_ETA"), NumberEdit::Integer, maxCompte);
    edtCA_PREP_EXT = champNombre(QStringLiteral("CA_PREP_EXT"), NumberEdit::Integer, maxCompte);
    edtCA_CTRL_ETA = champNombre(QStringLiteral("CA_CTRL_ETA"), NumberEdit::Integer, maxCompte);
    edtCA_CTRL_EXT = champNombre(QStringLiteral("CA_CTRL_EXT"), NumberEdit::Integer, maxCompte);
    auto groupe = [](const QString &titre, NumberEdit *eta, NumberEdit *ext) {
        auto *g = new QGroupBox(titre);
        auto *grid = new QGridLayout(g);
        eta->setFixedWidth(110);
        ext->setFixedWidth(110);
        grid->addWidget(new QLabel(QStringLiteral("Pour l'établissement :")), 0, 0);
        grid->addWidget(eta, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Dont externalisées :")), 1, 0);
        grid->addWidget(ext, 1, 1);
        grid->addWidget(note(QStringLiteral("(HAD, réseaux, sous-traitance, etc.)")), 1, 2);
        grid->setColumnStretch(3, 1);
        return g;
    };
    auto *groupes = new QHBoxLayout;
    groupes->addWidget(groupe(QStringLiteral(" Nombre de préparations annuelles "), edtCA_PREP_ETA,
                              edtCA_PREP_EXT));
    groupes->addWidget(
        groupe(QStringLiteral(" Nombre de contrôles annuels "), edtCA_CTRL_ETA, edtCA_CTRL_EXT));
    v->addLayout(groupes);

    cbbCA_VEROUILLE = new QComboBox;
    cbbCA_VEROUILLE->setObjectName(QStringLiteral("cbbCA_VEROUILLE"));
    cbbCA_VEROUILLE->addItem(QStringLiteral("Aucun"), QVariant::fromValue(qint64(0)));
    cbbCA_VEROUILLE->addItem(QStringLiteral("Mot de passe"), QVariant::fromValue(qint64(1)));
    bindComboBox(cbbCA_VEROUILLE, m_calcul, QStringLiteral("CA_VEROUILLE"));
    edtCA_PASSE = new QLineEdit;
    edtCA_PASSE->setObjectName(QStringLiteral("edtCA_PASSE"));
    edtCA_PASSE->setEchoMode(QLineEdit::Password);
    edtCA_PASSE->setFixedWidth(220);
    edtCA_PASSE->setStatusTip(QStringLiteral(
        "Saisissez un nouveau mot de passe ; le mot de passe enregistré n'est jamais affiché"));
    edtCA_PASSE->installEventFilter(this);
    connect(edtCA_PASSE, &QLineEdit::returnPressed, this, [this] { edtCA_PASSEExit(); });
    auto *verrou = new QHBoxLayout;
    verrou->addWidget(new QLabel(QStringLiteral("Vérouillage :")));
    verrou->addWidget(cbbCA_VEROUILLE);
    verrou->addSpacing(24);
    verrou->addWidget(new QLabel(QStringLiteral("Mot de passe :")));
    verrou->addWidget(edtCA_PASSE);
    verrou->addStretch(1);
    v->addLayout(verrou);
    metAJourMotDePasse();
    return page;
}

void TfrmCalculSimul::tsDescriptionExit()
{
    edtCA_PASSEExit();
    ValideSaisie(m_calcul);
}

void TfrmCalculSimul::edtCA_TITREExit()
{
    ValideSaisie(m_calcul);
    setWindowTitle(m_calcul->text(QStringLiteral("CA_TITRE")));
}

void TfrmCalculSimul::edtCA_PASSEExit()
{
    if (!edtCA_PASSE || !edtCA_PASSE->isModified())
        return;
    const QString saisi = edtCA_PASSE->text();
    // setText (not clear) also resets the modified flag.
    edtCA_PASSE->setText(QString());
    if (m_calcul->currentRow() < 0)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_calcul->setValue(QStringLiteral("CA_PASSE"), HashMotDePasse(saisi));

    QGuiApplication::restoreOverrideCursor();
    metAJourMotDePasse();
}

void TfrmCalculSimul::metAJourMotDePasse()
{
    if (!edtCA_PASSE || edtCA_PASSE->isModified())
        return;
    edtCA_PASSE->setText(QString());
    edtCA_PASSE->setPlaceholderText(m_calcul->text(QStringLiteral("CA_PASSE")).isEmpty()
                                        ? QStringLiteral("aucun mot de passe")
                                        : QStringLiteral("mot de passe enregistré"));
}

// ---- "Matériel" ---------------------------------------------------------------------

QWidget *TfrmCalculSimul::creeMateriel()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsMateriel"));
    m_pageMateriel = page;
    auto *v = new QVBoxLayout(page);
    v->addWidget(new TitleBand(
        QStringLiteral("Renseignements relatifs au matériel de production et matériel associé")));

    tbcMatProduction = new QTabBar;
    tbcMatProduction->setObjectName(QStringLiteral("tbcMatProduction"));
    tbcMatProduction->setExpanding(false);
    tbcMatProduction->setDrawBase(true);
    for (const TypeMateriel &t : typesMateriel())
        tbcMatProduction->addTab(t.onglet);
    connect(tbcMatProduction, &QTabBar::currentChanged, this,
            [this](int index) { tbcMatProductionChange(index); });
    v->addWidget(tbcMatProduction);

    auto *h = new QHBoxLayout;
    auto *gauche = new QVBoxLayout;
    dbgMatProduction = new DataGrid;
    dbgMatProduction->setObjectName(QStringLiteral("dbgMatProduction"));
    dbgMatProduction->setTable(m_dm->tblMateriel);
    dbgMatProduction->setColumns({QStringLiteral("MA_NOM")}, {QStringLiteral("Nom")}, {0});
    dbgMatProduction->setMinimumWidth(300);
    gauche->addWidget(dbgMatProduction, 1);
    labMatProductionPied = dbgMatProduction->createFooter(page);
    labMatProductionPied->setObjectName(QStringLiteral("labMatProductionPied"));
    gauche->addWidget(labMatProductionPied);
    h->addLayout(gauche, 2);

    auto *droite = new QVBoxLayout;
    labMA_NOM = new QLabel(typesMateriel().first().libelleNom);
    labMA_NOM->setObjectName(QStringLiteral("labMA_NOM"));
    edtMA_NOM = new QLineEdit;
    edtMA_NOM->setObjectName(QStringLiteral("edtMA_NOM"));
    bindLineEdit(edtMA_NOM, m_dm->tblMateriel, QStringLiteral("MA_NOM"));
    edtMA_NOM->installEventFilter(this);
    droite->addWidget(labMA_NOM);
    droite->addWidget(edtMA_NOM);
    m_lignesMateriel << labMA_NOM << edtMA_NOM;

    auto *grid = new QGridLayout;
    grid->setColumnStretch(2, 1);
    edtMA_NBRE_PREP = champNombre(QStringLiteral("MA_NBRE_PREP"), NumberEdit::Integer, 1e9);
    edtMA_CT_ACQUISITION
        = champNombre(QStringLiteral("MA_CT_ACQUISITION"), NumberEdit::Currency, 1e12);
    edtMA_AN_FONCT = champNombre(QStringLiteral("MA_AN_FONCT"), NumberEdit::Plain, 1000);
    edtMA_AN_CHOIX = champNombre(QStringLiteral("MA_AN_CHOIX"), NumberEdit::Plain, 1000);
    edtMA_CT_MAINTENANCE
        = champNombre(QStringLiteral("MA_CT_MAINTENANCE"), NumberEdit::Currency, 1e12);
    const QList<QPair<QString, NumberEdit *>> champs = {
        {QStringLiteral("Nombre de préparations :"), edtMA_NBRE_PREP},
        {QStringLiteral("Coût d'acquisition :"), edtMA_CT_ACQUISITION},
        {QStringLiteral("Nombre d'années de fonctionnement :"), edtMA_AN_FONCT},
        {QStringLiteral("Choix du nombre d'années pour l'amortissement :"), edtMA_AN_CHOIX},
        {QStringLiteral("Coût de la maintenance annuelle :"), edtMA_CT_MAINTENANCE},
    };
    int row = 0;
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
    droite->addStretch(1);

    btnAjouterMateriel = bouton(QStringLiteral("Ajouter"), QStringLiteral("ajouter"), hintAjouter);
    btnAjouterMateriel->setObjectName(QStringLiteral("btnAjouterMateriel"));
    btnSupprimerMateriel
        = bouton(QStringLiteral("Supprimer"), QStringLiteral("supprimer"), hintSupprimer);
    btnSupprimerMateriel->setObjectName(QStringLiteral("btnSupprimerMateriel"));
    connect(btnAjouterMateriel, &QPushButton::clicked, this, [this] { btnAjouterMaterielClick(); });
    connect(btnSupprimerMateriel, &QPushButton::clicked, this,
            [this] { btnSupprimerMaterielClick(); });
    m_lignesMateriel << btnSupprimerMateriel;
    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(btnAjouterMateriel);
    boutons->addWidget(btnSupprimerMateriel);
    droite->addLayout(boutons);
    h->addSpacing(12);
    h->addLayout(droite, 3);
    v->addLayout(h, 1);
    return page;
}

void TfrmCalculSimul::FiltreMateriel(QChar lettre)
{
    DataTable *t = m_dm->tblMateriel;
    t->clearFilter();
    t->setFilter(QStringLiteral("MA_TYPE = ?"), {QString(lettre)});
}

void TfrmCalculSimul::AfficheMateriel()
{
    const bool lignes = m_dm->tblMateriel->recordCount() > 0;
    for (QWidget *w : std::as_const(m_lignesMateriel))
        w->setVisible(lignes);
}

void TfrmCalculSimul::tsMaterielShow()
{
    const QSignalBlocker block(tbcMatProduction);
    tbcMatProduction->setCurrentIndex(0);
    const TypeMateriel &type = typesMateriel().first();
    labMA_NOM->setText(type.libelleNom);
    FiltreMateriel(type.lettre);
    m_typeMateriel = type.lettre;
    AfficheMateriel();
}

void TfrmCalculSimul::tsMaterielExit()
{
    ValideSaisie(m_dm->tblMateriel);
}

void TfrmCalculSimul::tbcMatProductionChange(int index)
{
    if (index < 0 || index >= typesMateriel().size())
        return;
    ValideSaisie(m_dm->tblMateriel);
    const TypeMateriel &type = typesMateriel().at(index);
    labMA_NOM->setText(type.libelleNom);
    m_typeMateriel = type.lettre;
    FiltreMateriel(type.lettre);
    AfficheMateriel();
}

void TfrmCalculSimul::btnAjouterMaterielClick()
{
    ValideSaisie(m_calcul);
    const qint64 calcul = m_calcul->currentKey();
    if (calcul <= 0)
        return;
    DataTable *t = m_dm->tblMateriel;
    t->append();
    t->setValue(QStringLiteral("MA_CALCUL"), calcul);
    t->setValue(QStringLiteral("MA_TYPE"), QString(m_typeMateriel));
    t->post();
    AfficheMateriel();
    edtMA_NOM->setFocus();
}

void TfrmCalculSimul::btnSupprimerMaterielClick()
{
    DataTable *t = m_dm->tblMateriel;
    if (t->currentRow() < 0)
        return;
    if (!prompts().question(this, questionSuppression))
        return;
    t->remove();
    AfficheMateriel();
}

void TfrmCalculSimul::edtMA_NOMExit()
{
    ValideSaisie(m_dm->tblMateriel);
}

// ---- "Environnement" ------------------------------------------------------------------

QWidget *TfrmCalculSimul::creeEnvironnement()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsEnvironnement"));
    auto *v = new QVBoxLayout(page);
    v->addWidget(new TitleBand(
        QStringLiteral("Renseignements relatifs à l'environnement de fonctionnement")));
    pgcEnvironnement = new QTabWidget;
    pgcEnvironnement->setObjectName(QStringLiteral("pgcEnvironnement"));
    v->addWidget(pgcEnvironnement, 1);

    const double maxCout = 1e12;
    // One line: label (and note), the number centred, the unit.
    auto ligne = [](QGridLayout *grid, int row, const QString &label, const QString &remarque,
                    NumberEdit *edit, const QString &unite, int retrait = 0) {
        auto *texte = new QVBoxLayout;
        texte->setSpacing(0);
        auto *libelle = new QLabel(label);
        libelle->setIndent(retrait);
        texte->addWidget(libelle);
        if (!remarque.isEmpty())
            texte->addWidget(note(remarque));
        grid->addLayout(texte, row, 0);
        edit->setAlignment(Qt::AlignCenter);
        edit->setFixedWidth(140);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(unite), row, 2);
    };

    auto *fonctionnement = new QWidget;
    auto *gf = new QGridLayout(fonctionnement);
    gf->setColumnStretch(3, 1);
    gf->setColumnMinimumWidth(0, 330);
    edtCA_FT_SURFACE = champNombre(QStringLiteral("CA_FT_SURFACE"), NumberEdit::Plain, 1e9);
    edtCA_FT_DECONTAMINATION
        = champNombre(QStringLiteral("CA_FT_DECONTAMINATION"), NumberEdit::Currency, maxCout);
    edtCA_FT_COMPTAGE
        = champNombre(QStringLiteral("CA_FT_COMPTAGE"), NumberEdit::Currency, maxCout);
    edtCA_FT_DECHET = champNombre(QStringLiteral("CA_FT_DECHET"), NumberEdit::Currency, maxCout);
    ligne(gf, 0, QStringLiteral("Surface de la zône de pharmacotechnie :"), QString(),
          edtCA_FT_SURFACE, QStringLiteral("en m²"));
    labSurface = new QLabel;
    labSurface->setObjectName(QStringLiteral("labSurface"));
    labSurface->setStyleSheet(QStringLiteral("color: #5b3f8c;"));
    gf->addWidget(labSurface, 1, 0, 1, 4);
    gf->setRowMinimumHeight(2, 12);
    ligne(gf, 3, QStringLiteral("Décontamination aérienne :"), QString(), edtCA_FT_DECONTAMINATION,
          QStringLiteral("/an"));
    ligne(gf, 4, QStringLiteral("Comptage particulaire en continu :"), QString(), edtCA_FT_COMPTAGE,
          QStringLiteral("/an"));
    ligne(gf, 5, QStringLiteral("Gestion des déchets cytotoxiques :"), QString(), edtCA_FT_DECHET,
          QStringLiteral("/an"));
    gf->setRowStretch(6, 1);
    pgcEnvironnement->addTab(fonctionnement, QStringLiteral("Fonctionnement"));

    auto *consommations = new QWidget;
    auto *gc = new QGridLayout(consommations);
    gc->setVerticalSpacing(3);
    gc->setColumnStretch(3, 1);
    gc->setColumnMinimumWidth(0, 330);
    edtCA_FT_ISOLATEUR
        = champNombre(QStringLiteral("CA_FT_ISOLATEUR"), NumberEdit::Currency, maxCout);
    edtCA_FT_HOTTE = champNombre(QStringLiteral("CA_FT_HOTTE"), NumberEdit::Currency, maxCout);
    edtCA_FT_AUTOMATE
        = champNombre(QStringLiteral("CA_FT_AUTOMATE"), NumberEdit::Currency, maxCout);
    edtCA_FT_PREPARATION
        = champNombre(QStringLiteral("CA_FT_PREPARATION"), NumberEdit::Currency, maxCout);
    edtCA_FT_CONTROLE
        = champNombre(QStringLiteral("CA_FT_CONTROLE"), NumberEdit::Currency, maxCout);
    edtCA_FT_HYGIENE = champNombre(QStringLiteral("CA_FT_HYGIENE"), NumberEdit::Currency, maxCout);
    edtCA_FT_TRANSPORT
        = champNombre(QStringLiteral("CA_FT_TRANSPORT"), NumberEdit::Currency, maxCout);
    edtCA_FT_EXTERNALISATION
        = champNombre(QStringLiteral("CA_FT_EXTERNALISATION"), NumberEdit::Currency, maxCout);
    auto *equipement = new QVBoxLayout;
    equipement->setSpacing(0);
    equipement->addWidget(new QLabel(QStringLiteral("Liées à l'équipement  :")));
    equipement->addWidget(note(QStringLiteral(
        "(exemples : gants,  manchette,préfiltre, joints, agent stérilisant, sac de déchets)")));
    gc->addLayout(equipement, 0, 0, 1, 4);
    ligne(gc, 1, QStringLiteral("Isolateur :"), QString(), edtCA_FT_ISOLATEUR,
          QStringLiteral("/an"), 24);
    ligne(gc, 2, QStringLiteral("Hotte :"), QString(), edtCA_FT_HOTTE, QStringLiteral("/an"), 24);
    ligne(gc, 3, QStringLiteral("Automate :"), QString(), edtCA_FT_AUTOMATE, QStringLiteral("/an"),
          24);
    ligne(gc, 4, QStringLiteral("Liées à la préparation :"), QStringLiteral("(Solvants, DMS, ...)"),
          edtCA_FT_PREPARATION, QStringLiteral("/an"));
    ligne(gc, 5, QStringLiteral("Liées au contrôle :"),
          QStringLiteral("(Aiguilles, tubes de prélèvement, colones HPLC )"), edtCA_FT_CONTROLE,
          QStringLiteral("/an"));
    ligne(gc, 6, QStringLiteral("Liées à l'hygiène : "),
          QStringLiteral("(Contrôle microbien,tube+gélose)"), edtCA_FT_HYGIENE,
          QStringLiteral("/an"));
    ligne(gc, 7, QStringLiteral("Liées au transport interne :"), QString(), edtCA_FT_TRANSPORT,
          QStringLiteral("/an"));
    ligne(gc, 8, QStringLiteral("Liées à l'externalisation : "),
          QStringLiteral("(exemple : navette)"), edtCA_FT_EXTERNALISATION, QStringLiteral("/an"));
    gc->setRowStretch(9, 1);
    pgcEnvironnement->addTab(consommations, QStringLiteral("Consommations"));
    return page;
}

void TfrmCalculSimul::tsEnvironnementExit()
{
    ValideSaisie(m_calcul);
}

// ---- staff pages --------------------------------------------------------------------------

TfrmCalculSimul::PageEquipe &TfrmCalculSimul::pageEquipe(Equipe equipe)
{
    switch (equipe) {
    case Equipe::Preparation:
        return m_personnel;
    case Equipe::Controle:
        return m_controle;
    case Equipe::Prevention:
        break;
    }
    return m_prevention;
}

qint64 TfrmCalculSimul::posteCourant(Equipe equipe) const
{
    return const_cast<TfrmCalculSimul *>(this)->pageEquipe(equipe).poste;
}

QWidget *TfrmCalculSimul::creeEquipe(PageEquipe &p, const QString &titre)
{
    const QString nomTable = p.table->tableName();
    auto *page = new QWidget;
    p.page = page;
    page->setObjectName(p.equipe == Equipe::Preparation    ? QStringLiteral("tsPreparation")
                            : p.equipe == Equipe::Controle ? QStringLiteral("tsControle")
                                                           : QStringLiteral("tsPrevention"));
    auto *v = new QVBoxLayout(page);
    v->addWidget(new TitleBand(titre));

    p.tbc = new BandeOnglets;
    p.tbc->setObjectName(QStringLiteral("tbc") + nomTable);
    connect(p.tbc, &BandeOnglets::currentChanged, this,
            [this, &p](int index) { equipeChange(p, index); });
    v->addWidget(p.tbc);

    auto *h = new QHBoxLayout;
    auto *gauche = new QVBoxLayout;
    p.dbg = new DataGrid;
    p.dbg->setObjectName(QStringLiteral("dbg") + nomTable);
    p.dbg->setTable(p.table);
    p.dbg->setColumns({p.prefixe + QStringLiteral("_NOM")}, {QStringLiteral("Nom")}, {0});
    p.dbg->setMinimumWidth(280);
    gauche->addWidget(p.dbg, 1);
    p.pied = p.dbg->createFooter(page);
    p.pied->setObjectName(QStringLiteral("lab") + nomTable + QStringLiteral("Pied"));
    gauche->addWidget(p.pied);
    h->addLayout(gauche, 2);

    auto *droite = new QVBoxLayout;
    auto *grid = new QGridLayout;
    p.labNom = new QLabel(QStringLiteral("Nom :"));
    p.edtNom = new QLineEdit;
    p.edtNom->setObjectName(QStringLiteral("edt") + p.prefixe + QStringLiteral("_NOM"));
    bindLineEdit(p.edtNom, p.table, p.prefixe + QStringLiteral("_NOM"));
    p.edtNom->installEventFilter(this);
    p.labPourcentage = new QLabel(QStringLiteral("Equivalent temps plein en % :"));
    p.edtPourcentage = new NumberEdit;
    p.edtPourcentage->setObjectName(QStringLiteral("edt") + p.prefixe
                                    + QStringLiteral("_POURCENTAGE"));
    p.edtPourcentage->setFormat(NumberEdit::Plain);
    p.edtPourcentage->setRange(0, 100);
    p.edtPourcentage->setEmptyToZero(true);
    p.edtPourcentage->setFixedWidth(90);
    p.edtPourcentage->bind(p.table, p.prefixe + QStringLiteral("_POURCENTAGE"));
    grid->addWidget(p.labNom, 0, 0);
    grid->addWidget(p.edtNom, 0, 1, 1, 2);
    grid->addWidget(p.labPourcentage, 1, 0);
    grid->addWidget(p.edtPourcentage, 1, 1);
    grid->setColumnStretch(2, 1);
    droite->addLayout(grid);

    if (p.equipe == Equipe::Prevention) {
        tblmPreventionDetail = new ListeTypesModel(this);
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
        dbgPreventionDetail->installEventFilter(this);
        connect(tblmPreventionDetail, &ListeTypesModel::selectionEdited, this,
                [this] { EnregistreDetailPrevention(); });
        droite->addSpacing(6);
        // The list takes the room; the stretch below keeps the buttons at the
        // bottom while the list is hidden.
        droite->addWidget(dbgPreventionDetail, 1000);
        connect(p.dbg, &DataGrid::rowClicked, this, [this] { dbgPreventionCellClick(); });
    }
    droite->addStretch(1);

    p.btnAjouter = bouton(QStringLiteral("Ajouter"), QStringLiteral("ajouter"), hintAjouter);
    p.btnAjouter->setObjectName(QStringLiteral("btnAjouter") + nomTable);
    p.btnSupprimer
        = bouton(QStringLiteral("Supprimer"), QStringLiteral("supprimer"), hintSupprimer);
    p.btnSupprimer->setObjectName(QStringLiteral("btnSupprimer") + nomTable);
    connect(p.btnAjouter, &QPushButton::clicked, this, [this, &p] { equipeAjouter(p); });
    connect(p.btnSupprimer, &QPushButton::clicked, this, [this, &p] { equipeSupprimer(p); });
    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(p.btnAjouter);
    boutons->addWidget(p.btnSupprimer);
    droite->addLayout(boutons);
    h->addSpacing(12);
    h->addLayout(droite, 3);
    v->addLayout(h, 1);
    return page;
}

void TfrmCalculSimul::construitOnglets(PageEquipe &p, const QList<Poste> &postes)
{
    const qint64 ancien = p.poste;
    {
        const QSignalBlocker block(p.tbc);
        p.tbc->clear();
        for (const Poste &poste : postes)
            p.tbc->addTab(poste.nom);
        p.postes = postes;
        int index = 0;
        for (int i = 0; i < postes.size(); ++i) {
            if (postes.at(i).numero == ancien)
                index = i;
        }
        if (!postes.isEmpty())
            p.tbc->setCurrentIndex(index);
    }
    const int index = p.tbc->currentIndex();
    equipeFiltre(p, index >= 0 && index < p.postes.size() ? p.postes.at(index).numero : 0);
    equipeAffiche(p);
}

void TfrmCalculSimul::equipeFiltre(PageEquipe &p, qint64 poste)
{
    p.poste = poste;
    p.table->clearFilter();
    p.table->setFilter(p.prefixe + QStringLiteral("_TYPE = ?"), {poste});
}

void TfrmCalculSimul::equipeAffiche(PageEquipe &p)
{
    const bool lignes = p.table->recordCount() > 0;
    for (QWidget *w : {static_cast<QWidget *>(p.btnSupprimer), static_cast<QWidget *>(p.labNom),
                       static_cast<QWidget *>(p.labPourcentage), static_cast<QWidget *>(p.edtNom),
                       static_cast<QWidget *>(p.edtPourcentage)})
        w->setVisible(lignes);
    if (p.equipe == Equipe::Prevention && dbgPreventionDetail) {
        dbgPreventionDetail->setVisible(lignes);
        if (lignes)
            ChargeDetailPrevention();
    }
}

void TfrmCalculSimul::equipeShow(PageEquipe &p)
{
    FormShow();
    {
        const QSignalBlocker block(p.tbc);
        if (p.tbc->count() > 0)
            p.tbc->setCurrentIndex(0);
    }
    equipeFiltre(p, p.postes.isEmpty() ? 0 : p.postes.first().numero);
    equipeAffiche(p);
}

void TfrmCalculSimul::equipeExit(PageEquipe &p)
{
    ValideSaisie(p.table);
    enregistreDetail(p);
}

void TfrmCalculSimul::equipeChange(PageEquipe &p, int index)
{
    ValideSaisie(p.table);
    enregistreDetail(p);
    equipeFiltre(p, index >= 0 && index < p.postes.size() ? p.postes.at(index).numero : 0);
    equipeAffiche(p);
}

void TfrmCalculSimul::equipeAjouter(PageEquipe &p)
{
    enregistreDetail(p);
    ValideSaisie(m_calcul);
    const qint64 calcul = m_calcul->currentKey();
    if (calcul <= 0)
        return;
    p.table->append();
    p.table->setValue(p.prefixe + QStringLiteral("_CALCUL"), calcul);
    p.table->setValue(p.prefixe + QStringLiteral("_TYPE"), p.poste);
    p.table->post();
    equipeAffiche(p);
    p.edtNom->setFocus();
}

void TfrmCalculSimul::equipeSupprimer(PageEquipe &p)
{
    if (p.table->currentRow() < 0)
        return;
    if (!prompts().question(this, questionSuppression))
        return;
    ValideSaisie(p.table);
    const qint64 ligne = p.table->currentKey();
    QString error;
    if (!SupprimeLigneEquipe(m_dm->dbMain(), p.equipe, ligne, &error)) {
        prompts().information(this, error);
        return;
    }
    const int row = p.table->currentRow();
    p.table->refresh();
    if (p.table->recordCount() > 0)
        p.table->setCurrentRow(qMin(row, p.table->recordCount() - 1));
    equipeAffiche(p);
}

void TfrmCalculSimul::enregistreDetail(PageEquipe &p)
{
    // Only the prevention lines have a list on screen; the stored
    // selections of the other lines are left as they are.
    if (p.equipe == Equipe::Prevention)
        EnregistreDetailPrevention();
}

void TfrmCalculSimul::tsPreparationShow()
{
    equipeShow(m_personnel);
}
void TfrmCalculSimul::tsControleShow()
{
    equipeShow(m_controle);
}
void TfrmCalculSimul::tsPreventionShow()
{
    equipeShow(m_prevention);
}
void TfrmCalculSimul::tsPreparationExit()
{
    equipeExit(m_personnel);
}
void TfrmCalculSimul::tsControleExit()
{
    equipeExit(m_controle);
}
void TfrmCalculSimul::tsPreventionExit()
{
    equipeExit(m_prevention);
}
void TfrmCalculSimul::tbcPersonnelChange(int index)
{
    equipeChange(m_personnel, index);
}
void TfrmCalculSimul::tbcControleChange(int index)
{
    equipeChange(m_controle, index);
}
void TfrmCalculSimul::tbcPreventionChange(int index)
{
    equipeChange(m_prevention, index);
}
void TfrmCalculSimul::btnAjouterPersonnelClick()
{
    equipeAjouter(m_personnel);
}
void TfrmCalculSimul::btnAjouterControleClick()
{
    equipeAjouter(m_controle);
}
void TfrmCalculSimul::btnAjouterPreventionClick()
{
    equipeAjouter(m_prevention);
}
void TfrmCalculSimul::btnSupprimerPersonnelClick()
{
    equipeSupprimer(m_personnel);
}
void TfrmCalculSimul::btnSupprimerControleClick()
{
    equipeSupprimer(m_controle);
}
void TfrmCalculSimul::btnSupprimerPreventionClick()
{
    equipeSupprimer(m_prevention);
}
void TfrmCalculSimul::edtPE_NOMExit()
{
    ValideSaisie(m_personnel.table);
}
void TfrmCalculSimul::edtCO_NOMExit()
{
    ValideSaisie(m_controle.table);
}
void TfrmCalculSimul::edtPR_NOMExit()
{
    ValideSaisie(m_prevention.table);
}
void TfrmCalculSimul::FiltrePersonnel(qint64 poste)
{
    equipeFiltre(m_personnel, poste);
}
void TfrmCalculSimul::FiltreControle(qint64 poste)
{
    equipeFiltre(m_controle, poste);
}
void TfrmCalculSimul::FiltrePrevention(qint64 poste)
{
    equipeFiltre(m_prevention, poste);
}
void TfrmCalculSimul::AffichePersonnel()
{
    equipeAffiche(m_personnel);
}
void TfrmCalculSimul::AfficheControle()
{
    equipeAffiche(m_controle);
}
void TfrmCalculSimul::AffichePrevention()
{
    equipeAffiche(m_prevention);
}

void TfrmCalculSimul::ChargeDetailPrevention()
{
    if (!tblmPreventionDetail)
        return;
    tblmPreventionDetail->charge(
        ChargeSelection(m_dm->dbMain(), Equipe::Prevention, m_dm->tblPrevention->currentKey()));
    if (dbgPreventionDetail && tblmPreventionDetail->rowCount() > 0)
        dbgPreventionDetail->scrollToTop();
}

void TfrmCalculSimul::EnregistreDetailPrevention()
{
    if (!tblmPreventionDetail)
        return;
    const qint64 ligne = m_dm->tblPrevention->currentKey();
    if (ligne <= 0)
        return;
    QString error;
    if (!EnregistreSelection(m_dm->dbMain(), Equipe::Prevention, ligne,
                             tblmPreventionDetail->liste(), &error)) {
        prompts().information(this, error);
        return;
    }
    if (m_dm->tblPreventionDetail->isOpen())
        m_dm->tblPreventionDetail->refresh();
}

void TfrmCalculSimul::dbgPreventionCellClick()
{
    ChargeDetailPrevention();
}
void TfrmCalculSimul::dbgPreventionDetailExit()
{
    EnregistreDetailPrevention();
}

// ---- "Résultats" ---------------------------------------------------------------------------

QWidget *TfrmCalculSimul::creeResultats()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsResultat"));
    auto *v = new QVBoxLayout(page);
    v->addWidget(new TitleBand(QStringLiteral("Coût analytique d'une préparation injectable")));

    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(4, 1);
    struct Ligne
    {
        Composante c;
        NumberEdit **cout;
        NumberEdit **part;
    };
    const QList<Ligne> lignes = {
        {Composante::Environnement, &edtCtEnvi, &edtPctEnvi},
        {Composante::MaterielProduction, &edtCtMatProd, &edtPctMatProd},
        {Composante::MaterielAssocie, &edtCtMatAss, &edtPctMatAss},
        {Composante::MaterielPrevention, &edtCtMatPrev, &edtPctMatPrev},
        {Composante::PersonnelPreparation, &edtCtUnPrep, &edtPctUnPrep},
        {Composante::PersonnelControle, &edtCtUnCtrl, &edtPctUnCtrl},
        {Composante::PersonnelPrevention, &edtCtUnPrev, &edtPctUnPrev},
    };
    const QStringList noms = {QStringLiteral("edtCtEnvi"),   QStringLiteral("edtCtMatProd"),
                              QStringLiteral("edtCtMatAss"), QStringLiteral("edtCtMatPrev"),
                              QStringLiteral("edtCtUnPrep"), QStringLiteral("edtCtUnCtrl"),
                              QStringLiteral("edtCtUnPrev")};
    const QStringList nomsPct = {QStringLiteral("edtPctEnvi"),   QStringLiteral("edtPctMatProd"),
                                 QStringLiteral("edtPctMatAss"), QStringLiteral("edtPctMatPrev"),
                                 QStringLiteral("edtPctUnPrep"), QStringLiteral("edtPctUnCtrl"),
                                 QStringLiteral("edtPctUnPrev")};
    int row = 0;
    for (const Ligne &l : lignes) {
        *l.cout = resultat(NumberEdit::Currency);
        (*l.cout)->setObjectName(noms.at(row));
        (*l.cout)->setFixedWidth(140);
        *l.part = resultat(NumberEdit::Decimal);
        (*l.part)->setObjectName(nomsPct.at(row));
        (*l.part)->setFixedWidth(70);
        grid->addWidget(new QLabel(titreComposante(l.c) + QStringLiteral(" :")), row, 0);
        grid->addWidget(*l.cout, row, 1);
        grid->addWidget(*l.part, row, 2);
        grid->addWidget(new QLabel(QStringLiteral("%")), row, 3);
        ++row;
    }
    edtCtTotal = resultat(NumberEdit::Currency);
    edtCtTotal->setObjectName(QStringLiteral("edtCtTotal"));
    edtCtTotal->setFixedWidth(140);
    QFont gras = edtCtTotal->font();
    gras.setBold(true);
    edtCtTotal->setFont(gras);
    auto *labTotal = new QLabel(QStringLiteral("TOTAL :"));
    labTotal->setFont(gras);
    labTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(labTotal, row, 0);
    grid->addWidget(edtCtTotal, row, 1);
    v->addLayout(grid);
    v->addSpacing(8);

    auto *comptes = new QGridLayout;
    comptes->setVerticalSpacing(4);
    comptes->setColumnStretch(3, 1);
    edtNbrePrepa_Et = resultat(NumberEdit::Integer);
    edtNbrePrepa_Et->setObjectName(QStringLiteral("edtNbrePrepa_Et"));
    edtNbrePrepa_Ex = resultat(NumberEdit::Integer);
    edtNbrePrepa_Ex->setObjectName(QStringLiteral("edtNbrePrepa_Ex"));
    edtNbreCtrl_Et = resultat(NumberEdit::Integer);
    edtNbreCtrl_Et->setObjectName(QStringLiteral("edtNbreCtrl_Et"));
    edtNbreCtrl_Ex = resultat(NumberEdit::Integer);
    edtNbreCtrl_Ex->setObjectName(QStringLiteral("edtNbreCtrl_Ex"));
    for (NumberEdit *e : {edtNbrePrepa_Et, edtNbrePrepa_Ex, edtNbreCtrl_Et, edtNbreCtrl_Ex})
        e->setFixedWidth(140);
    auto *colEta = new QLabel(QStringLiteral("Pour l'établissement"));
    colEta->setAlignment(Qt::AlignCenter);
    auto *colExt = new QLabel(QStringLiteral("Dont externalisées"));
    colExt->setAlignment(Qt::AlignCenter);
    comptes->addWidget(colEta, 0, 1);
    comptes->addWidget(colExt, 0, 2);
    comptes->addWidget(new QLabel(QStringLiteral("Nombre de préparations annuelles :")), 1, 0);
    comptes->addWidget(edtNbrePrepa_Et, 1, 1);
    comptes->addWidget(edtNbrePrepa_Ex, 1, 2);
    comptes->addWidget(new QLabel(QStringLiteral("Nombre de contrôles annuels :")), 2, 0);
    comptes->addWidget(edtNbreCtrl_Et, 2, 1);
    comptes->addWidget(edtNbreCtrl_Ex, 2, 2);
    edtCoutPrepa = resultat(NumberEdit::Currency);
    edtCoutPrepa->setObjectName(QStringLiteral("edtCoutPrepa"));
    edtCoutPrepa->setFixedWidth(140);
    edtCoutPrepa->setFont(gras);
    auto *labCout = new QLabel(QStringLiteral("Coût de revient d'une préparation injectable :"));
    labCout->setFont(gras);
    comptes->addWidget(labCout, 3, 0);
    comptes->addWidget(edtCoutPrepa, 3, 1);
    v->addLayout(comptes);

    labErreur = new QLabel;
    labErreur->setObjectName(QStringLiteral("labErreur"));
    labErreur->setStyleSheet(QStringLiteral("color: #c0392b; font-weight: bold;"));
    labErreur->setWordWrap(true);
    labErreur->hide();
    v->addSpacing(4);
    v->addWidget(labErreur);
    v->addStretch(1);
    return page;
}

void TfrmCalculSimul::tsResultatShow()
{
    Resultats();
}

void TfrmCalculSimul::videResultats()
{
    for (NumberEdit *e :
         {edtCtEnvi,       edtCtMatProd,    edtCtMatAss,    edtCtMatPrev,   edtCtUnPrep,
          edtCtUnCtrl,     edtCtUnPrev,     edtCtTotal,     edtPctEnvi,     edtPctMatProd,
          edtPctMatAss,    edtPctMatPrev,   edtPctUnPrep,   edtPctUnCtrl,   edtPctUnPrev,
          edtNbrePrepa_Et, edtNbrePrepa_Ex, edtNbreCtrl_Et, edtNbreCtrl_Ex, edtCoutPrepa})
        e->setValue(QVariant());
    labErreur->clear();
    labErreur->hide();
}

void TfrmCalculSimul::Resultats()
{
    edtCA_PASSEExit();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    m_resultats = CalculeResultats(m_dm, &error);
    QGuiApplication::restoreOverrideCursor();
    if (!m_resultats) {
        videResultats();
        return;
    }
    const ResultatsCout &r = *m_resultats;
    const QList<QPair<NumberEdit *, NumberEdit *>> champs = {
        {edtCtEnvi, edtPctEnvi},       {edtCtMatProd, edtPctMatProd}, {edtCtMatAss, edtPctMatAss},
        {edtCtMatPrev, edtPctMatPrev}, {edtCtUnPrep, edtPctUnPrep},   {edtCtUnCtrl, edtPctUnCtrl},
        {edtCtUnPrev, edtPctUnPrev}};
    for (Composante c : toutesComposantes()) {
        champs.at(int(c)).first->setValue(r.composante(c));
        const auto part = r.part(c);
        champs.at(int(c)).second->setValue(part ? QVariant(*part) : QVariant());
    }
    edtCtTotal->setValue(r.total);
    edtNbrePrepa_Et->setValue(r.preparationsEtablissement);
    edtNbrePrepa_Ex->setValue(r.preparationsExternalisees);
    edtNbreCtrl_Et->setValue(r.controlesEtablissement);
    edtNbreCtrl_Ex->setValue(r.controlesExternalises);
    edtCoutPrepa->setValue(r.coutPreparation);
    if (r.coherent) {
        labErreur->clear();
        labErreur->hide();
    } else {
        QString texte = r.message;
        texte.replace(QChar(13), QLatin1Char('\n'));
        labErreur->setText(texte);
        labErreur->show();
    }
}

} // namespace olmu
