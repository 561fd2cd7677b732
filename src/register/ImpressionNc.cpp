/*
 * Turns the current record into a printable document and hands it to the preview. Both entry
 * points store a pending edit first, then check that there is something to print, and stop
 * silently or with a message if there is not. The single sheet is read and built at once. The list
 * is read and laid out under a progress dialog, and reaches the preview only if that run went to
 * its end.
 */
#include "register/ImpressionNc.h"

#include "common/JobProgress.h"
#include "common/Prompts.h"
#include "common/ReportPreview.h"
#include "register/EtatsNonConformite.h"
#include "report/ReportSettings.h"
#include "storage/Datas_dmd.h"

#include <QDate>

namespace olmu {

void imprimeFicheNc(QWidget *parent, TdmdDatas *dm)
{
    DataTable *nc = dm->tblNonConformite;
    ValideSaisie(nc);
    if (nc->currentRow() < 0)
        return;
    QString error;
    const auto fiche = chargeFicheNc(dm->dbMain(), dm->dbQualite(),
                                     nc->integer(QStringLiteral("NC_COMPTEUR")), &error);
    if (!fiche) {
        prompts().information(parent, error);
        return;
    }
    ReportPreview::preview(ficheNonConformite(*fiche, QDate::currentDate(), report::texteMentionFiche()),
                           parent);
}

void imprimeListePeriode(QWidget *parent, TdmdDatas *dm)
{
    DataTable *periodes = dm->tblPeriodeQualite;
    ValideSaisie(periodes);
    // With no current row, null values stand in for the dates, so motifListeImpossible settles
    // that case too and the toDate() calls below run only once it has given no reason.
    const bool existe = periodes->currentRow() >= 0;
    const QString motif = motifListeImpossible(
        existe, existe ? periodes->value(QStringLiteral("PE_DEBUT")) : QVariant(),
        existe ? periodes->value(QStringLiteral("PE_FIN")) : QVariant());
    if (!motif.isEmpty()) {
        prompts().information(parent, motif);
        return;
    }
    ListePeriode liste;
    liste.debut = periodes->value(QStringLiteral("PE_DEBUT")).toDate();
    liste.fin = periodes->value(QStringLiteral("PE_FIN")).toDate();
    // Read and laid out on a worker thread, the windows kept painted.
    const QString qualite = dm->dbQualite().databaseName();
    const QDate edition = QDate::currentDate();
    report::Document doc;
    const bool fait = runWithProgress(
        parent, QStringLiteral("Liste des non-conformités"),
        QStringLiteral("Lecture du registre..."),
        [&](JobProgress &avancement) {
            liste.lignes = lignesListeNc(qualite, liste.debut, liste.fin);
            // After a cancel during the reading, the layout is skipped and doc stays empty.
            if (avancement.cancelled())
                return;
            avancement.report(
                QStringLiteral("Mise en page… (%1 lignes)").arg(liste.lignes.size()));
            doc = listeNonConformites(liste, edition);
        },
        QStringLiteral("dlgProgressionListe"));
    if (!fait)
        return;
    ReportPreview::preview(std::move(doc), parent);
}

} // namespace olmu
