// register_screens OUTDIR: renders the register's screens to PNG files on a
// copy of the delivered files with a few sample rows, for a visual check.
#include "register/NonConformitePage.h"
#include "register/SaisieEtape_frm.h"
#include "register/SaisieNc_frm.h"
#include "storage/Datas_dmd.h"
#include "storage/GCode.h"
#include "support/FindChild.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace olmu;
using olmu::test::child;

// Fills a temporary copy of the delivered files with three non-conformities, two steps and two
// periods, then saves pictures of the register page, each tab of the entry form and the step form.
// The sample goes in by SQL through the exec helper, which stops the program on the first failure,
// so no picture is taken of a half-filled register. The tables are then refreshed and the page
// opened. The entry form and the step form are opened one after the other as children of that
// page, and each is closed before the next.
static void exec(TdmdDatas &dm, const QString &sql)
{
    QSqlQuery q(dm.dbQualite());
    if (!q.exec(sql))
        qFatal("%s", qPrintable(sql));
}

static void save(QWidget *w, const QString &dir, const QString &name)
{
    // Pending events are handled first so that a tab change or a newly shown form is laid out
    // before it is captured.
    QApplication::processEvents();
    test::saveScreenshot(w, dir, name);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    QDir().mkpath(out);
    QTemporaryDir dir;
    auto dm = test::openDeliveredCopy(dir.path());
    if (!dm)
        return 1;
    // Row 1 has values for the equipment and environment columns as well, while rows 2 and 3 leave
    // them null. The accents and the m² sign also put non-ASCII text on the screens.
    exec(*dm,
         "insert into NonConformite (NC_NUMERO, NC_DATE, NC_ORDONNANCIER, NC_PERSONNE, "
         "NC_SAISI_PAR, NC_SERVICE, NC_MOLECULE, NC_POSOLOGIE, NC_COMMENTAIRE, "
         "NC_EQ_ISOLATEUR, NC_EQ_ACIDE, NC_EQ_ACIDE_AUTRE, NC_EN_ZAC, NC_EN_ZAC_AUTRE) values "
         "(1, '2024-03-04', 'OR-2024-0112', 'Dr Lefèvre', 1, 1, 8, '75 mg/m²', "
         "'Poche reprise après contrôle gravimétrique.', 'Isolateur 1', 5, "
         "'Odeur persistante dans le sas', 35, 'Sas matériel'),"
         "(2, '2024-03-11', 'OR-2024-0187', 'Mme Garnier', 4, 5, 23, '1 g', null, null, null, "
         "null, null, null),"
         "(3, '2024-03-19', 'OR-2024-0230', 'M. Roussel', 2, 3, 40, '375 mg/m²', null, null, "
         "null, null, null, null)");
    exec(*dm,
         "insert into Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, EN_DESCRIPTION, "
         "EN_DECISION, EN_GR_PATIENT, EN_GR_PERSONNEL, EN_GR_PROCESS) values "
         "(1, 5, 10, 20, 1, 3, 1, 2), (1, 6, 13, 26, 4, 2, 0, 1)");
    // One finished period and one still open, so both states of PE_TERMINEE appear in the list.
    exec(*dm,
         "insert into Periode (PE_DEBUT, PE_FIN, PE_NB_PREP, PE_TERMINEE) values "
         "('2024-01-01', '2024-01-31', 1420, 1), ('2024-03-01', '2024-03-31', 1500, 0)");
    dm->tblNonConformite->refresh();
    dm->tblPeriodeQualite->refresh();

    NonConformitePage page(dm.get());
    page.resize(1000, 640);
    page.show();
    save(&page, out, QStringLiteral("register"));
    child<QTabWidget>(&page, "pgcNonConformite")
        ->setCurrentWidget(child<QWidget>(&page, "tsPeriodeNc"));
    save(&page, out, QStringLiteral("periods"));
    child<QTabWidget>(&page, "pgcNonConformite")
        ->setCurrentWidget(child<QWidget>(&page, "tsSaisieNc"));

    // The entry form is given the data module and a parent but no record, so the table is placed
    // on its first row before the form is built.
    dm->tblNonConformite->first();
    {
        TfrmSaisieNc frm(dm.get(), &page);
        frm.show();
        const QStringList names = {"description", "equipement", "environnement", "etapes"};
        // The bound 4 is the number of names, and each name belongs to the tab at the same index.
        // A tab added or moved in the form needs the same change in the list.
        for (int i = 0; i < 4; ++i) {
            child<QTabWidget>(&frm, "pgcSaisieNc")->setCurrentIndex(i);
            save(&frm, out, QStringLiteral("entry-") + names.at(i));
        }
        // The outer tab goes back to index 1, the one saved above as "equipement", because the
        // loop left the form on index 3. Only then is the inner tab changed and visible.
        child<QTabWidget>(&frm, "pgcSaisieNc")->setCurrentIndex(1);
        child<QTabWidget>(&frm, "pgcEquipement")->setCurrentIndex(1);
        save(&frm, out, QStringLiteral("entry-hotte"));
        frm.close();
    }
    // The mode is a shared value, not a constructor argument, so it is set before the step form is
    // created.
    ModeSaisieEtape() = QStringLiteral("M");
    {
        TfrmSaisieEtape step(dm.get(), &page);
        step.show();
        save(&step, out, QStringLiteral("step"));
        step.close();
    }
    return 0;
}
