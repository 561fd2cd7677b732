/*
 * Hosts the eight pages of a cost calculation in one tab widget and turns tab changes, focus
 * changes and selection changes into show and leave steps on those pages. A tab change first
 * leaves the old page, so its edits are settled, and then shows the new one. The staff pages get
 * their post tabs from the kind of establishment, refreshed by FormShow. "Résultats" and
 * "Sensibilité" finish the password edit before they compute, and the last results stay in
 * m_resultats for printing and graphs. The pages work on the shared tables of TdmdDatas, so the
 * current row of tblCalcul decides what is edited.
 */
#include "costing/CalculSimul_frm.h"

#include "common/DataWidgets.h"
#include "common/FocusLeave.h"
#include "common/HostTab.h"
#include "costing/CostingIcons.h"
#include "costing/DescriptionPage.h"
#include "costing/EnvironmentPage.h"
#include "costing/EquipmentPage.h"
#include "costing/ImpressionResultats.h"
#include "costing/ResultsPage.h"
#include "costing/SensibilitePage.h"
#include "costing/StaffPage.h"
#include "storage/Datas_dmd.h"

#include <QApplication>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace olmu {

TfrmCalculSimul::TfrmCalculSimul(TdmdDatas *dm, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_calcul(dm->tblCalcul)
{
    setObjectName(QStringLiteral("frmCalculSimul"));

    m_description = new DescriptionPage(dm);
    m_materiel = new EquipmentPage(dm);
    m_environnement = new EnvironmentPage(dm);
    m_personnel = new StaffPage(
        dm, Equipe::Preparation, dm->tblPersonnel, QStringLiteral("PE"),
        QStringLiteral("Renseignements relatifs au personnel de l'unité de préparation"));
    m_controle = new StaffPage(dm, Equipe::Controle, dm->tblControle, QStringLiteral("CO"),
                               QStringLiteral("Renseignements relatifs au personnel de contrôle"));
    m_prevention
        = new StaffPage(dm, Equipe::Prevention, dm->tblPrevention, QStringLiteral("PR"),
                        QStringLiteral("Renseignements relatifs au personnel de prévention"));
    m_resultatsPage = new ResultsPage;
    connect(m_resultatsPage, &ResultsPage::imprimerDemande, this, [this] {
        // Printing needs results whose counts are consistent, while the graphs below only need
        // results to exist.
        if (imprimable())
            imprimeResultats(this, m_dm, *m_resultats);
    });
    connect(m_resultatsPage, &ResultsPage::graphiquesDemande, this, [this] {
        if (m_resultats)
            afficheGraphiques(this, *m_resultats);
    });

    m_sensibilite = new SensibilitePage(dm);

    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    pgcMain->setIconSize(QSize(24, 24));
    // The child selector limits the height to this widget's own tab bar, so tab bars nested inside
    // the pages keep theirs.
    pgcMain->setStyleSheet(QStringLiteral("QTabWidget#pgcMain > QTabBar::tab { height: 32px; }"));
    // The order must match enum Page: the tab index is compared with those values in pageQuittee,
    // pageAffichee and currentPage. A page inserted in one place only would run the handlers of
    // its neighbour.
    const struct
    {
        QWidget *page;
        const char *icone;
        QString titre;
    } pages[] = {
        {m_description, "description", QStringLiteral("Description")},
        {m_materiel, "materiel", QStringLiteral("Matériel")},
        {m_environnement, "environnement", QStringLiteral("Environnement")},
        {m_personnel, "preparation", QStringLiteral("Préparation")},
        {m_controle, "controle", QStringLiteral("Contrôle")},
        {m_prevention, "prevention", QStringLiteral("Prévention")},
        {m_resultatsPage, "resultats", QStringLiteral("Résultats")},
        {m_sensibilite, "resultats", QStringLiteral("Sensibilité")},
    };
    for (const auto &p : pages)
        pgcMain->addTab(inScrollArea(p.page), iconeCout(QString::fromLatin1(p.icone)), p.titre);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgcMain);

    // Pages: one shown, one left.
    connect(pgcMain, &QTabWidget::currentChanged, this, [this](int index) {
        // Going from "Description" (0) to "Résultats" (6) runs pageQuittee(0), then
        // pageAffichee(6), so the computation comes after the edits of the old page. The signal is
        // connected after the tabs are added, so the selection of the first tab does not come
        // through here; m_pageCourante already starts at 0.
        const int previous = m_pageCourante;
        m_pageCourante = index;
        if (previous != index)
            pageQuittee(previous);
        pageAffichee(index);
    });
    // A page is also left when the keyboard focus goes elsewhere.
    for (int i = 0; i < pgcMain->count(); ++i)
        onFocusLeaving(pgcMain->widget(i), [this, i] { pageQuittee(i); });

    // The window's caption follows the calculation.
    auto caption = [this] { setWindowTitle(m_calcul->text(QStringLiteral("CA_TITRE"))); };
    connect(m_calcul, &DataTable::currentRowChanged, this, caption);
    connect(m_description, &DescriptionPage::titreValide, this, caption);
    caption();

    // An empty grid is the national one.
    if (m_calcul->currentRow() >= 0 && m_calcul->isNull(QStringLiteral("CA_GRILLE"))) {
        // Done only here, for the row that is current when the editor is built. The value is
        // posted at once, so the row is not left in edit by this.
        m_calcul->setValue(QStringLiteral("CA_GRILLE"), 0);
        m_calcul->post();
    }

    // The post tabs follow the establishment's kind.
    connect(dm->tblEtablissement, &DataTable::afterPost, this, [this] {
        // A hidden editor needs no refresh now, as showEvent calls FormShow when it appears again.
        if (isVisible())
            FormShow();
    });

    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { FormClose(); });

    // "Sensibilité" follows the calculation selected while it shows.
    connect(m_calcul, &DataTable::currentRowChanged, this, [this] {
        // A hidden editor skips this too and catches up in showEvent.
        if (isVisible() && currentPage() == PageSensibilite)
            m_sensibilite->actualise();
    });

    // The post tabs and the equipment filter are set up before the editor is first shown.
    FormShow();
    FiltreMateriel(m_materiel->typeMateriel());
    AfficheMateriel();
    pgcMain->setCurrentIndex(PageDescription);
}

TfrmCalculSimul::~TfrmCalculSimul() = default;

void TfrmCalculSimul::showEvent(QShowEvent *event)
{
    // The establishment or the current calculation may have changed while the editor was hidden,
    // so the post tabs are refilled, and "Sensibilité" is refreshed if it is the page in front.
    // "Résultats" is not recomputed here.
    QWidget::showEvent(event);
    FormShow();
    if (currentPage() == PageSensibilite)
        m_sensibilite->actualise();
}

void TfrmCalculSimul::FormShow()
{
    // The three staff pages share one list, read again from the database at each call. A kind of
    // establishment that PostesEtablissement does not recognise gives all the named posts.
    const QList<Poste> postes
        = PostesEtablissement(m_dm->dbMain(), TypeEtablissement(m_dm->dbMain()));
    for (StaffPage *p : {m_personnel, m_controle, m_prevention})
        p->setPostes(postes);
}

void TfrmCalculSimul::FormClose()
{
    // The password edit is finished first and the calculation row is handled last, so a change the
    // earlier steps make to that row is still covered.
    edtCA_PASSEExit();
    ValideSaisie(m_dm->tblMateriel);
    for (DataTable *t : {m_dm->tblPersonnel, m_dm->tblControle, m_dm->tblPrevention})
        ValideSaisie(t);
    ValideSaisie(m_calcul);
}

int TfrmCalculSimul::currentPage() const
{
    return pgcMain->currentIndex();
}

void TfrmCalculSimul::setCurrentPage(int page)
{
    pgcMain->setCurrentIndex(page);
}

void TfrmCalculSimul::pageQuittee(int index)
{
    // One page can be left twice in a row, by the focus and then by the tab change, so the leave
    // handlers must bear repeated calls. The two computed pages have no leave step and end in the
    // default branch, as does an index of -1.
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
    // "Description" and "Environnement" need nothing when shown, so they have no case here.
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
    case PageSensibilite:
        // The password edit is finished before the page reads the calculation, as Resultats does.
        edtCA_PASSEExit();
        m_sensibilite->actualise();
        break;
    default:
        break;
    }
}

// ---- "Description" -----------------------------------------------------------------

void TfrmCalculSimul::tsDescriptionExit()
{
    m_description->leave();
}

void TfrmCalculSimul::edtCA_PASSEExit()
{
    m_description->passeExit();
}

void TfrmCalculSimul::focusTitre()
{
    m_description->focusTitre();
}

// ---- "Matériel" ---------------------------------------------------------------------

void TfrmCalculSimul::tsMaterielShow()
{
    m_materiel->showPage();
}
void TfrmCalculSimul::tsMaterielExit()
{
    m_materiel->leave();
}
void TfrmCalculSimul::FiltreMateriel(QChar lettre)
{
    m_materiel->filtre(lettre);
}
void TfrmCalculSimul::AfficheMateriel()
{
    m_materiel->affiche();
}
QChar TfrmCalculSimul::typeMateriel() const
{
    return m_materiel->typeMateriel();
}

// ---- "Environnement" ------------------------------------------------------------------

void TfrmCalculSimul::tsEnvironnementExit()
{
    m_environnement->leave();
}

// ---- staff pages --------------------------------------------------------------------------

StaffPage *TfrmCalculSimul::staffPage(Equipe equipe) const
{
    // Prevention leaves the switch and is returned below, which gives the function a result on
    // every path.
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
    return staffPage(equipe)->posteCourant();
}

// Showing a staff page first brings the post tabs up to date.
void TfrmCalculSimul::staffShow(StaffPage *page)
{
    // FormShow must come before showPage, which would otherwise work on the tabs of the previous
    // establishment kind.
    FormShow();
    page->showPage();
}

void TfrmCalculSimul::tsPreparationShow()
{
    staffShow(m_personnel);
}
void TfrmCalculSimul::tsControleShow()
{
    staffShow(m_controle);
}
void TfrmCalculSimul::tsPreventionShow()
{
    staffShow(m_prevention);
}
void TfrmCalculSimul::tsPreparationExit()
{
    m_personnel->leave();
}
void TfrmCalculSimul::tsControleExit()
{
    m_controle->leave();
}
void TfrmCalculSimul::tsPreventionExit()
{
    m_prevention->leave();
}

// ---- "Résultats" ---------------------------------------------------------------------------

void TfrmCalculSimul::tsResultatShow()
{
    Resultats();
}

void TfrmCalculSimul::Resultats()
{
    edtCA_PASSEExit();
    // Override cursors are stacked, so each one set needs its restore; a return added between the
    // two would leave the wait cursor on.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    // The previous results are replaced as a whole, so imprimable() and the graphs follow this run
    // and not an older one.
    m_resultats = CalculeResultats(m_dm, &error);
    QGuiApplication::restoreOverrideCursor();
    m_resultatsPage->affiche(m_resultats);
}

} // namespace olmu
