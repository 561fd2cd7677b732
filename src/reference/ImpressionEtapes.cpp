/*
 * Stores the pending edits of the three tables first, because the list is read back from the
 * database and would miss them, then opens the preview.
 */
#include "reference/ImpressionEtapes.h"

#include "common/ReportPreview.h"
#include "reference/EtatEtapes.h"
#include "storage/Datas_dmd.h"

#include <QDate>

namespace olmu {

void imprimeListeEtapes(QWidget *parent, TdmdDatas *dm)
{
    ValideSaisie(dm->tblEtape);
    ValideSaisie(dm->tblPoint);
    ValideSaisie(dm->tblDescription);
    ReportPreview::preview(listeEtapes(chargeArbreEtapes(dm->dbQualite()), QDate::currentDate()),
                           parent);
}

} // namespace olmu
