/*
 * Builds the form for the title, description, yearly counts, lock and password of the current
 * calculation, and keeps it in step with the calculation table. The title, description and counts
 * are bound to their fields, whereas the lock list and the password box are handled by hand
 * because a change there needs a dialog first. Signals of the table refresh the warnings, the lock
 * list and the password placeholder. Edits go into the current record and are posted when the
 * title or the page is left.
 */
#include "costing/DescriptionPage.h"

#include "common/Contrast.h"
#include "common/DataWidgets.h"
#include "common/FocusLeave.h"
#include "costing/CalculFields.h"
#include "costing/CalculStore.h"
#include "costing/LockPassword.h"
#include "storage/Datas_dmd.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace olmu {

DescriptionPage::DescriptionPage(TdmdDatas *dm, QWidget *parent)
    : QWidget(parent)
    , m_calcul(dm->tblCalcul)
{
    setObjectName(QStringLiteral("tsDescription"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(new TitleBand(QStringLiteral("Description du calcul ou de la simulation")));

    edtCA_TITRE = new QLineEdit;
    edtCA_TITRE->setObjectName(QStringLiteral("edtCA_TITRE"));
    bindLineEdit(edtCA_TITRE, m_calcul, QStringLiteral("CA_TITRE"));
    onFocusLeaving(edtCA_TITRE, [this] { titreExit(); });
    auto *titre = new QHBoxLayout;
    titre->addWidget(new QLabel(QStringLiteral("Désignation :")));
    titre->addWidget(edtCA_TITRE, 1);
    v->addLayout(titre);

    v->addWidget(new QLabel(QStringLiteral("Description du calcul ou de la simulation :")));
    edtCA_DESCRIPTIF = new QPlainTextEdit;
    edtCA_DESCRIPTIF->setObjectName(QStringLiteral("edtCA_DESCRIPTIF"));
    edtCA_DESCRIPTIF->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next field instead of being typed into the description.
    edtCA_DESCRIPTIF->setTabChangesFocus(true);
    bindPlainTextEdit(edtCA_DESCRIPTIF, m_calcul, QStringLiteral("CA_DESCRIPTIF"));
    v->addWidget(edtCA_DESCRIPTIF, 1);

    // Equal to CompteMaximum in CostComputation.h, above which the computation counts a stored
    // value as 0 and reports it. The two limits have to change together.
    const double maxCompte = 1e9;
    edtCA_PREP_ETA
        = champNombre(m_calcul, QStringLiteral("CA_PREP_ETA"), NumberEdit::Integer, maxCompte);
    edtCA_PREP_EXT
        = champNombre(m_calcul, QStringLiteral("CA_PREP_EXT"), NumberEdit::Integer, maxCompte);
    edtCA_CTRL_ETA
        = champNombre(m_calcul, QStringLiteral("CA_CTRL_ETA"), NumberEdit::Integer, maxCompte);
    edtCA_CTRL_EXT
        = champNombre(m_calcul, QStringLiteral("CA_CTRL_EXT"), NumberEdit::Integer, maxCompte);
    // More outsourced than in all is kept (the user may be typing the
    // counts in any order) but said under the group, in sight, as long as
    // it holds.
    auto groupe = [this](const QString &titreGroupe, NumberEdit *eta, NumberEdit *ext,
                         const QString &alerte, const QString &nomAlerte) {
        auto *g = new QGroupBox(titreGroupe);
        auto *grid = new QGridLayout(g);
        eta->setFixedWidth(110);
        ext->setFixedWidth(110);
        grid->addWidget(new QLabel(QStringLiteral("Pour l'établissement :")), 0, 0);
        grid->addWidget(eta, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Dont externalisées :")), 1, 0);
        grid->addWidget(ext, 1, 1);
        grid->addWidget(noteLabel(QStringLiteral("(HAD, réseaux, sous-traitance, etc.)")), 1, 2);
        grid->setColumnStretch(3, 1);
        auto *lab = new QLabel(alerte);
        lab->setObjectName(nomAlerte);
        lab->setWordWrap(true);
        setReadableTextColor(lab, QColor(0xb3, 0x59, 0x00));
        QFont gras = lab->font();
        gras.setBold(true);
        lab->setFont(gras);
        lab->hide();
        grid->addWidget(lab, 2, 0, 1, 4);
        // Drops the "edt" prefix to get the field name: "edtCA_PREP_ETA" gives "CA_PREP_ETA". The
        // number fields must therefore keep object names made of three characters and the field
        // name, or the warning would watch the wrong field.
        const QString champEta = eta->objectName().mid(3);
        const QString champExt = ext->objectName().mid(3);
        auto verifie = [this, lab, champEta, champExt] {
            // Equal counts are accepted: 100 outsourced out of 100 shows nothing, 101 out of 100
            // shows the warning. An empty count reads as 0, so the warning also appears when only
            // the outsourced count has been filled in.
            const bool depasse = m_calcul->currentRow() >= 0
                && m_calcul->value(champExt).toDouble() > m_calcul->value(champEta).toDouble();
            lab->setVisible(depasse);
        };
        // With the label as context object, these connections end when it is destroyed, so the
        // check cannot run on a deleted label.
        connect(m_calcul, &DataTable::currentRowChanged, lab, verifie);
        connect(m_calcul, &DataTable::reloaded, lab, verifie);
        connect(m_calcul, &DataTable::stateChanged, lab, verifie);
        connect(m_calcul, &DataTable::afterPost, lab, verifie);
        connect(m_calcul, &DataTable::valueChanged, lab,
                [verifie, champEta, champExt](const QString &field) {
                    if (field == champEta || field == champExt)
                        verifie();
                });
        // Sets the first state for a calculation that is already current, since no signal has been
        // received yet.
        verifie();
        return g;
    };
    auto *groupes = new QHBoxLayout;
    groupes->addWidget(groupe(
        QStringLiteral(" Nombre de préparations annuelles "), edtCA_PREP_ETA, edtCA_PREP_EXT,
        QStringLiteral("Attention : plus de préparations externalisées que de préparations pour "
                       "l'établissement."),
        QStringLiteral("labAlertePrep")));
    groupes->addWidget(
        groupe(QStringLiteral(" Nombre de contrôles annuels "), edtCA_CTRL_ETA, edtCA_CTRL_EXT,
               QStringLiteral("Attention : plus de contrôles externalisés que de contrôles pour "
                              "l'établissement."),
               QStringLiteral("labAlerteCtrl")));
    v->addLayout(groupes);

    cbbCA_VEROUILLE = new QComboBox;
    cbbCA_VEROUILLE->setObjectName(QStringLiteral("cbbCA_VEROUILLE"));
    // The item data is the value written to CA_VEROUILLE. The positions in the list match it (0
    // and 1), and montreVerrou relies on that order.
    cbbCA_VEROUILLE->addItem(QStringLiteral("Aucun"), QVariant::fromValue(qint64(0)));
    cbbCA_VEROUILLE->addItem(QStringLiteral("Mot de passe"), QVariant::fromValue(qint64(1)));
    // The lock is set only with a password typed twice, and taken off only
    // with the password: the choice is written by verrouillageChoisi().
    auto montreVerrou = [this] {
        const qint64 mode = m_calcul->currentRow() >= 0
            ? m_calcul->integer(QStringLiteral("CA_VEROUILLE"))
            : 0;
        // A refresh must not pass for a choice of the user. The lock handler listens to activated,
        // which setCurrentIndex() does not emit, and the blocker keeps currentIndexChanged silent
        // as well.
        const QSignalBlocker block(cbbCA_VEROUILLE);
        // Any stored mode other than 0 is shown as "Mot de passe".
        cbbCA_VEROUILLE->setCurrentIndex(mode != 0 ? 1 : 0);
    };
    connect(m_calcul, &DataTable::currentRowChanged, cbbCA_VEROUILLE, montreVerrou);
    connect(m_calcul, &DataTable::reloaded, cbbCA_VEROUILLE, montreVerrou);
    connect(m_calcul, &DataTable::stateChanged, cbbCA_VEROUILLE, montreVerrou);
    connect(m_calcul, &DataTable::afterPost, cbbCA_VEROUILLE, montreVerrou);
    connect(m_calcul, &DataTable::valueChanged, cbbCA_VEROUILLE,
            [montreVerrou](const QString &field) {
                if (field == QLatin1String("CA_VEROUILLE"))
                    montreVerrou();
            });
    connect(cbbCA_VEROUILLE, &QComboBox::activated, this,
            [this, montreVerrou](int index) {
                verrouillageChoisi(index);
                // The choice may have been refused or cancelled, in which case nothing was
                // written; reading the field again puts the list back to the stored mode.
                montreVerrou();
            });
    montreVerrou();
    edtCA_PASSE = new QLineEdit;
    edtCA_PASSE->setObjectName(QStringLiteral("edtCA_PASSE"));
    edtCA_PASSE->setEchoMode(QLineEdit::Password);
    edtCA_PASSE->setFixedWidth(220);
    edtCA_PASSE->setStatusTip(QStringLiteral(
        "Saisissez un nouveau mot de passe ; le mot de passe enregistré n'est jamais affiché"));
    onFocusLeaving(edtCA_PASSE, [this] { passeExit(); });
    // Enter and leaving the field share one path. Enter empties the box and resets its modified
    // flag, so leaving it afterwards does nothing more.
    connect(edtCA_PASSE, &QLineEdit::returnPressed, this, [this] { passeExit(); });
    auto *verrou = new QHBoxLayout;
    verrou->addWidget(new QLabel(QStringLiteral("Vérouillage :")));
    verrou->addWidget(cbbCA_VEROUILLE);
    verrou->addSpacing(24);
    verrou->addWidget(new QLabel(QStringLiteral("Mot de passe :")));
    verrou->addWidget(edtCA_PASSE);
    verrou->addStretch(1);
    v->addLayout(verrou);
    metAJourMotDePasse();

    // The placeholder tells whether the current calculation has a password.
    connect(m_calcul, &DataTable::currentRowChanged, this, [this] { metAJourMotDePasse(); });
    connect(m_calcul, &DataTable::afterPost, this, [this] { metAJourMotDePasse(); });
}

// The password goes first: passeExit() only changes the current record, and the post that follows
// has to include that change.
void DescriptionPage::leave()
{
    passeExit();
    ValideSaisie(m_calcul);
}

// Runs each time the title loses the focus, changed or not. The post comes before the signal, so
// that receivers run after it.
void DescriptionPage::titreExit()
{
    ValideSaisie(m_calcul);
    emit titreValide();
}

void DescriptionPage::passeExit()
{
    // Only typing by the user sets this flag; text set by the program clears it. Passing through
    // the untouched box therefore leaves the stored password alone.
    if (!edtCA_PASSE->isModified())
        return;
    // The text is taken and the box emptied before the confirmation dialog opens. The dialog may
    // take the focus from the box and so call this method again, and that second call must find
    // nothing to do.
    const QString saisi = edtCA_PASSE->text();
    // setText (not clear) also resets the modified flag.
    edtCA_PASSE->setText(QString());
    // Without a current calculation the typed text is dropped.
    if (m_calcul->currentRow() < 0)
        return;
    // A typo would lock the calculation for good: the password is typed a
    // second time.
    if (!ConfirmeNouveauMotDePasse(this, saisi)) {
        metAJourMotDePasse();
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_calcul->setValue(QStringLiteral("CA_PASSE"), HashMotDePasse(saisi));
    QGuiApplication::restoreOverrideCursor();
    metAJourMotDePasse();
}

// Applies a choice from the lock list to the current record. Each refusal or cancelled dialog
// returns before CA_VEROUILLE is written, and the caller then redraws the list from the record.
void DescriptionPage::verrouillageChoisi(int index)
{
    if (m_calcul->currentRow() < 0)
        return;
    const qint64 avant = m_calcul->integer(QStringLiteral("CA_VEROUILLE"));
    const qint64 choix = cbbCA_VEROUILLE->itemData(index).toLongLong();
    // Only on or off is compared: with a stored mode of 2, choosing "Mot de passe" (1) changes
    // nothing and the 2 is kept.
    if ((avant != 0) == (choix != 0))
        return;
    const QString stocke = m_calcul->text(QStringLiteral("CA_PASSE"));
    if (choix == 0) {
        // Taking the lock off: only with the password.
        if (!DemandeMotDePasseCalcul(this, stocke,
                                     QStringLiteral("Saisissez le mot de passe de la simulation "
                                                    "pour retirer le verrouillage :")))
            return;
        // CA_PASSE is left in place, so locking again later reuses the same password without
        // asking for a new one.
        m_calcul->setValue(QStringLiteral("CA_VEROUILLE"), 0);
        return;
    }
    // Locking: a password typed twice, unless one is already stored.
    if (stocke.isEmpty()) {
        QString nouveau;
        if (!DemandeNouveauMotDePasse(this, &nouveau))
            return;
        // The hash is written before the lock, so that the record is not marked as locked while it
        // has no password.
        m_calcul->setValue(QStringLiteral("CA_PASSE"), HashMotDePasse(nouveau));
        metAJourMotDePasse();
    }
    m_calcul->setValue(QStringLiteral("CA_VEROUILLE"), choix);
}

void DescriptionPage::focusTitre()
{
    edtCA_TITRE->setFocus();
}

void DescriptionPage::metAJourMotDePasse()
{
    // A post or a change of row may arrive while a password is being typed; the unfinished text
    // must not be wiped.
    if (edtCA_PASSE->isModified())
        return;
    edtCA_PASSE->setText(QString());
    edtCA_PASSE->setPlaceholderText(m_calcul->text(QStringLiteral("CA_PASSE")).isEmpty()
                                        ? QStringLiteral("aucun mot de passe")
                                        : QStringLiteral("mot de passe enregistré"));
}

} // namespace olmu
