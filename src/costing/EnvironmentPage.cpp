/*
 * Lays out the surface of the preparation area and the eleven yearly operating costs on two tabs,
 * one for running costs and one for consumables. Each number field is bound to its field of the
 * current calculation, so the page keeps no values of its own, and leave() posts what was edited.
 * The caption under the surface is the exception: its text comes from the prices per m², which are
 * kept in another table, and it is rebuilt when that table changes.
 */
#include "costing/EnvironmentPage.h"

#include "common/Contrast.h"
#include "common/DataWidgets.h"
#include "costing/CalculFields.h"
#include "costing/CalculStore.h"
#include "storage/Datas_dmd.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace olmu {

EnvironmentPage::EnvironmentPage(TdmdDatas *dm, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_calcul(dm->tblCalcul)
{
    setObjectName(QStringLiteral("tsEnvironnement"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(new TitleBand(
        QStringLiteral("Renseignements relatifs à l'environnement de fonctionnement")));
    pgcEnvironnement = new QTabWidget;
    pgcEnvironnement->setObjectName(QStringLiteral("pgcEnvironnement"));
    v->addWidget(pgcEnvironnement, 1);

    // Upper limit for entry of the yearly amounts; the surface has its own limit of 1e9.
    const double maxCout = 1e12;
    // One line: label (and note), the number centred, the unit.
    auto ligne = [](QGridLayout *grid, int row, const QString &label, const QString &remarque,
                    NumberEdit *edit, const QString &unite, int retrait = 0) {
        // Label and note are stacked in a single cell, so an entry takes one grid row with or
        // without a note, and the row numbers passed below stay simple.
        auto *texte = new QVBoxLayout;
        texte->setSpacing(0);
        auto *libelle = new QLabel(label);
        libelle->setIndent(retrait);
        texte->addWidget(libelle);
        if (!remarque.isEmpty())
            texte->addWidget(noteLabel(remarque));
        grid->addLayout(texte, row, 0);
        edit->setAlignment(Qt::AlignCenter);
        edit->setFixedWidth(140);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(unite), row, 2);
    };

    auto *fonctionnement = new QWidget;
    auto *gf = new QGridLayout(fonctionnement);
    // Column 3 holds no widget of its own and takes the spare width, which keeps label, number and
    // unit together on the left. The minimum width of column 0 is the same on both tabs, so the
    // numbers start at a similar place.
    gf->setColumnStretch(3, 1);
    gf->setColumnMinimumWidth(0, 330);
    // The surface is multiplied by the sum of the prices per m² to give the energy cost: 50 m²
    // with prices of 100 and 20 makes 6000 a year.
    edtCA_FT_SURFACE
        = champNombre(m_calcul, QStringLiteral("CA_FT_SURFACE"), NumberEdit::Plain, 1e9);
    edtCA_FT_DECONTAMINATION = champNombre(m_calcul, QStringLiteral("CA_FT_DECONTAMINATION"),
                                           NumberEdit::Currency, maxCout);
    edtCA_FT_COMPTAGE
        = champNombre(m_calcul, QStringLiteral("CA_FT_COMPTAGE"), NumberEdit::Currency, maxCout);
    edtCA_FT_DECHET
        = champNombre(m_calcul, QStringLiteral("CA_FT_DECHET"), NumberEdit::Currency, maxCout);
    ligne(gf, 0, QStringLiteral("Surface de la zône de pharmacotechnie :"), QString(),
          edtCA_FT_SURFACE, QStringLiteral("en m²"));
    labSurface = new QLabel;
    labSurface->setObjectName(QStringLiteral("labSurface"));
    setReadableTextColor(labSurface, QColor(0x5b, 0x3f, 0x8c));
    // The caption spans all four columns. Row 2 stays empty as a gap of 12 pixels, which is why
    // the costs start at row 3.
    gf->addWidget(labSurface, 1, 0, 1, 4);
    gf->setRowMinimumHeight(2, 12);
    ligne(gf, 3, QStringLiteral("Décontamination aérienne :"), QString(), edtCA_FT_DECONTAMINATION,
          QStringLiteral("/an"));
    ligne(gf, 4, QStringLiteral("Comptage particulaire en continu :"), QString(), edtCA_FT_COMPTAGE,
          QStringLiteral("/an"));
    ligne(gf, 5, QStringLiteral("Gestion des déchets cytotoxiques :"), QString(), edtCA_FT_DECHET,
          QStringLiteral("/an"));
    // The empty last row absorbs the spare height, so the entries stay packed at the top.
    gf->setRowStretch(6, 1);
    pgcEnvironnement->addTab(fonctionnement, QStringLiteral("Fonctionnement"));

    auto *consommations = new QWidget;
    auto *gc = new QGridLayout(consommations);
    gc->setVerticalSpacing(3);
    gc->setColumnStretch(3, 1);
    gc->setColumnMinimumWidth(0, 330);
    edtCA_FT_ISOLATEUR
        = champNombre(m_calcul, QStringLiteral("CA_FT_ISOLATEUR"), NumberEdit::Currency, maxCout);
    edtCA_FT_HOTTE
        = champNombre(m_calcul, QStringLiteral("CA_FT_HOTTE"), NumberEdit::Currency, maxCout);
    edtCA_FT_AUTOMATE
        = champNombre(m_calcul, QStringLiteral("CA_FT_AUTOMATE"), NumberEdit::Currency, maxCout);
    edtCA_FT_PREPARATION
        = champNombre(m_calcul, QStringLiteral("CA_FT_PREPARATION"), NumberEdit::Currency, maxCout);
    edtCA_FT_CONTROLE
        = champNombre(m_calcul, QStringLiteral("CA_FT_CONTROLE"), NumberEdit::Currency, maxCout);
    edtCA_FT_HYGIENE
        = champNombre(m_calcul, QStringLiteral("CA_FT_HYGIENE"), NumberEdit::Currency, maxCout);
    edtCA_FT_TRANSPORT
        = champNombre(m_calcul, QStringLiteral("CA_FT_TRANSPORT"), NumberEdit::Currency, maxCout);
    edtCA_FT_EXTERNALISATION = champNombre(m_calcul, QStringLiteral("CA_FT_EXTERNALISATION"),
                                           NumberEdit::Currency, maxCout);
    // A heading without a number, so it is placed across the four columns rather than through
    // ligne(). The three entries below it (isolator, hood, automaton) are indented by 24 pixels to
    // show that they belong to it.
    auto *equipement = new QVBoxLayout;
    equipement->setSpacing(0);
    equipement->addWidget(new QLabel(QStringLiteral("Liées à l'équipement  :")));
    equipement->addWidget(noteLabel(QStringLiteral(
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
    // Row 9 is the first one after the last entry; an entry added below must move this stretch
    // down with it.
    gc->setRowStretch(9, 1);
    pgcEnvironnement->addTab(consommations, QStringLiteral("Consommations"));

    // The surface caption from the prices per m².
    labSurface->setText(LegendeSurface(dm->dbMain()));
    auto legende = [this] { labSurface->setText(LegendeSurface(m_dm->dbMain())); };
    // Posting covers both a new price and a changed one, and deletion has its own signal. The
    // caption is read again from the main file each time, and the connections end with the page.
    connect(dm->tblEnvironnement, &DataTable::afterPost, this, legende);
    connect(dm->tblEnvironnement, &DataTable::afterDelete, this, legende);
}

// To be called before moving away from the page, so that a value still being edited is in the
// stored row when the costs are computed from it.
void EnvironmentPage::leave()
{
    ValideSaisie(m_calcul);
}

} // namespace olmu
