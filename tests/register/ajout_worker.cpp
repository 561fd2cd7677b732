// Worker of tst_numerotation: adds non-conformities one after the other, as
// a workstation does, on the files of a folder or on a PostgreSQL database.
//
//   olmu_ajout_worker DOSSIER NOMBRE [SERVICE]
//
// With SERVICE (a pg_service.conf name), the data are on that server.
// Exits 0 when every addition was written.
#include "register/Registre.h"
#include "storage/Datas_dmd.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

using namespace olmu;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    TdmdDatas dm;
    dm.setDataDir(args.at(1));
    if (args.size() > 3)
        dm.setServeur(pg::parService(args.at(3)), QString());
    QString error;
    if (!dm.OuvreBaseQualite(&error, TdmdDatas::Ouverture::FichierSeul)
        || !dm.ouvreTable(dm.tblNonConformite, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QObject::connect(dm.tblNonConformite, &DataTable::postFailed, [](const QString &message) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    const int nombre = args.at(2).toInt();
    for (int i = 0; i < nombre; ++i) {
        if (!AjouteNonConformite(dm.tblNonConformite, QDate(2025, 3, 14)))
            return 1;
    }
    return 0;
}
