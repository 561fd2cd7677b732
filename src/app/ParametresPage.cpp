/*
 * Builds a page that swaps two widgets in one layout: a gate panel, shown first, and a tab control
 * that starts hidden. A click on the gate's button asks for the administrator code, makes sure the
 * two reference windows exist and shows the tabs; a show event that comes from the program swaps
 * them back. What is typed in the two reference tabs goes through ValideSaisie() at three moments:
 * focus leaving a tab, another tab being chosen, and the page locking. The tables belong to the
 * data module, which has to stay alive as long as this page uses it.
 */
#include "app/ParametresPage.h"

#include "app/ApplicationPage.h"
#include "common/AdminGateUi.h"
#include "common/FocusLeave.h"
#include "common/HostTab.h"
#include "reference/ParametreNc_frm.h"
#include "reference/ParametreProduction_frm.h"
#include "storage/Datas_dmd.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace olmu {

ParametresPage::ParametresPage(TdmdDatas *dm, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("pnlParametres"));
    auto *layout = new QVBoxLayout(this);

    // The gate.
    pnlVerrou = new QWidget(this);
    pnlVerrou->setObjectName(QStringLiteral("pnlVerrou"));
    auto *gate = new QVBoxLayout(pnlVerrou);
    auto *label = new QLabel(
        QStringLiteral("Les paramètres ne sont accessibles qu'aux administrateurs"), pnlVerrou);
    label->setObjectName(QStringLiteral("labVerrou"));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    btnAfficherParametres = new QPushButton(QStringLiteral("Afficher les paramètres"), pnlVerrou);
    btnAfficherParametres->setObjectName(QStringLiteral("btnAfficherParametres"));
    btnAfficherParametres->setStatusTip(
        QStringLiteral("Demande le mot de passe administrateur et affiche les paramètres"));
    btnAfficherParametres->setMinimumWidth(200);
    gate->addStretch(1);
    gate->addWidget(label);
    gate->addSpacing(16);
    gate->addWidget(btnAfficherParametres, 0, Qt::AlignHCenter);
    gate->addStretch(2);
    layout->addWidget(pnlVerrou);
    connect(btnAfficherParametres, &QPushButton::clicked, this,
            &ParametresPage::btnAfficherParametresClick);

    // The administrator's pages.
    m_pgcParametres = new QTabWidget(this);
    m_pgcParametres->setObjectName(QStringLiteral("pgcParametres"));

    m_application = new ApplicationPage(m_pgcParametres);
    m_application->setDossierDonnees(m_dm->dataDir());
    tsApplication = m_application;
    m_adminCode = new AdminCodeBox;
    m_application->addSection(m_adminCode);
    m_pgcParametres->addTab(tsApplication, QStringLiteral("Application"));

    tsParametreProduction = makeHostPage("tsParametreProduction", m_pgcParametres);
    m_pgcParametres->addTab(tsParametreProduction, QStringLiteral("Production"));

    tsParametreNc = makeHostPage("tsParametreNc", m_pgcParametres);
    m_pgcParametres->addTab(tsParametreNc, QStringLiteral("Non-conformités"));

    layout->addWidget(m_pgcParametres);
    // Hidden explicitly, so isHidden() is true at the first show of the page and
    // tsParametresShow() returns at once, with nothing to post.
    m_pgcParametres->hide();

    // Leaving a sub-tab posts what is being typed in it.
    onFocusLeaving(tsParametreProduction, [this] { tsParametreProductionExit(); });
    onFocusLeaving(tsParametreNc, [this] { tsParametreNcExit(); });
    // The signal gives only the new index, so m_previousTab remembers the tab being left. Going
    // from "Production" (1) to "Non-conformités" (2) looks up widget 1, posts its tables, then
    // stores 2. Connected after the tabs are added, when the current index is already 0, the
    // starting value of m_previousTab.
    connect(m_pgcParametres, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget *left = m_pgcParametres->widget(m_previousTab);
        if (left == tsParametreProduction)
            tsParametreProductionExit();
        else if (left == tsParametreNc)
            tsParametreNcExit();
        m_previousTab = index;
    });
}

TfrmParametreProduction *ParametresPage::frmParametreProduction() const
{
    return m_frmProduction;
}

TfrmParametreNc *ParametresPage::frmParametreNc() const
{
    return m_frmNc;
}

void ParametresPage::btnAfficherParametresClick()
{
    // A refused code returns before anything is created or shown: the page stays locked.
    if (!DemandeCodeAdministrateur(this))
        return;
    // Built at the first success and reused at later ones; the QPointer turns null if the window
    // is destroyed, and it is then built again.
    if (!m_frmProduction)
        m_frmProduction = new TfrmParametreProduction(m_dm, tsParametreProduction);
    m_frmProduction->show();
    if (!m_frmNc)
        m_frmNc = new TfrmParametreNc(m_dm, tsParametreNc);
    m_frmNc->show();
    pnlVerrou->hide();
    m_pgcParametres->show();
}

void ParametresPage::tsParametresShow()
{
    // isHidden() reads the control's own state, whether or not its parents are on screen, so an
    // unlocked page is recognised even while it is only about to appear.
    if (m_pgcParametres->isHidden())
        return;
    // Both groups are posted, whichever tab is current, before the control disappears.
    tsParametreProductionExit();
    tsParametreNcExit();
    m_pgcParametres->hide();
    pnlVerrou->show();
}

void ParametresPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window coming back from the task bar is not the tab being shown.
    if (!event->spontaneous())
        tsParametresShow();
}

void ParametresPage::tsParametreProductionExit()
{
    // One departure can come here twice, by the focus and by the tab change.
    for (DataTable *t : {m_dm->tblSalaire, m_dm->tblEnvironnement, m_dm->tblTypePrevention})
        ValideSaisie(t);
}

void ParametresPage::tsParametreNcExit()
{
    for (DataTable *t :
         {m_dm->tblCategorie, m_dm->tblParametre, m_dm->tblEtape, m_dm->tblPoint,
          m_dm->tblDescription, m_dm->tblDecision, m_dm->tblService, m_dm->tblMolecule})
        ValideSaisie(t);
}

} // namespace olmu
