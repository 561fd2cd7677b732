#include "costing/DescriptionPage.h"

#include "common/DataWidgets.h"
#include "common/FocusLeave.h"
#include "costing/CalculFields.h"
#include "costing/CalculStore.h"
#include "storage/Datas_dmd.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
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
    edtCA_DESCRIPTIF->setTabChangesFocus(true);
    bindPlainTextEdit(edtCA_DESCRIPTIF, m_calcul, QStringLiteral("CA_DESCRIPTIF"));
    v->addWidget(edtCA_DESCRIPTIF, 1);

    const double maxCompte = 1e9;
    edtCA_PREP_ETA
        = champNombre(m_calcul, QStringLiteral("CA_PREP_ETA"), NumberEdit::Integer, maxCompte);
    edtCA_PREP_EXT
        = champNombre(m_calcul, QStringLiteral("CA_PREP_EXT"), NumberEdit::Integer, maxCompte);
    edtCA_CTRL_ETA
        = champNombre(m_calcul, QStringLiteral("CA_CTRL_ETA"), NumberEdit::Integer, maxCompte);
    edtCA_CTRL_EXT
        = champNombre(m_calcul, QStringLiteral("CA_CTRL_EXT"), NumberEdit::Integer, maxCompte);
    auto groupe = [](const QString &titre, NumberEdit *eta, NumberEdit *ext) {
        auto *g = new QGroupBox(titre);
        auto *grid = new QGridLayout(g);
        eta->setFixedWidth(110);
        ext->setFixedWidth(110);
        grid->addWidget(new QLabel(QStringLiteral("Pour l'établissement :")), 0, 0);
        grid->addWidget(eta, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Dont externalisées :")), 1, 0);
        grid->addWidget(ext, 1, 1);
        grid->addWidget(noteLabel(QStringLiteral("(HAD, réseaux, sous-traitance, etc.)")), 1, 2);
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
    onFocusLeaving(edtCA_PASSE, [this] { passeExit(); });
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

void DescriptionPage::leave()
{
    passeExit();
    ValideSaisie(m_calcul);
}

void DescriptionPage::titreExit()
{
    ValideSaisie(m_calcul);
    emit titreValide();
}

void DescriptionPage::passeExit()
{
    if (!edtCA_PASSE->isModified())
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

void DescriptionPage::focusTitre()
{
    edtCA_TITRE->setFocus();
}

void DescriptionPage::metAJourMotDePasse()
{
    if (edtCA_PASSE->isModified())
        return;
    edtCA_PASSE->setText(QString());
    edtCA_PASSE->setPlaceholderText(m_calcul->text(QStringLiteral("CA_PASSE")).isEmpty()
                                        ? QStringLiteral("aucun mot de passe")
                                        : QStringLiteral("mot de passe enregistré"));
}

} // namespace olmu
