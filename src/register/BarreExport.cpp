/*
 * Builds the export controls and takes one export from the click to its closing message. The click
 * handler checks the chosen document, then the period, then asks for a file, and each refusal ends
 * it before the job starts. What the job needs is read into plain values first; the job fills a
 * result that the handler reads once it has ended.
 */
#include "register/BarreExport.h"

#include "common/JobProgress.h"
#include "common/Prompts.h"
#include "register/ExportNc.h"
#include "storage/Datas_dmd.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>

namespace olmu {

BarreExport::BarreExport(TdmdDatas *dm, QWidget *parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("pnlExport"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    cbbExport = new QComboBox(this);
    cbbExport->setObjectName(QStringLiteral("cbbExport"));
    cbbExport->addItems(DocumentsExport());
    // With index -1 the placeholder shows and the click handler can tell that no choice was made.
    cbbExport->setCurrentIndex(-1);
    cbbExport->setPlaceholderText(QStringLiteral("Document à exporter"));
    cbbExport->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    btnExporter = new QPushButton(QStringLiteral("Exporter"), this);
    btnExporter->setObjectName(QStringLiteral("btnExporter"));
    // No tooltip; the hint goes to the status bar.
    btnExporter->setToolTip(QString());
    btnExporter->setStatusTip(QStringLiteral("Exporte le document sélectionné au format Excel"));
    layout->addWidget(cbbExport);
    layout->addWidget(btnExporter);
    connect(btnExporter, &QPushButton::clicked, this, &BarreExport::btnExporterClick);
}

void BarreExport::btnExporterClick()
{
    if (cbbExport->currentIndex() < 0) {
        prompts().information(this, QStringLiteral("Veuillez sélectionner le document à exporter"));
        cbbExport->setFocus();
        return;
    }
    // The choice goes by position: index 0 is the list and any other index the detail, so
    // DocumentsExport() must keep the list first.
    const DocumentExport document
        = cbbExport->currentIndex() == 0 ? DocumentExport::Liste : DocumentExport::Detail;
    DataTable *periodes = m_dm->tblPeriodeQualite;
    // The period being typed is the one exported.
    ValideSaisie(periodes);
    // Without a current row no field is read: both dates stay null variants and the check learns
    // from existe that there is no period.
    const bool existe = periodes->currentRow() >= 0;
    const QVariant debut = existe ? periodes->value(QStringLiteral("PE_DEBUT")) : QVariant();
    const QVariant fin = existe ? periodes->value(QStringLiteral("PE_FIN")) : QVariant();
    const QString refus = ControlePeriodeExport(existe, debut, fin);
    if (!refus.isEmpty()) {
        prompts().information(this, refus);
        return;
    }
    const QString fichier
        = choisitFichierSortie(this, QStringLiteral("Exporter"), NomFichierExport(document),
                               QStringLiteral("Fichiers Excel (*.xlsx)"), QStringLiteral(".xlsx"));
    if (fichier.isEmpty())
        return;

    // Written on a worker thread: the windows stay painted, "Annuler"
    // stops it and leaves no file.
    const QString qualite = m_dm->dbQualite().databaseName();
    // The database name and the dates are taken on this thread, since a Qt database connection may
    // only be used by the thread that opened it.
    const QDate du = debut.toDate(), au = fin.toDate();
    // Declared outside the job, which fills it by reference, because it is read again after the
    // job.
    ResultatExport r;
    const bool fait = runWithProgress(
        this, QStringLiteral("Exporter"), QStringLiteral("Exportation en cours..."),
        [&](JobProgress &avancement) {
            r = ExporteNonConformites(
                qualite, document, du, au, fichier,
                [&](int lignes, int feuille, bool compression) {
                    // Tested first, so that the compression text wins over the sheet number, which
                    // shows only from sheet 2 on.
                    if (compression)
                        avancement.report(
                            QStringLiteral("Compression… (%1 lignes écrites)").arg(lignes));
                    else if (feuille > 1)
                        avancement.report(
                            QStringLiteral("Exportation en cours... (%1 lignes, feuille %2)")
                                .arg(lignes)
                                .arg(feuille));
                    else
                        avancement.report(
                            QStringLiteral("Exportation en cours... (%1 lignes)").arg(lignes));
                    // False asks the export to stop, so a cancellation takes effect at the next
                    // progress call.
                    return !avancement.cancelled();
                });
        },
        QStringLiteral("dlgProgressionExport"));
    // If the cancellation comes once the file is complete, r.ok is true and the closing message
    // still appears.
    if (!fait && !r.ok)
        return; // "Annuler": nothing written, nothing to say
    prompts().information(this, r.ok ? MessageFinExport(r.lignes, fichier, r.feuilles) : r.erreur);
}

} // namespace olmu
