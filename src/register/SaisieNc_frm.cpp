/*
 * Builds the tabbed window that edits the current non-conformity and saves it on closing. Most
 * boxes are bound straight to the row of tblNonConformite, so what is typed goes into that row and
 * closing only has to post it. The constructor creates the pages first, which registers the choice
 * boxes in m_parametres, and then fills every list from that register and the database. Steps are
 * entered in a separate window, which learns its mode through ModeSaisieEtape. Every way out ends
 * in done() or echapClick(), which share m_closing so that checking, saving and the fermee signal
 * happen once.
 */
#include "register/SaisieNc_frm.h"

#include "common/CodedComboBox.h"
#include "common/DateBox.h"
#include "common/Prompts.h"
#include "common/ShadeForm.h"
#include "register/ImpressionNc.h"
#include "register/Registre.h"
#include "register/SaisieEtape_frm.h"
#include "storage/Datas_dmd.h"
#include "storage/GCode.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace olmu {

namespace {

// Hidden "précisez (autre) :" lines keep their place, so the boxes under them do not move when
// another choice is made.
void gardePlace(QWidget *w)
{
    QSizePolicy sp = w->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    w->setSizePolicy(sp);
}

// Four columns: label, field, label, field. Columns 1 and 3 have the same stretch and share the
// spare width, while the label columns stay as narrow as their texts allow.
QGridLayout *grille(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(12, 12, 12, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(2, 0);
    return grid;
}

QFrame *ligne(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The buddy is what makes the "&" in a label work: Alt+S on "&Service :" moves the focus to the
// service box. A letter used twice on a page would no longer lead straight to one box.
QLabel *bleu(const QString &text, QWidget *buddy, QWidget *parent)
{
    QLabel *l = etiquette(text, Teinte::Bleu, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

// The order of the steps counts: the pages create and register the boxes, and only then can the
// loops over m_parametres load them. A choice box created after those loops would be left without
// a list.
TfrmSaisieNc::TfrmSaisieNc(TdmdDatas *dm, QWidget *parent)
    : FenetreAvecAide(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("frmSaisieNc"));
    setWindowTitle(QStringLiteral("Saisie non-conformité"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    // Greyed while the step window (or any message) is open over it.
    installShading(this);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(8, 8, 8, 6);
    bodyLayout->setSpacing(6);
    root->addWidget(body, 1);
    root->addWidget(m_statusBar);

    pgcSaisieNc = new QTabWidget(body);
    pgcSaisieNc->setObjectName(QStringLiteral("pgcSaisieNc"));
    pgcSaisieNc->setIconSize(QSize(24, 24));
    // The pages are created without a parent; addTab gives them to the tab widget, which then owns
    // them. The equipment page registers six choice boxes (four isolator, two hood) and the
    // environment page three, which makes the nine lists loaded below.
    pgcSaisieNc->addTab(creeDescription(), style()->standardIcon(QStyle::SP_FileDialogContentsView),
                        QStringLiteral("Description"));
    pgcSaisieNc->addTab(creeEquipement(true), style()->standardIcon(QStyle::SP_ComputerIcon),
                        QStringLiteral("Equipement"));
    pgcSaisieNc->addTab(creeEnvironnement(), style()->standardIcon(QStyle::SP_DriveNetIcon),
                        QStringLiteral("Environnement"));
    pgcSaisieNc->addTab(creeEtapes(), style()->standardIcon(QStyle::SP_FileDialogListView),
                        QStringLiteral("Etapes"));
    bodyLayout->addWidget(pgcSaisieNc, 1);

    btnFermer = new QPushButton(QStringLiteral("&Fermer"), body);
    btnFermer->setObjectName(QStringLiteral("btnFermer"));
    btnFermer->setStatusTip(QStringLiteral("Sauvegarde les modifications et ferme la fenêtre"));
    btnFermer->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    btnFermer->setAutoDefault(false);
    btnFermer->setDefault(true); // Enter saves and closes, as the button does
    btnFermer->setMinimumWidth(100);
    connect(btnFermer, &QPushButton::clicked, this, &TfrmSaisieNc::btnFermerClick);
    btnImprimer = new QPushButton(QStringLiteral("Imprimer fiche"), body);
    btnImprimer->setObjectName(QStringLiteral("btnImprimer"));
    btnImprimer->setStatusTip(QStringLiteral("Imprime la fiche de non-conformité"));
    btnImprimer->setAutoDefault(false);
    btnImprimer->setMinimumWidth(100);
    // the sheet shows what is stored: the row is stored first
    connect(btnImprimer, &QPushButton::clicked, this, [this] { imprimeFicheNc(this, m_dm); });
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnImprimer);
    bottom->addStretch(1);
    bottom->addWidget(btnFermer);
    bodyLayout->addLayout(bottom);

    // Creation, in this order: the nine parameter lists, their "Autre"
    // companions, users, decisions of the step grid, services and drugs.
    for (const Parametre &p : std::as_const(m_parametres))
        ChargeParametres(p.combo, p.categorie);
    // A second pass, so that every list is in place before the "Autre" rule is applied.
    // std::as_const keeps the loop from detaching, and so copying, a shared Qt container.
    for (const Parametre &p : std::as_const(m_parametres))
        AfficheAutre(p.combo);
    const QSqlDatabase db = m_dm->dbQualite();
    cbbNC_SAISI_PAR->setList(
        CodedList::fromQuery(db, QStringLiteral("Select UT_COMPTEUR, UT_NOM From Utilisateur")));
    m_dm->tblEtapeNc->refreshLookups();
    cbbNC_SERVICE->setList(
        CodedList::fromQuery(db, QStringLiteral("Select SE_COMPTEUR, SE_NOM From Service")));
    cbbNC_MOLECULE->setList(
        CodedList::fromQuery(db, QStringLiteral("Select MO_COMPTEUR, MO_NOM From Molecule")));
    // The window opens on the Description page, whatever was done to the tabs while they were
    // built.
    pgcSaisieNc->setCurrentIndex(0);

    setFixedSize(687, 490);
}

// ---- pages --------------------------------------------------------------------

QLineEdit *TfrmSaisieNc::texte(QWidget *parent, const QString &field, int maxLength)
{
    // The field name serves twice: NC_PERSONNE gives the object name edtNC_PERSONNE and the field
    // the box is bound to. The length limit stops typing at the number of characters the caller
    // gives.
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("edt") + field);
    edit->setMaxLength(maxLength);
    bindLineEdit(edit, m_dm->tblNonConformite, field);
    return edit;
}

// Creates a choice box with its "Autre" label and text, and records the three together with their
// category. The list itself is loaded later by the constructor. The reference returned points into
// m_parametres and the next append may move the elements, so use it before calling this again and
// do not keep it.
TfrmSaisieNc::Parametre &TfrmSaisieNc::ajouteParametre(QWidget *parent, const QString &field,
                                                       int categorie)
{
    Parametre p;
    p.field = field;
    p.categorie = categorie;
    p.combo = new CodedComboBox(parent);
    p.combo->setObjectName(QStringLiteral("cbb") + field);
    p.label = etiquette(QStringLiteral("précisez (autre) :"), Teinte::Vert, parent);
    p.label->setObjectName(QStringLiteral("lab") + champAutre(field));
    // The free text of NC_EN_ELIMINATION takes 20 characters, the others 50.
    p.autre
        = texte(parent, champAutre(field), field == QLatin1String("NC_EN_ELIMINATION") ? 20 : 50);
    p.label->setBuddy(p.autre);
    gardePlace(p.label);
    gardePlace(p.autre);
    p.combo->bind(m_dm->tblNonConformite, field);
    p.combo->setCompanion(p.label, p.autre);
    // The entry is copied into the list, but it holds pointers, so the copy and the original refer
    // to the same widgets.
    m_parametres.append(p);
    return m_parametres.last();
}

CodedComboBox *TfrmSaisieNc::parametre(const QString &field) const
{
    // Searched by field and not by category, because several boxes can share a category: the three
    // maintenance boxes all use 6. A field without a choice box gives nullptr, which the caller
    // has to expect.
    for (const Parametre &p : m_parametres)
        if (p.field == field)
            return p.combo;
    return nullptr;
}

QWidget *TfrmSaisieNc::creeDescription()
{
    DataTable *nc = m_dm->tblNonConformite;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsDescription"));
    QGridLayout *grid = grille(page);

    edtNC_NUMERO = new NumberEdit(page);
    edtNC_NUMERO->setObjectName(QStringLiteral("edtNC_NUMERO"));
    // The number is shown but cannot be typed, and Tab and clicks pass over it. valideCases leaves
    // it out for the same reason: it is read-only.
    edtNC_NUMERO->setReadOnly(true);
    edtNC_NUMERO->setFocusPolicy(Qt::NoFocus);
    edtNC_NUMERO->bind(nc, QStringLiteral("NC_NUMERO"));
    edtNC_NUMERO->setFixedWidth(90);
    edtNC_DATE = new DateBox(page);
    edtNC_DATE->setObjectName(QStringLiteral("edtNC_DATE"));
    edtNC_DATE->bind(nc, QStringLiteral("NC_DATE"));
    edtNC_DATE->setFixedWidth(130);
    // A date in the future, or none (it then counts in no period), is kept
    // only on purpose.
    edtNC_DATE->setConfirmation([this](const QDate &d) {
        // An empty question accepts the date at once, without a prompt; otherwise the user's
        // answer decides. The current date is read at each check, so a window left open past
        // midnight compares with the new day.
        const QString question = QuestionDateNc(d, QDate::currentDate());
        return question.isEmpty() || prompts().question(this, question);
    });
    cbbNC_SAISI_PAR = new CodedComboBox(page);
    cbbNC_SAISI_PAR->setObjectName(QStringLiteral("cbbNC_SAISI_PAR"));
    cbbNC_SAISI_PAR->bind(nc, QStringLiteral("NC_SAISI_PAR"));
    edtNC_PERSONNE = texte(page, QStringLiteral("NC_PERSONNE"), 40);
    cbbNC_SERVICE = new CodedComboBox(page);
    cbbNC_SERVICE->setObjectName(QStringLiteral("cbbNC_SERVICE"));
    cbbNC_SERVICE->bind(nc, QStringLiteral("NC_SERVICE"));
    edtNC_ORDONNANCIER = texte(page, QStringLiteral("NC_ORDONNANCIER"), 20);
    cbbNC_MOLECULE = new CodedComboBox(page);
    cbbNC_MOLECULE->setObjectName(QStringLiteral("cbbNC_MOLECULE"));
    cbbNC_MOLECULE->bind(nc, QStringLiteral("NC_MOLECULE"));
    edtNC_POSOLOGIE = texte(page, QStringLiteral("NC_POSOLOGIE"), 200);
    chkNC_ANTICIPATION = new QCheckBox(QStringLiteral("&Anticipation"), page);
    chkNC_ANTICIPATION->setObjectName(QStringLiteral("chkNC_ANTICIPATION"));
    bindCheckBox(chkNC_ANTICIPATION, nc, QStringLiteral("NC_ANTICIPATION"));
    edtNC_COMMENTAIRE = new QPlainTextEdit(page);
    edtNC_COMMENTAIRE->setObjectName(QStringLiteral("edtNC_COMMENTAIRE"));
    edtNC_COMMENTAIRE->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the comment box instead of typing a tab character into it, which keeps the
    // keyboard path through the page working.
    edtNC_COMMENTAIRE->setTabChangesFocus(true);
    bindPlainTextEdit(edtNC_COMMENTAIRE, nc, QStringLiteral("NC_COMMENTAIRE"));

    // The stretch after the box takes the spare width of the column, so the fixed-width number and
    // date boxes stay at the left, next to their labels.
    auto *numero = new QHBoxLayout;
    numero->addWidget(edtNC_NUMERO);
    numero->addStretch(1);
    auto *date = new QHBoxLayout;
    date->addWidget(edtNC_DATE);
    date->addStretch(1);
    grid->addWidget(bleu(QStringLiteral("Numéro :"), edtNC_NUMERO, page), 0, 0);
    grid->addLayout(numero, 0, 1);
    grid->addWidget(bleu(QStringLiteral("Da&te :"), edtNC_DATE, page), 0, 2);
    grid->addLayout(date, 0, 3);
    grid->addWidget(bleu(QStringLiteral("Saisie &par :"), cbbNC_SAISI_PAR, page), 1, 0);
    grid->addWidget(cbbNC_SAISI_PAR, 1, 1);
    grid->addWidget(bleu(QStringLiteral("Personne &déclarante :"), edtNC_PERSONNE, page), 1, 2);
    grid->addWidget(edtNC_PERSONNE, 1, 3);
    grid->addWidget(bleu(QStringLiteral("&Service :"), cbbNC_SERVICE, page), 2, 0);
    grid->addWidget(cbbNC_SERVICE, 2, 1);
    grid->addWidget(bleu(QStringLiteral("N° d'&ordonnancier :"), edtNC_ORDONNANCIER, page), 2, 2);
    grid->addWidget(edtNC_ORDONNANCIER, 2, 3);
    grid->addWidget(bleu(QStringLiteral("&Molécule :"), cbbNC_MOLECULE, page), 3, 0);
    grid->addWidget(cbbNC_MOLECULE, 3, 1);
    grid->addWidget(bleu(QStringLiteral("Dos&e / Posologie :"), edtNC_POSOLOGIE, page), 3, 2);
    grid->addWidget(edtNC_POSOLOGIE, 3, 3);
    grid->addWidget(chkNC_ANTICIPATION, 4, 1);
    grid->addWidget(bleu(QStringLiteral("&Commentaires :"), edtNC_COMMENTAIRE, page), 5, 0, 1, 4);
    grid->addWidget(edtNC_COMMENTAIRE, 6, 0, 1, 4);
    // The comment box is the only row that stretches, so it receives all the height the page has
    // left.
    grid->setRowStretch(6, 1);

    // Tab order: as the page reads, line by line.
    setTabOrder(edtNC_DATE, cbbNC_SAISI_PAR);
    // Each call starts from the widget placed by the call before it. Keep the chain unbroken when
    // adding a box: insert it between its two neighbours.
    setTabOrder(cbbNC_SAISI_PAR, edtNC_PERSONNE);
    setTabOrder(edtNC_PERSONNE, cbbNC_SERVICE);
    setTabOrder(cbbNC_SERVICE, edtNC_ORDONNANCIER);
    setTabOrder(edtNC_ORDONNANCIER, cbbNC_MOLECULE);
    setTabOrder(cbbNC_MOLECULE, edtNC_POSOLOGIE);
    setTabOrder(edtNC_POSOLOGIE, chkNC_ANTICIPATION);
    setTabOrder(chkNC_ANTICIPATION, edtNC_COMMENTAIRE);
    return page;
}

QWidget *TfrmSaisieNc::creeEquipement(bool)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsEquipement"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    pgcEquipement = new QTabWidget(page);
    pgcEquipement->setObjectName(QStringLiteral("pgcEquipement"));
    layout->addWidget(pgcEquipement);

    // Findings of the isolator or of the hood: two columns of four.
    auto constats = [this](QWidget *tab, QGridLayout *grid, int row, const QString &prefix) {
        // Both tabs share these labels, and the prefix picks the columns: "NC_EQ_" with "PC" gives
        // NC_EQ_PC, "NC_HO_" gives NC_HO_PC. The endings are used as they stand, so they must
        // match the table's field names exactly.
        const QList<QPair<QString, QString>> left
            = {{QStringLiteral("Réfrigérateurs :"), prefix + QStringLiteral("REFIGERATEUR")},
               {QStringLiteral("PC :"), prefix + QStringLiteral("PC")},
               {QStringLiteral("Electricité :"), prefix + QStringLiteral("ELECTRICITE")},
               {QStringLiteral("Fuite :"), prefix + QStringLiteral("FUITE")}};
        const QList<QPair<QString, QString>> right
            = {{QStringLiteral("Congélateurs :"), prefix + QStringLiteral("CONGELATEUR")},
               {QStringLiteral("Imprimantes :"), prefix + QStringLiteral("IMPRIMANTE")},
               {QStringLiteral("Réseau Info :"), prefix + QStringLiteral("RESEAU")},
               {QStringLiteral("Incendie :"), prefix + QStringLiteral("INCENDIE")}};
        // Tab order: line by line, left to right, as the page reads.
        for (int i = 0; i < 4; ++i) {
            // Qt's default tab order is the order of creation, which is why the left and right
            // boxes of a line are created in turn and not one column after the other.
            QLineEdit *l = texte(tab, left.at(i).second, 50);
            grid->addWidget(bleu(left.at(i).first, l, tab), row + i, 0);
            grid->addWidget(l, row + i, 1);
            QLineEdit *r = texte(tab, right.at(i).second, 50);
            grid->addWidget(bleu(right.at(i).first, r, tab), row + i, 2);
            grid->addWidget(r, row + i, 3);
        }
        // Gives the first free row: 6 + 4 = 10 for the isolator, 4 + 4 = 8 for the hood. The
        // caller puts the stretch there to push the lines upwards.
        return row + 4;
    };
    auto choix = [this](QWidget *tab, QGridLayout *grid, int row, int column, const QString &label,
                        const QString &field, int categorie, bool narrow) {
        // One choice takes two grid rows, the box on `row` and its "Autre" text on the next, so
        // the following choice in the same columns must start two rows lower. The reference is
        // used only inside this call, before another box can be registered.
        Parametre &p = ajouteParametre(tab, field, categorie);
        if (narrow) {
            // A narrow box stays between 170 and 190 pixels and the stretch beside it fills the
            // column; otherwise the box takes the column's whole width.
            auto *box = new QHBoxLayout;
            p.combo->setMinimumWidth(170);
            p.combo->setMaximumWidth(190);
            box->addWidget(p.combo);
            box->addStretch(1);
            grid->addLayout(box, row, column + 1);
        } else {
            grid->addWidget(p.combo, row, column + 1);
        }
        grid->addWidget(bleu(label, p.combo, tab), row, column);
        grid->addWidget(p.label, row + 1, column);
        grid->addWidget(p.autre, row + 1, column + 1);
        // Aligned to the right so that the label sits against the text box it introduces.
        p.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };

    // Isolator.
    auto *iso = new QWidget;
    iso->setObjectName(QStringLiteral("tsIsolateur"));
    QGridLayout *g = grille(iso);
    QLineEdit *isolateur = texte(iso, QStringLiteral("NC_EQ_ISOLATEUR"), 40);
    g->addWidget(bleu(QStringLiteral("Isolateur :"), isolateur, iso), 0, 0);
    g->addWidget(isolateur, 0, 1, 1, 3);
    // The number after the field is the PA_CATEGORIE value that ChargeParametres later filters on.
    // The two pairs of choices take rows 1 to 4, which is why the separator is on row 5 and the
    // findings start on row 6.
    choix(iso, g, 1, 0, QStringLiteral("Acide péracétique :"), QStringLiteral("NC_EQ_ACIDE"), 1,
          false);
    choix(iso, g, 1, 2, QStringLiteral("Automate :"), QStringLiteral("NC_EQ_AUTOMATE"), 2, false);
    choix(iso, g, 3, 0, QStringLiteral("Maintenance :"), QStringLiteral("NC_EQ_MAINTENANCE"), 6,
          true);
    choix(iso, g, 3, 2, QStringLiteral("Stérilité :"), QStringLiteral("NC_EQ_STERILITE"), 5, false);
    g->addWidget(ligne(iso), 5, 0, 1, 4);
    int end = constats(iso, g, 6, QStringLiteral("NC_EQ_"));
    g->setRowStretch(end, 1);
    pgcEquipement->addTab(iso, QStringLiteral("Isolateur"));

    // Hood.
    auto *hotte = new QWidget;
    hotte->setObjectName(QStringLiteral("tsHotte"));
    g = grille(hotte);
    QLineEdit *edtHotte = texte(hotte, QStringLiteral("NC_HO_HOTTE"), 40);
    g->addWidget(bleu(QStringLiteral("Hotte :"), edtHotte, hotte), 0, 0);
    g->addWidget(edtHotte, 0, 1, 1, 3);
    // With a single pair of choices, rows 1 and 2 are taken, the separator goes on row 3 and the
    // findings start on row 4.
    choix(hotte, g, 1, 0, QStringLiteral("Flux d'air :"), QStringLiteral("NC_HO_FLUX"), 8, false);
    choix(hotte, g, 1, 2, QStringLiteral("Maintenance :"), QStringLiteral("NC_HO_MAINTENANCE"), 6,
          true);
    g->addWidget(ligne(hotte), 3, 0, 1, 4);
    end = constats(hotte, g, 4, QStringLiteral("NC_HO_"));
    g->setRowStretch(end, 1);
    pgcEquipement->addTab(hotte, QStringLiteral("Hotte"));
    return page;
}

QWidget *TfrmSaisieNc::creeEnvironnement()
{
    DataTable *nc = m_dm->tblNonConformite;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsEnvironnement"));
    QGridLayout *g = grille(page);
    // Differs from the equipment version: one choice per line, with the box and its text spread
    // over the three columns to the right of the label. It also takes two rows, so the calls below
    // use 0, 5 and 7.
    auto choix = [&](int row, const QString &label, const QString &field, int categorie) {
        Parametre &p = ajouteParametre(page, field, categorie);
        g->addWidget(bleu(label, p.combo, page), row, 0);
        g->addWidget(p.combo, row, 1, 1, 3);
        g->addWidget(p.label, row + 1, 0);
        g->addWidget(p.autre, row + 1, 1, 1, 3);
        p.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    choix(0, QStringLiteral("ZAC :"), QStringLiteral("NC_EN_ZAC"), 7);

    auto *date = new DateBox(page);
    edtNC_EN_DATE = date;
    date->setObjectName(QStringLiteral("edtNC_EN_DATE"));
    // No confirmation is set on this date, unlike NC_DATE, so a future or empty one raises no
    // question from this window.
    date->bind(nc, QStringLiteral("NC_EN_DATE"));
    date->setFixedWidth(130);
    auto *lecture = new NumberEdit(page);
    lecture->setObjectName(QStringLiteral("edtNC_EN_LECTURE"));
    lecture->setFormat(NumberEdit::Integer);
    // An empty reading stays empty and is not turned into 0, which could pass for a typed value.
    lecture->setEmptyToZero(false);
    // The limits of a signed 32-bit whole number.
    lecture->setRange(-2147483648.0, 2147483647.0);
    lecture->bind(nc, QStringLiteral("NC_EN_LECTURE"));
    lecture->setFixedWidth(70);
    auto *dateBox = new QHBoxLayout;
    dateBox->addWidget(date);
    dateBox->addStretch(1);
    auto *lectureBox = new QHBoxLayout;
    lectureBox->addWidget(lecture);
    lectureBox->addStretch(1);
    g->addWidget(bleu(QStringLiteral("Date du prélèvement :"), date, page), 2, 0);
    g->addLayout(dateBox, 2, 1);
    g->addWidget(bleu(QStringLiteral("Lecture à J :"), lecture, page), 2, 2);
    g->addLayout(lectureBox, 2, 3);
    QLineEdit *localisation = texte(page, QStringLiteral("NC_EN_LOCALISATION"), 50);
    g->addWidget(bleu(QStringLiteral("Localisation :"), localisation, page), 3, 0);
    g->addWidget(localisation, 3, 1, 1, 3);
    g->addWidget(ligne(page), 4, 0, 1, 4);
    choix(5, QStringLiteral("Maintenance :"), QStringLiteral("NC_EN_MAINTENANCE"), 6);
    choix(7, QStringLiteral("Elimination :"), QStringLiteral("NC_EN_ELIMINATION"), 4);
    // The last choice uses rows 7 and 8, so row 9 is the first free one and takes the spare
    // height.
    g->setRowStretch(9, 1);
    return page;
}

QWidget *TfrmSaisieNc::creeEtapes()
{
    DataTable *etapes = m_dm->tblEtapeNc;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsEtapes"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    dbgEtapes = new DataGrid(page);
    dbgEtapes->setObjectName(QStringLiteral("dbgEtapes"));
    dbgEtapes->setTable(etapes);
    const QStringList fields
        = {QStringLiteral("EN_ETAPE_LK"), QStringLiteral("EN_POINT_LK"),
           QStringLiteral("EN_DESCRIPTION_LK"), QStringLiteral("EN_DECISION_LK")};
    dbgEtapes->setColumns(fields,
                          {QStringLiteral("Etape"), QStringLiteral("Point"),
                           QStringLiteral("Description"), QStringLiteral("Décision")});
    // Widths are paired with `fields` by position: the first column, EN_ETAPE_LK, gets 94 and the
    // last 151. Both lists must keep the same length, since the loop below reads widths.at(i) for
    // every field.
    const QList<int> widths = {94, 159, 214, 151};
    QHash<int, int> design;
    QList<int> ordre;
    for (int i = 0; i < fields.size(); ++i) {
        // The grid adjuster works with the table's column numbers, not with positions in `fields`,
        // so each name is translated first. `ordre` keeps the display order, which the hash of
        // widths cannot do.
        ordre.append(etapes->columnOfField(fields.at(i)));
        design.insert(ordre.last(), widths.at(i));
    }
    new ColonnesAjustees(dbgEtapes, design, {}, ordre);
    dbgEtapes->setItemDelegateForColumn(etapes->columnOfField(QStringLiteral("EN_DESCRIPTION_LK")),
                                        new DelegueDescription(etapes, dbgEtapes));
    // A double click does what Modifier does. It calls the slot directly, whether or not the
    // button is enabled, so the slot checks for a current row itself.
    connect(dbgEtapes, &DataGrid::rowDoubleClicked, this, &TfrmSaisieNc::btnModifierClick);
    layout->addWidget(dbgEtapes, 1);

    dbnvEtapes = new DataNavigator(page);
    dbnvEtapes->setObjectName(QStringLiteral("dbnvEtapes"));
    dbnvEtapes->setTable(etapes);
    btnAjouter = new QPushButton(QStringLiteral("Ajouter"), page);
    btnAjouter->setObjectName(QStringLiteral("btnAjouter"));
    btnAjouter->setStatusTip(QStringLiteral("Ajoute une nouvelle étape"));
    btnModifier = new QPushButton(QStringLiteral("Modifier"), page);
    btnModifier->setObjectName(QStringLiteral("btnModifier"));
    btnModifier->setStatusTip(QStringLiteral("Affiche la fenêtre de saisie de l'étape"));
    btnSupprimer = new QPushButton(QStringLiteral("Supprimer"), page);
    btnSupprimer->setObjectName(QStringLiteral("btnSupprimer"));
    btnSupprimer->setStatusTip(QStringLiteral("Supprime l'étape sélectionnée"));
    auto *bar = new QHBoxLayout;
    bar->addWidget(dbnvEtapes);
    bar->addStretch(1);
    for (QPushButton *b : {btnAjouter, btnModifier, btnSupprimer}) {
        // Without this, Enter pressed while one of these buttons has the focus would press it;
        // with it, Enter goes to Fermer, the window's default button.
        b->setAutoDefault(false);
        b->setMinimumWidth(95);
        bar->addWidget(b);
    }
    layout->addLayout(bar);
    connect(btnAjouter, &QPushButton::clicked, this, &TfrmSaisieNc::btnAjouterClick);
    connect(btnModifier, &QPushButton::clicked, this, &TfrmSaisieNc::btnModifierClick);
    connect(btnSupprimer, &QPushButton::clicked, this, &TfrmSaisieNc::btnSupprimerClick);
    // These signals cover reloading, deleting and posting, so the buttons follow the step table
    // even when the change comes from the navigator or the step window.
    connect(etapes, &DataTable::reloaded, this, &TfrmSaisieNc::ActiveBoutonsEtapes);
    connect(etapes, &DataTable::afterDelete, this, &TfrmSaisieNc::ActiveBoutonsEtapes);
    connect(etapes, &DataTable::afterPost, this, &TfrmSaisieNc::ActiveBoutonsEtapes);
    // The steps may be loaded already, in which case no signal is due; this first call sets the
    // buttons from the present state.
    ActiveBoutonsEtapes();
    return page;
}

// ---- handlers -----------------------------------------------------------------

void TfrmSaisieNc::ChargeParametres(CodedComboBox *combo, int categorie)
{
    // The category is passed as a bound value. Boxes with the same category get the same list,
    // each through its own query.
    combo->setList(CodedList::fromQuery(
        m_dm->dbQualite(),
        QStringLiteral("Select PA_COMPTEUR, PA_NOM From Parametres Where PA_CATEGORIE=?"),
        {categorie}));
}

void TfrmSaisieNc::AfficheAutre(CodedComboBox *combo)
{
    combo->applyAutreRule();
}

void TfrmSaisieNc::ActiveBoutonsEtapes()
{
    // Modifier and Supprimer need a stored step: with no rows they are off, and with three rows
    // while a fourth is being inserted they are off too.
    const bool steps
        = m_dm->tblEtapeNc->recordCount() > 0 && m_dm->tblEtapeNc->state() != DataTable::Insert;
    btnModifier->setEnabled(steps);
    btnSupprimer->setEnabled(steps);
}

void TfrmSaisieNc::OuvreSaisieEtape()
{
    if (!frmSaisieEtape)
        frmSaisieEtape = new TfrmSaisieEtape(m_dm, this);
    // exec() returns when the step window closes. The window is then deleted, so nothing typed in
    // it is carried over to the next entry.
    frmSaisieEtape->exec();
    delete frmSaisieEtape;
    // Called after a cancelled entry as well, when the table may have sent no signal.
    ActiveBoutonsEtapes();
}

void TfrmSaisieNc::btnAjouterClick()
{
    // A step is only ever added to a stored non-conformity.
    if (!ValideSaisie(m_dm->tblNonConformite) || m_dm->tblNonConformite->currentKey() <= 0)
        return;
    // Reached only once the non-conformity is posted and has a key above 0, because the new step
    // takes its EN_NC from it. The mode must be set before the window opens: FormShow reads it
    // when the window is shown.
    ModeSaisieEtape() = QStringLiteral("A");
    OuvreSaisieEtape();
}

void TfrmSaisieNc::btnModifierClick()
{
    // Without a current step FormShow would fall back to entering a new one, so nothing is opened
    // here.
    if (m_dm->tblEtapeNc->currentRow() < 0)
        return;
    ModeSaisieEtape() = QStringLiteral("M");
    OuvreSaisieEtape();
}

void TfrmSaisieNc::btnSupprimerClick()
{
    if (m_dm->tblEtapeNc->currentRow() < 0)
        return;
    // The deletion is asked about first, and a refusal leaves the step and the buttons as they
    // are.
    if (!prompts().question(this,
                            QStringLiteral("Voulez-vous réellement effacer l'enregistrement ?")))
        return;
    m_dm->tblEtapeNc->remove();
    ActiveBoutonsEtapes();
}

void TfrmSaisieNc::btnFermerClick()
{
    // Saving is not done here: closing a QDialog goes through reject() to done(), which checks the
    // boxes and posts the row. The dialog's result is therefore Rejected even when the changes are
    // saved, so a caller cannot tell from it what happened.
    close();
}

// findChildren goes through all levels, so boxes on tabs that are not in front are checked too.
// Dates come first, then numbers, and the first refusal ends the check. Callers must give up
// closing when this returns false.
bool TfrmSaisieNc::valideCases()
{
    // What the date and number boxes hold is written; a refused entry
    // keeps the window open, on that box.
    for (DateBox *d : findChildren<DateBox *>()) {
        if (!d->validate()) {
            d->setFocus();
            return false;
        }
    }
    for (NumberEdit *n : findChildren<NumberEdit *>()) {
        // Read-only numbers are skipped: the user could not correct a refused value in them.
        if (!n->isReadOnly() && !n->validate()) {
            n->setFocus();
            return false;
        }
    }
    return true;
}

void TfrmSaisieNc::keyPressEvent(QKeyEvent *event)
{
    // Escape is caught before the base class, because QDialog would answer it with reject(), and
    // so with done(), which saves without asking. Combined with a modifier, the key keeps its
    // usual handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        echapClick();
        return;
    }
    FenetreAvecAide::keyPressEvent(event);
}

// Leaves by Escape: asks whether to keep the changes when there are some, and otherwise closes in
// the usual way. Once closing has begun, further calls do nothing.
void TfrmSaisieNc::echapClick()
{
    if (m_closing)
        return;
    // Typed into the row, or into a box not left yet.
    DataTable *nc = m_dm->tblNonConformite;
    // Taken before valideCases, which writes the boxes into the row and can change these flags;
    // read afterwards, they might no longer tell what the user typed.
    bool change = nc->isEditing() && nc->isModified();
    for (QLineEdit *box : findChildren<QLineEdit *>())
        change = change || (box->isModified() && !box->isReadOnly());
    // A refused entry stops Escape as well, so even someone about to drop the changes has to
    // correct the box first.
    if (!valideCases())
        return;
    if (change
        && !prompts().question(this,
                               QStringLiteral("Voulez-vous conserver les modifications de "
                                              "cette non-conformité ?"))) {
        // The stored values come back; nothing is written.
        m_closing = true;
        // cancel() is called only on a row being edited; a change that is still only in a box has
        // put nothing in the row to undo.
        if (nc->isEditing())
            nc->cancel();
        emit fermee();
        // Calls the base class directly to go round this class's done(), which would post the row.
        // The signal is therefore sent just above, as done() would have sent it.
        FenetreAvecAide::done(QDialog::Rejected);
        return;
    }
    // Reached when nothing was changed or the user chose to keep the changes: done() then saves
    // and closes.
    done(QDialog::Rejected);
}

// The common way out. On the first successful pass it checks the boxes, posts the row and sends
// fermee; when m_closing is already set, it goes straight to the base class, so nothing is saved
// or signalled twice.
void TfrmSaisieNc::done(int result)
{
    if (!m_closing) {
        if (!valideCases())
            return;
        // Set only after the check has passed. A refused entry returns earlier with the flag still
        // false, so the window stays open and can be closed again later.
        m_closing = true;
        // A box being left writes what it holds.
        if (QWidget *w = focusWidget())
            w->clearFocus();
        // Comes after the focus is cleared, so that the text of the last box is in the row when it
        // is posted.
        ValideSaisie(m_dm->tblNonConformite);
        // Sent after the row has been dealt with and before the dialog is hidden, so listeners run
        // while the window still exists.
        emit fermee();
    }
    FenetreAvecAide::done(result);
}

} // namespace olmu
