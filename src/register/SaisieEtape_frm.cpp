/*
 * Builds the window for one step and moves its values between the boxes and the current row of the
 * step table. The lists form a chain: the chosen stage filters the points, the chosen point
 * filters the descriptions, and a description can propose a decision. The constructor only lays
 * out empty boxes; FormShow loads lists and values at the first show, because the mode and the
 * current row count at that moment. The change handlers empty whatever depends on a box that was
 * edited. Valider checks the scores, gathers the boxes into a SaisieEtape and hands it to
 * EcritEtape, and the window closes only when that succeeds.
 */
#include "register/SaisieEtape_frm.h"

#include "common/CodedComboBox.h"
#include "common/Prompts.h"
#include "register/Registre.h"
#include "storage/Datas_dmd.h"
#include "storage/GCode.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QVBoxLayout>

namespace olmu {

namespace {

// A gravity score: a whole number that fits the 16-bit column.
NumberEdit *boiteGravite(QWidget *parent, const QString &name)
{
    auto *edit = new NumberEdit(parent);
    edit->setObjectName(name);
    edit->setFormat(NumberEdit::Integer);
    edit->setRange(-32768, 32767);
    // With the conversion to 0 off, btnValiderClick can tell an empty box (null value, handed over
    // as an empty text) from a typed 0.
    edit->setEmptyToZero(false);
    edit->setFixedWidth(70);
    return edit;
}

// A hidden widget normally gives up its place in the layout. Here it keeps it, so the rows below
// do not jump when the "Précisez (autre) :" line appears or goes.
void gardePlace(QWidget *w)
{
    QSizePolicy sp = w->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    w->setSizePolicy(sp);
}

} // namespace

TfrmSaisieEtape::TfrmSaisieEtape(TdmdDatas *dm, QWidget *parent)
    : FenetreAvecAide(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("frmSaisieEtape"));
    setWindowTitle(QStringLiteral("Saisie étape"));
    // Qt::CustomizeWindowHint switches off the default title bar buttons, so that only those
    // listed here are requested.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    // The outer layout has no margins so that the status bar reaches the window's edges; the
    // margins around the boxes belong to the inner grid.
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *body = new QWidget(this);
    root->addWidget(body, 1);
    root->addWidget(m_statusBar);

    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(14, 12, 14, 8);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(7);
    grid->setColumnStretch(1, 1);

    cbbEN_ETAPE = new CodedComboBox(body);
    cbbEN_ETAPE->setObjectName(QStringLiteral("cbbEN_ETAPE"));
    cbbEN_POINT = new CodedComboBox(body);
    cbbEN_POINT->setObjectName(QStringLiteral("cbbEN_POINT"));
    cbbEN_DESCRIPTION = new CodedComboBox(body);
    cbbEN_DESCRIPTION->setObjectName(QStringLiteral("cbbEN_DESCRIPTION"));
    cbbEN_DECISION = new CodedComboBox(body);
    cbbEN_DECISION->setObjectName(QStringLiteral("cbbEN_DECISION"));
    labAutre = etiquette(QStringLiteral("Précisez (autre) :"), Teinte::Vert, body);
    labAutre->setObjectName(QStringLiteral("labAutre"));
    edtAutre = new QLineEdit(body);
    edtAutre->setObjectName(QStringLiteral("edtAutre"));
    edtAutre->setMaxLength(50);
    gardePlace(labAutre);
    gardePlace(edtAutre);
    // The description box is given the label and text box that go with it; FormShow calls
    // applyAutreRule once the stored key and text are in.
    cbbEN_DESCRIPTION->setCompanion(labAutre, edtAutre);

    int row = 0;
    // `row` is captured by reference, so each call takes the next grid row. The five calls fill
    // rows 0 to 4, then the spacer takes 5, the heading 6 and the scores 7. A new line inserted
    // here moves the rest down by itself.
    auto addRow = [&](QLabel *label, QWidget *field) {
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    addRow(etiquette(QStringLiteral("Etape :"), Teinte::Bleu, body), cbbEN_ETAPE);
    addRow(etiquette(QStringLiteral("Point :"), Teinte::Bleu, body), cbbEN_POINT);
    addRow(etiquette(QStringLiteral("Description :"), Teinte::Bleu, body), cbbEN_DESCRIPTION);
    addRow(labAutre, edtAutre);
    addRow(etiquette(QStringLiteral("Décision :"), Teinte::Bordeaux, body), cbbEN_DECISION);

    grid->addItem(new QSpacerItem(0, 6), row++, 0);
    grid->addWidget(new EnteteGradient(QStringLiteral("Gravité"), body), row++, 0, 1, 2);

    edtEN_GR_PATIENT = boiteGravite(body, QStringLiteral("edtEN_GR_PATIENT"));
    edtEN_GR_PERSONNEL = boiteGravite(body, QStringLiteral("edtEN_GR_PERSONNEL"));
    edtEN_GR_PROCESS = boiteGravite(body, QStringLiteral("edtEN_GR_PROCESS"));
    auto *scores = new QHBoxLayout;
    scores->setSpacing(8);
    auto addScore = [&](const QString &text, NumberEdit *edit) {
        auto *label = new QLabel(text, body);
        label->setBuddy(edit);
        scores->addWidget(label);
        scores->addWidget(edit);
        scores->addSpacing(24);
    };
    addScore(QStringLiteral("Patient :"), edtEN_GR_PATIENT);
    addScore(QStringLiteral("Personnel :"), edtEN_GR_PERSONNEL);
    addScore(QStringLiteral("Process :"), edtEN_GR_PROCESS);
    scores->addStretch(1);
    grid->addLayout(scores, row++, 0, 1, 2);

    // Row 8 stays empty and takes the spare height, which keeps the separator (row 9) and the
    // buttons (row 10) at the bottom.
    grid->setRowStretch(row++, 1);
    auto *line = new QFrame(body);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, row++, 0, 1, 2);

    btnAnnuler = new QPushButton(QStringLiteral("Annuler"), body);
    btnAnnuler->setObjectName(QStringLiteral("btnAnnuler"));
    btnAnnuler->setStatusTip(QStringLiteral("Annule la saisie"));
    // Push buttons in a QDialog are auto-default: without this, Enter pressed while Annuler has
    // the focus would cancel the entry instead of going to Valider.
    btnAnnuler->setAutoDefault(false);
    btnAnnuler->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    btnValider = new QPushButton(QStringLiteral("Valider"), body);
    btnValider->setObjectName(QStringLiteral("btnValider"));
    btnValider->setStatusTip(QStringLiteral("Valide les modifications et ferme la fenêtre"));
    btnValider->setDefault(true);
    btnValider->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    for (QPushButton *b : {btnAnnuler, btnValider})
        b->setMinimumWidth(100);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnAnnuler);
    buttons->addWidget(btnValider);
    grid->addLayout(buttons, row++, 0, 1, 2);

    // Two signals per box, two jobs: closedUp reads the dependent list again, keyEdited also
    // empties the choices that no longer fit. FormShow does not count on either and fills each
    // list itself.
    connect(cbbEN_ETAPE, &CodedComboBox::closedUp, this, &TfrmSaisieEtape::cbbEN_ETAPECloseUp);
    connect(cbbEN_ETAPE, &CodedComboBox::keyEdited, this, &TfrmSaisieEtape::cbbEN_ETAPEChange);
    connect(cbbEN_POINT, &CodedComboBox::closedUp, this, &TfrmSaisieEtape::cbbEN_POINTCloseUp);
    connect(cbbEN_POINT, &CodedComboBox::keyEdited, this, &TfrmSaisieEtape::cbbEN_POINTChange);
    connect(cbbEN_DESCRIPTION, &CodedComboBox::keyEdited, this,
            &TfrmSaisieEtape::cbbEN_DESCRIPTIONChange);
    connect(btnValider, &QPushButton::clicked, this, &TfrmSaisieEtape::btnValiderClick);
    connect(btnAnnuler, &QPushButton::clicked, this, &TfrmSaisieEtape::btnAnnulerClick);

    setFixedSize(645, 342);
}

// Qt can send a show event more than once for the same window. The flag makes the loading run on
// the first one only, otherwise a later one would overwrite what the user has typed.
void TfrmSaisieEtape::showEvent(QShowEvent *event)
{
    FenetreAvecAide::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The stage is the head of the chain, so this list has no filter and depends on no other box.
void TfrmSaisieEtape::RemplitEtapes()
{
    cbbEN_ETAPE->setList(CodedList::fromQuery(
        m_dm->dbQualite(), QStringLiteral("Select ET_COMPTEUR, ET_NOM, ET_MASQUER From Etape")));
}

// Without a stage no query is run and the point list becomes empty. With stage key 3, only points
// whose PO_ETAPE is 3 are listed. The point's own key is not cleared here: callers that change the
// stage do that first.
void TfrmSaisieEtape::RemplitPoints()
{
    CodedList list;
    if (cbbEN_ETAPE->hasValue())
        list = CodedList::fromQuery(
            m_dm->dbQualite(),
            QStringLiteral("Select PO_COMPTEUR, PO_NOM, PO_MASQUER From Point Where PO_ETAPE=?"),
            {cbbEN_ETAPE->key()});
    cbbEN_POINT->setList(list);
}

// Same rule one level down: the filter is the key held by the point box at the time of the call,
// so that key must be set before this runs.
void TfrmSaisieEtape::RemplitDescriptions()
{
    CodedList list;
    if (cbbEN_POINT->hasValue())
        list = CodedList::fromQuery(
            m_dm->dbQualite(),
            QStringLiteral(
                "Select DE_COMPTEUR, DE_NOM, DE_MASQUER From Description Where DE_POINT=?"),
            {cbbEN_POINT->key()});
    cbbEN_DESCRIPTION->setList(list);
}

// Closing the list without choosing anything else must not lose the point, so only the list is
// read again; the clearing is done in cbbEN_ETAPEChange.
void TfrmSaisieEtape::cbbEN_ETAPECloseUp()
{
    RemplitPoints();
}

void TfrmSaisieEtape::cbbEN_POINTCloseUp()
{
    RemplitDescriptions();
}

// A point belongs to one stage and a description to one point: choosing
// another stage empties the point and the description, choosing another
// point empties the description, so that a step never holds a point of
// another stage.
void TfrmSaisieEtape::cbbEN_ETAPEChange()
{
    cbbEN_POINT->clearKey();
    cbbEN_DESCRIPTION->clearKey();
    edtAutre->clear();
    RemplitPoints();
    // The point has just been cleared, so no description can apply and an empty list is set
    // without a query.
    cbbEN_DESCRIPTION->setList(CodedList());
}

void TfrmSaisieEtape::cbbEN_POINTChange()
{
    cbbEN_DESCRIPTION->clearKey();
    // The free text belonged to the former description; left in place, it could be stored with the
    // next "Autre" that is chosen.
    edtAutre->clear();
    RemplitDescriptions();
}

// A description chosen while no decision is: its standard decision is
// proposed.
void TfrmSaisieEtape::cbbEN_DESCRIPTIONChange()
{
    // A decision already in the box is never replaced, even one proposed for an earlier
    // description. An emptied description proposes nothing.
    if (cbbEN_DECISION->hasValue() || !cbbEN_DESCRIPTION->hasValue())
        return;
    QSqlQuery q(m_dm->dbQualite());
    q.prepare(QStringLiteral("Select DE_DECISION from Description where DE_COMPTEUR=:DE_COMPTEUR"));
    q.bindValue(QStringLiteral(":DE_COMPTEUR"), cbbEN_DESCRIPTION->key());
    if (!q.exec() || !q.next())
        return;
    const qint64 standard = cleCodee(q.value(0));
    // A standard decision missing from the loaded list is passed over, so the box does not receive
    // a key that has no name to show.
    if (cbbEN_DECISION->list().indexOf(standard) >= 0)
        cbbEN_DECISION->setKey(standard);
}

// Loads lists before keys and parents before children. RemplitPoints filters on the stage key just
// set and RemplitDescriptions on the point key just set; called earlier, they would give empty or
// wrong lists.
void TfrmSaisieEtape::FormShow()
{
    cbbEN_DECISION->setList(CodedList::fromQuery(
        m_dm->dbQualite(), QStringLiteral("Select DE_COMPTEUR, DE_NOM From Decision")));
    DataTable *etapes = m_dm->tblEtapeNc;
    // Mode "M" without a current step has nothing to show: it enters a new one.
    m_nouvelle = ModeSaisieEtape() == QLatin1String("A") || etapes->currentRow() < 0;
    if (m_nouvelle) {
        for (CodedComboBox *c : {cbbEN_ETAPE, cbbEN_POINT, cbbEN_DESCRIPTION, cbbEN_DECISION})
            c->clearKey();
        // A null value leaves the score boxes empty rather than at 0.
        for (NumberEdit *e : {edtEN_GR_PATIENT, edtEN_GR_PERSONNEL, edtEN_GR_PROCESS})
            e->setValue(QVariant());
        edtAutre->clear();
        RemplitEtapes();
        cbbEN_POINT->setList(CodedList());
        cbbEN_DESCRIPTION->setList(CodedList());
        cbbEN_ETAPE->setFocus();
        return;
    }
    RemplitEtapes();
    cbbEN_ETAPE->setKey(etapes->value(QStringLiteral("EN_ETAPE")));
    RemplitPoints();
    cbbEN_POINT->setKey(etapes->value(QStringLiteral("EN_POINT")));
    RemplitDescriptions();
    // A description stored as 0 shows nothing.
    cbbEN_DESCRIPTION->setKey(etapes->value(QStringLiteral("EN_DESCRIPTION")));
    // The stored text is shown only when the description is an "Autre" one; with any other
    // description the box stays empty, whatever the row holds.
    edtAutre->clear();
    if (estAutre(cbbEN_DESCRIPTION->displayText())
        && !etapes->text(QStringLiteral("EN_DESCRIPTION_AUTRE")).isEmpty())
        edtAutre->setText(etapes->text(QStringLiteral("EN_DESCRIPTION_AUTRE")));
    // Applied after the key and the text are set, so that the rule works on the final state of
    // both.
    cbbEN_DESCRIPTION->applyAutreRule();
    cbbEN_DECISION->setKey(etapes->value(QStringLiteral("EN_DECISION")));
    edtEN_GR_PATIENT->setValue(etapes->value(QStringLiteral("EN_GR_PATIENT")));
    edtEN_GR_PERSONNEL->setValue(etapes->value(QStringLiteral("EN_GR_PERSONNEL")));
    edtEN_GR_PROCESS->setValue(etapes->value(QStringLiteral("EN_GR_PROCESS")));
    btnValider->setFocus();
}

void TfrmSaisieEtape::btnValiderClick()
{
    // A refused score keeps the window open, with the focus on it.
    for (NumberEdit *e : {edtEN_GR_PATIENT, edtEN_GR_PERSONNEL, edtEN_GR_PROCESS}) {
        // All three scores are checked before anything is gathered or written, so a refusal leaves
        // the row untouched.
        if (!e->validate()) {
            e->setFocus();
            e->selectAll();
            return;
        }
    }
    SaisieEtape s;
    s.etape = cbbEN_ETAPE->key();
    s.point = cbbEN_POINT->key();
    s.description = cbbEN_DESCRIPTION->key();
    s.descriptionNom = cbbEN_DESCRIPTION->displayText();
    s.descriptionAutre = edtAutre->text();
    s.decision = cbbEN_DECISION->key();
    // An empty score becomes an empty text and 12 becomes "12", the form in which SaisieEtape
    // carries the scores.
    auto score = [](const NumberEdit *e) {
        const QVariant v = e->value();
        return v.isNull() ? QString() : QString::number(v.toLongLong());
    };
    s.patient = score(edtEN_GR_PATIENT);
    s.personnel = score(edtEN_GR_PERSONNEL);
    s.process = score(edtEN_GR_PROCESS);
    // On failure the window stays open with its values and m_nouvelle unchanged, so pressing
    // Valider again retries the same kind of write. The short message serves when the table gives
    // no error text.
    if (!EcritEtape(m_dm->tblEtapeNc, m_nouvelle, s)) {
        const QString error = m_dm->tblEtapeNc->lastError();
        prompts().information(
            this,
            error.isEmpty() ? QStringLiteral("L'étape n'a pas pu être enregistrée.")
                            : QStringLiteral("L'étape n'a pas pu être enregistrée :\n") + error);
        return;
    }
    accept();
}

// Nothing has to be undone: the handlers before Valider change only the boxes, not the row.
void TfrmSaisieEtape::btnAnnulerClick()
{
    reject();
}

} // namespace olmu
