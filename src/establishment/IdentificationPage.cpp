/*
 * Shows the establishment row in widgets bound to its columns and stores what is typed through
 * ValideSaisie, when a kind is chosen, when focus leaves the page and when the page is hidden. A
 * change of kind, by choice or by reset, is followed by a message about staff lines on posts no
 * longer offered. The page does not register anything itself: it emits registrationRequested and
 * offers methods with which the object handling the request shows the status and the reply.
 */
#include "establishment/IdentificationPage.h"

#include "common/DataWidgets.h"
#include "common/FocusLeave.h"
#include "common/Prompts.h"
#include "costing/CalculStore.h"
#include "establishment/Etablissement.h"
#include "storage/Datas_dmd.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace olmu {

namespace {

// After the establishment's kind changed from `avant`, names the staff lines
// standing on posts the new kind does not offer.
void signaleLignesHorsPostes(QWidget *parent, TdmdDatas *dm, const QString &avant)
{
    // Asked of the database rather than the combo box, so a choice that was not stored does not
    // count as a change.
    const QString type = TypeEtablissement(dm->dbMain());
    if (type == avant)
        return;
    // An empty message means there is nothing to report, and no box opens.
    const QString message = messageLignesHorsPostes(type, LignesHorsPostes(dm->dbMain(), type));
    if (!message.isEmpty())
        prompts().information(parent, message);
}

} // namespace

IdentificationPage::IdentificationPage(TdmdDatas *dm, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("tsIdentification"));
    DataTable *et = dm->tblEtablissement;

    // The object name is "edt" followed by the column, as in "edtET_CP". focusField finds the box
    // by that name, so the two must change together.
    auto texte = [et](const QString &field) {
        auto *e = new QLineEdit;
        e->setObjectName(QStringLiteral("edt") + field);
        bindLineEdit(e, et, field);
        return e;
    };
    edtET_NOM = texte(QStringLiteral("ET_NOM"));
    edtET_ID = texte(QStringLiteral("ET_ID"));
    // The number comes from the registration or the reset, not from typing; without focus the box
    // is also skipped by the Tab key.
    edtET_ID->setReadOnly(true);
    edtET_ID->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtET_ID->setFocusPolicy(Qt::NoFocus);
    edtET_ID->setFixedWidth(110);
    edtET_CP = texte(QStringLiteral("ET_CP"));
    edtET_CP->setMaxLength(10);
    edtET_CP->setFixedWidth(90);
    edtET_VILLE = texte(QStringLiteral("ET_VILLE"));
    cbbET_TYPE = new QComboBox;
    cbbET_TYPE->setObjectName(QStringLiteral("cbbET_TYPE"));
    // ReinitialiseEtablissement writes "Public" as text, so that entry must keep the same spelling
    // in both places.
    cbbET_TYPE->addItems(
        {QStringLiteral("Public"), QStringLiteral("Privé"), QStringLiteral("ESPIC")});
    cbbET_TYPE->setMinimumWidth(140);
    bindComboBox(cbbET_TYPE, et, QStringLiteral("ET_TYPE"), true);
    // The kind chooses the salary column and the staff posts: store it at once,
    // and name the staff lines left on posts the new kind does not offer.
    connect(cbbET_TYPE, &QComboBox::activated, this, [this, et] {
        // Read before ValideSaisie stores the new kind; read afterwards, it would equal the new
        // one and no message would ever appear.
        const QString avant = TypeEtablissement(m_dm->dbMain());
        if (ValideSaisie(et))
            signaleLignesHorsPostes(this, m_dm, avant);
    });
    edtET_REFERENT = texte(QStringLiteral("ET_REFERENT"));
    edtET_MAIL = texte(QStringLiteral("ET_MAIL"));

    auto *grid = new QGridLayout;
    grid->setColumnStretch(2, 1);
    int row = 0;
    // Wide boxes span columns 1 and 2, while narrow ones stay in column 1 and leave the stretch to
    // column 2. `row` is shared by reference and advances with each call, so the calls must follow
    // the display order.
    auto ligne = [&](const QString &label, QWidget *w, bool large = true) {
        grid->addWidget(new QLabel(label), row, 0);
        if (large)
            grid->addWidget(w, row, 1, 1, 2);
        else
            grid->addWidget(w, row, 1);
        ++row;
    };
    auto *nom = new QHBoxLayout;
    nom->addWidget(edtET_NOM, 1);
    nom->addSpacing(12);
    nom->addWidget(edtET_ID);
    grid->addWidget(new QLabel(QStringLiteral("Nom de l'établissement :")), row, 0);
    grid->addLayout(nom, row, 1, 1, 2);
    // The name line holds two boxes in its own layout and does not go through `ligne`, so it
    // advances the row itself.
    ++row;
    ligne(QStringLiteral("Code postal :"), edtET_CP, false);
    ligne(QStringLiteral("Ville :"), edtET_VILLE);
    ligne(QStringLiteral("Type d'établissement :"), cbbET_TYPE, false);
    ligne(QStringLiteral("Pharmacien responsable de l'activité :"), edtET_REFERENT);
    ligne(QStringLiteral("Adresse e-mail :"), edtET_MAIL);

    memReponse = new QPlainTextEdit;
    memReponse->setObjectName(QStringLiteral("memReponse"));
    memReponse->setReadOnly(true);
    memReponse->setAccessibleName(QStringLiteral("Réponse du site internet"));

    btnEnregistrer = new QPushButton(QStringLiteral("S'enregistrer sur internet"));
    btnEnregistrer->setObjectName(QStringLiteral("btnEnregistrer"));
    btnEnregistrer->setStatusTip(QStringLiteral(
        "Enregistre l'établissement sur internet afin de pouvoir transférer les données"));
    // Stays disabled until EnregistrementUi connects to the page, as a click before that would
    // have no effect.
    btnEnregistrer->setEnabled(false);
    // Signal to signal: the click is passed on as it is, and the checks belong to the receiver.
    connect(btnEnregistrer, &QPushButton::clicked, this,
            &IdentificationPage::registrationRequested);
    btnReinitialiser = new QPushButton(QStringLiteral("Réinitialiser l'établisssement"));
    btnReinitialiser->setObjectName(QStringLiteral("btnReinitialiser"));
    btnReinitialiser->setStatusTip(
        QStringLiteral("Efface toutes les données concernant l'établissement"));
    // Revealed by setDeveloperMode(true).
    btnReinitialiser->hide();
    connect(btnReinitialiser, &QPushButton::clicked, this, [this] { btnReinitialiserClick(); });
    auto *boutons = new QHBoxLayout;
    boutons->addWidget(btnEnregistrer);
    boutons->addWidget(btnReinitialiser);
    boutons->addStretch(1);

    // Stands in the status line until a registration is tried.
    labStatut = new QLabel(QStringLiteral("-"));
    labStatut->setObjectName(QStringLiteral("labStatut"));

    auto *v = new QVBoxLayout(this);
    v->addWidget(new TitleBand(QStringLiteral(" Renseignements relatifs à la gestion de l'UCPC")));
    v->addLayout(grid);
    v->addWidget(memReponse, 1);
    v->addLayout(boutons);
    v->addWidget(labStatut);

    // Leaving the tab stores what was typed.
    onFocusLeaving(this, [et] { ValideSaisie(et); });
}

void IdentificationPage::hideEvent(QHideEvent *event)
{
    // Also stores the row when the page disappears without the focus having moved, and does so
    // before the base class handles the event.
    ValideSaisie(m_dm->tblEtablissement);
    QWidget::hideEvent(event);
}

void IdentificationPage::setDeveloperMode(bool on)
{
    // Once revealed, the button stays until the program ends.
    m_developpeur = m_developpeur || on;
    btnReinitialiser->setVisible(m_developpeur);
}

// EnregistrementUi turns this off while a request runs, so that a second one cannot be started
// from the button.
void IdentificationPage::setRegistrationEnabled(bool on)
{
    btnEnregistrer->setEnabled(on);
}

void IdentificationPage::clearReply()
{
    memReponse->clear();
}

void IdentificationPage::appendReply(const QString &text)
{
    // Each text is added as a new paragraph, so replies pile up unless clearReply is called first,
    // as is done at the start of each registration.
    memReponse->appendPlainText(text);
}

void IdentificationPage::setRegistrationStatus(const QString &text)
{
    labStatut->setText(text);
}

void IdentificationPage::focusField(const QString &field)
{
    // Only line edits are searched. The required fields all have one; for ET_TYPE, a combo box, or
    // an unknown column the focus stays where it is.
    if (auto *box = findChild<QLineEdit *>(QStringLiteral("edt") + field))
        box->setFocus();
}

void IdentificationPage::btnReinitialiserClick()
{
    if (!prompts().question(this, questionReinitialisationEtablissement()))
        return;
    // Taken before the reset, which sets the kind to "Public". A "Privé" establishment may thus
    // get the message about its staff lines, while one that was already "Public" gets none.
    const QString avant = TypeEtablissement(m_dm->dbMain());
    // When the row could not be stored, the table's own error is shown and the staff lines are not
    // examined.
    if (!ReinitialiseEtablissement(m_dm->tblEtablissement))
        prompts().information(this, m_dm->tblEtablissement->lastError());
    else
        signaleLignesHorsPostes(this, m_dm, avant); // the kind is "Public" again
}

} // namespace olmu
