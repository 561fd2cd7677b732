/*
 * Opens the report preview or the chart dialog from results already computed; the preview also
 * reads the establishment and calculation from the main database and is dated with the current
 * day.
 */
#include "costing/ImpressionResultats.h"

#include "common/ReportPreview.h"
#include "costing/EtatResultats.h"
#include "costing/GraphiqueResultat_frm.h"
#include "report/ReportSettings.h"
#include "storage/Datas_dmd.h"

#include <QDate>

namespace olmu {

void imprimeResultats(QWidget *parent, TdmdDatas *dm, const ResultatsCout &resultats)
{
    const DonneesResultats d = donneesResultats(dm->dbMain(), resultats);
    ReportPreview::preview(etatResultats(d, QDate::currentDate(), report::texteMentionResultats()),
                           parent);
}

void afficheGraphiques(QWidget *parent, const ResultatsCout &resultats)
{
    TfrmGraphiqueResultat frm(resultats, parent);
    frm.exec();
}

} // namespace olmu
