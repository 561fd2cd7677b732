// analyse_screens OUTDIR: renders the periods tab with its export controls
// and the analyses' grid and chart to PNG files, for a visual check.
#include "support/FindChild.h"
#include "support/TestSupport.h"
#include "register/AnalysePage.h"
#include "register/NonConformitePage.h"
#include "register/PivotDonnees.h"
#include "register/PivotGraphique.h"
#include "register/Pivot.h"
#include "storage/Datas_dmd.h"

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace olmu;
using olmu::test::child;

// Builds a sample register in a temporary copy of the delivered files, shows the register page on
// it and saves four pictures of it. Rows are written with plain SQL, the two tables are refreshed,
// then the program moves from tab to tab and calls the save helper after each change. The pictures
// therefore depend on the order of the steps: the two-axis grid is set up before the chart is
// shown, and the chart draws that same layout.
static void save(QWidget *w, const QString &dir, const QString &name)
{
    QApplication::processEvents();
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Without an argument the pictures go to /tmp. The folder is created if it is missing.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    QDir().mkpath(out);
    QTemporaryDir dir;
    auto dm = test::openDeliveredCopy(dir.path());
    if (!dm)
        return 1;
    QSqlQuery q(dm->dbQualite());
    q.exec(QStringLiteral("delete from NonConformite"));
    // Dates advance by 5 days: row 1 is 2024-01-06 and row 120 is 2025-08-23, so the year columns
    // have two values. The service 1 + i % 5 runs from 1 to 5, with 24 rows each.
    for (int i = 1; i <= 120; ++i) {
        q.prepare(QStringLiteral("insert into NonConformite (NC_NUMERO, NC_DATE, NC_SERVICE) "
                                 "values (?, ?, ?)"));
        q.addBindValue(i);
        q.addBindValue(QDate(2024, 1, 1).addDays(i * 5).toString(Qt::ISODate));
        q.addBindValue(1 + i % 5);
        q.exec();
    }
    q.exec(QStringLiteral("insert into Periode (PE_DEBUT, PE_FIN, PE_NB_PREP) values "
                          "('2024-01-01', '2024-06-30', 1500)"));
    // The rows were inserted through a separate query, so the tables are read again before the
    // page is built on them.
    dm->tblNonConformite->refresh();
    dm->tblPeriodeQualite->refresh();
    NonConformitePage page(dm.get());
    page.resize(1180, 720);
    page.show();
    child<QTabWidget>(&page, "pgcNonConformite")
        ->setCurrentWidget(child<QWidget>(&page, "tsPeriodeNc"));
    save(&page, out, QStringLiteral("periodes"));
    child<QTabWidget>(&page, "pgcNonConformite")
        ->setCurrentWidget(child<QWidget>(&page, "tsAnalyse"));
    save(&page, out, QStringLiteral("analyses-defaut"));
    auto *analyse = qobject_cast<AnalysePage *>(child<QWidget>(&page, "tsAnalyse"));
    PivotDonnees *d = child<PivotDonnees>(analyse, "tsAnalyseNcDonnees");
    d->ajouteChamp(d->zone("zoneColonnes"), *ChampParNom(analyse->table(), QStringLiteral("DATE:annee")));
    d->ajouteChamp(d->zone("zoneLignes"), *ChampParNom(analyse->table(), QStringLiteral("DATE:trimestre")));
    QApplication::processEvents();
    // Selecting the field comes after the pending events have run, so the picture shows the new
    // layout together with the selected field.
    d->zone("zoneLignes")->setCurrentRow(0);
    save(&page, out, QStringLiteral("analyses-deux-axes"));
    child<QTabWidget>(analyse, "pgcAnalyseNc")->setCurrentWidget(child<PivotGraphique>(analyse, "tsAnalyseNcGraphe"));
    save(&page, out, QStringLiteral("analyses-graphique"));
    return 0;
}
