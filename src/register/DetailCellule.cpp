/*
 * Shows a modest list of non-conformities, given by their keys, and opens the sheet of the chosen
 * one. The constructor does all the reading: it fills m_liste once and builds one grid row per
 * entry in the same order. btnFicheDetailClick relies on that match, taking the current row as an
 * index into m_liste and loading the full record by its key.
 */
#include "register/DetailCellule.h"

#include "common/Prompts.h"
#include "common/ReportPreview.h"
#include "register/EtatsNonConformite.h"
#include "report/ReportSettings.h"
#include "storage/Datas_dmd.h"
#include "storage/GCode.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace olmu {

DetailCellule::DetailCellule(TdmdDatas *dm, const QString &titre, const QVector<qint64> &cles,
                             QWidget *parent)
    : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmDetailCellule"));
    setWindowTitle(QStringLiteral("Non-conformités de la sélection"));
    resize(760, 460);
    auto *layout = new QVBoxLayout(this);
    labDetailCellule = new QLabel(this);
    labDetailCellule->setObjectName(QStringLiteral("labDetailCellule"));
    labDetailCellule->setWordWrap(true);
    layout->addWidget(labDetailCellule);
    grdDetailCellule = new QTableWidget(this);
    grdDetailCellule->setObjectName(QStringLiteral("grdDetailCellule"));
    grdDetailCellule->setColumnCount(4);
    grdDetailCellule->setHorizontalHeaderLabels({QStringLiteral("Numéro"), QStringLiteral("Date"),
                                                 QStringLiteral("Service"),
                                                 QStringLiteral("Description (première étape)")});
    grdDetailCellule->verticalHeader()->hide();
    grdDetailCellule->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDetailCellule->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdDetailCellule->setSelectionMode(QAbstractItemView::SingleSelection);
    grdDetailCellule->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grdDetailCellule, 1);
    btnFicheDetail = new QPushButton(QStringLiteral("Fiche"), this);
    btnFicheDetail->setObjectName(QStringLiteral("btnFicheDetail"));
    btnFicheDetail->setStatusTip(
        QStringLiteral("Affiche la fiche de la non-conformité sélectionnée, pour l'imprimer"));
    btnFermer = new QPushButton(QStringLiteral("Fermer"), this);
    btnFermer->setObjectName(QStringLiteral("btnFermer"));
    // Without an explicit default, Qt would let an auto-default button such as btnFicheDetail
    // answer the Enter key.
    btnFermer->setDefault(true);
    auto *bar = new QHBoxLayout;
    bar->addWidget(btnFicheDetail);
    bar->addStretch(1);
    bar->addWidget(btnFermer);
    layout->addLayout(bar);
    connect(btnFicheDetail, &QPushButton::clicked, this, &DetailCellule::btnFicheDetailClick);
    // The signal's row and column are dropped. The double click has already made its row current,
    // and the handler reads the current row, so the button and the double click share one path.
    connect(grdDetailCellule, &QTableWidget::cellDoubleClicked, this,
            &DetailCellule::btnFicheDetailClick);
    connect(btnFermer, &QPushButton::clicked, this, &QDialog::accept);

    QString erreur;
    const auto liste = ResumeNonConformites(dm->dbQualite(), cles, &erreur);
    // A failed read is reported from within the constructor, and the dialog then goes on with an
    // empty list, a count of 0 and the sheet button disabled.
    if (!liste)
        prompts().information(this, QStringLiteral("Lecture du registre impossible : %1").arg(erreur));
    m_liste = liste.value_or(QVector<ResumeNc> {});
    // The count is that of the summaries read, not of the keys received.
    labDetailCellule->setText(QStringLiteral("%1 : %2 non-conformité(s)").arg(titre).arg(m_liste.size()));
    grdDetailCellule->setRowCount(int(m_liste.size()));
    for (int i = 0; i < m_liste.size(); ++i) {
        const ResumeNc &r = m_liste.at(i);
        const QStringList textes = {QString::number(r.numero),
                                    r.date.isValid() ? formatDate(r.date) : QString(), r.service,
                                    r.description};
        for (int c = 0; c < textes.size(); ++c) {
            auto *item = new QTableWidgetItem(textes.at(c));
            if (c == 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdDetailCellule->setItem(i, c, item);
        }
    }
    grdDetailCellule->resizeColumnsToContents();
    // Selecting the first row also makes it current, so the sheet button works at once without a
    // click in the grid.
    if (!m_liste.isEmpty())
        grdDetailCellule->selectRow(0);
    btnFicheDetail->setEnabled(!m_liste.isEmpty());
    grdDetailCellule->setFocus();
}

void DetailCellule::btnFicheDetailClick()
{
    const int row = grdDetailCellule->currentRow();
    // currentRow is -1 when no cell is current. The index is valid for m_liste because the grid is
    // never given sorting, which would break the match between rows and entries.
    if (row < 0 || row >= m_liste.size())
        return;
    QString erreur;
    // The record is read again by key instead of being built from the summary, which lacks most
    // fields. If it has disappeared since the list was filled, the message set by chargeFicheNc is
    // shown and nothing opens.
    const auto fiche = chargeFicheNc(m_dm->dbMain(), m_dm->dbQualite(), m_liste.at(row).cle, &erreur);
    if (!fiche) {
        prompts().information(this, erreur);
        return;
    }
    // The sheet is dated with the day it is opened, not with the date of the non-conformity.
    ReportPreview::preview(ficheNonConformite(*fiche, QDate::currentDate(), report::texteMentionFiche()),
                           this);
}

} // namespace olmu
