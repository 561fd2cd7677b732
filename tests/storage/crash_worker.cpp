// Worker of tst_killed: runs one multi-step write over and over on the files
// of a folder until it is killed. It prints "pret" once the files are open
// and the first run has begun.
//
//   olmu_crash_worker renumber|cascade|duplicate|periods|deleteall|upgrade FOLDER
//   olmu_crash_worker restore FOLDER SNAPSHOT_A SNAPSHOT_B
//   olmu_crash_worker import FOLDER FILE
//   olmu_crash_worker report FOLDER   (the stage list written again and again as FOLDER/etapes.pdf)
#include "costing/CalculStore.h"
#include "reference/EtatEtapes.h"
#include "reference/ReferenceRules.h"
#include "register/ImportNc.h"
#include "register/Registre.h"
#include "report/ReportRender.h"
#include "storage/Datas_dmd.h"
#include "storage/Sauvegardes.h"
#include "storage/SeedScript.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QSqlQuery>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace olmu;

namespace {

// Says the line once per process: the static flag outlives the call, so the loops can call this on
// each round.
void ready()
{
    static bool said = false;
    if (!said) {
        std::fputs("pret\n", stdout);
        // Standard output to a pipe is block buffered, and the loops have no normal end, so
        // without the flush the waiting parent would not see the line.
        std::fflush(stdout);
        said = true;
    }
}

// Runs the statements in order in one transaction: the first that fails rolls back those before it
// and gives false. The database is passed by value, which in Qt is a handle on the same
// connection.
bool exec(QSqlDatabase db, const QStringList &sql)
{
    if (!db.transaction())
        return false;
    for (const QString &s : sql) {
        QSqlQuery q(db);
        if (!q.exec(s)) {
            // The query is ended before the rollback, since some drivers refuse one while a
            // statement is still active.
            q.finish();
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

} // namespace

// Ends only on an error: 2 for bad arguments, 3 when a restore or the making of older files fails,
// 4 when the files do not open, 5 when a run fails, with its message on standard error.
int main(int argc, char **argv)
{
    // Writing a PDF needs the fonts of a GUI application (offscreen).
    const bool report = argc > 1 && std::strcmp(argv[1], "report") == 0;
    std::unique_ptr<QCoreApplication> application = report
        ? std::make_unique<QGuiApplication>(argc, argv)
        : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *application;
    const QStringList args = app.arguments();
    // The count includes the program name: 3 is an operation with its folder, 5 is restore with
    // its two snapshots.
    if (args.size() < 3 || args.size() > 5)
        return 2;
    const QString operation = args.at(1);
    const QString folder = args.at(2);

    // Handled before the data module below is opened, so this process holds no connection of its
    // own on the files being replaced.
    if (operation == QLatin1String("restore")) {
        // The two snapshots put back in turn, as olmu-cli restore does.
        for (int round = 0;; ++round) {
            QString error;
            // Round 0 takes argument 3, round 1 argument 4, round 2 argument 3 again.
            if (!storage::restaureSauvegarde(folder, args.value(3 + round % 2), nullptr, nullptr,
                                             &error))
                return 3;
            // Reached once a first restore has succeeded, so a kill sent after the line falls in a
            // later round or between two.
            ready();
        }
    }

    // The argument after the folder is the seed folder handed to writeOlderLayout.
    if (operation == QLatin1String("upgrade")) {
        // Each round: an older pair of files made under a temporary name,
        // then upgraded as the program opens them.
        const QString seedDir = args.value(3);
        for (int round = 0;; ++round) {
            const QString dir = QDir(folder).filePath(QString::number(round));
            QString error;
            // The numbered folder appears only by the rename, after both files are complete. A
            // kill during the preparation therefore leaves a .tmp folder, not a half-made numbered
            // one.
            if (!storage::writeOlderLayout(dir + QStringLiteral(".tmp"), seedDir, &error)
                || !QDir().rename(dir + QStringLiteral(".tmp"), dir))
                return 3;
            TdmdDatas dm;
            dm.setDataDir(dir);
            // Said before the opening, because the opening is the step to be interrupted.
            ready();
            if (!dm.OuvreBaseDonnees(&error) || !dm.OuvreBaseQualite(&error))
                return 4;
        }
    }

    TdmdDatas dm;
    dm.setDataDir(folder);
    QString error;
    if (!dm.OuvreBaseDonnees(&error) || !dm.OuvreBaseQualite(&error))
        return 4;
    if (operation == QLatin1String("report")) {
        // A document of many pages, so that a kill often lands mid-write.
        report::Document doc = listeEtapes(chargeArbreEtapes(dm.dbQualite()), QDate(2026, 12, 1));
        // A separate list is kept because doc.pages grows in the loop: 40 appends after the
        // original give 41 times the pages, so 3 become 123.
        const QList<report::Page> pages = doc.pages;
        for (int i = 0; i < 40; ++i)
            doc.pages += pages;
        const QString out = QDir(folder).filePath(QStringLiteral("etapes.pdf"));
        for (;;) {
            ready();
            if (!report::writePdf(doc, out, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 5;
            }
        }
    }
    for (;;) {
        bool ok = true;
        if (operation == QLatin1String("renumber")) {
            // Gives numbers that fall as the key rises (key 1 gets 99999, key 2 gets 99998), so
            // each round has renumbering to do again. This preparation is committed before the
            // operation under test starts.
            ok = exec(dm.dbQualite(),
                      {QStringLiteral("update NonConformite set NC_NUMERO = 100000 - NC_COMPTEUR")});
            // The update went straight to the database, so the table object must read its rows
            // again before it is used.
            dm.tblNonConformite->refresh();
            ready();
            ok = ok && RenumeroteNonConformites(dm.tblNonConformite, &error);
        } else if (operation == QLatin1String("cascade")) {
            // Makes a parent with its step rows, found through the highest key, which must be the
            // row just inserted. The later inserts select from the steps already there: one row,
            // then one more, then two, four in all.
            ok = exec(dm.dbQualite(),
                      {QStringLiteral("insert into NonConformite (NC_NUMERO, NC_PERSONNE) "
                                      "values (999999, 'essai')"),
                       QStringLiteral("insert into Etape_NonConformite (EN_NC, EN_ETAPE) "
                                      "select max(NC_COMPTEUR), 1 from NonConformite"),
                       QStringLiteral("insert into Etape_NonConformite (EN_NC, EN_ETAPE) "
                                      "select EN_NC, 2 from Etape_NonConformite "
                                      "where EN_NC = (select max(NC_COMPTEUR) from NonConformite)"),
                       QStringLiteral("insert into Etape_NonConformite (EN_NC, EN_ETAPE) "
                                      "select EN_NC, 3 from Etape_NonConformite "
                                      "where EN_NC = (select max(NC_COMPTEUR) from NonConformite)")});
            dm.tblNonConformite->refresh();
            ready();
            // The deletion works on the current row, so the new one is located first; a failed
            // locate stops before anything else is deleted.
            ok = ok && dm.tblNonConformite->locate(QStringLiteral("NC_NUMERO"), 999999)
                && SupprimeNonConformite(dm.tblNonConformite, &error);
        } else if (operation == QLatin1String("duplicate")) {
            ready();
            // Calculation 2 must exist. A result above 0 is the key of the copy, which is deleted
            // at once so that the file does not gain a calculation each round.
            const qint64 copy = DupliqueCalcul(dm.dbMain(), 2, &error);
            ok = copy > 0 && SupprimeCalcul(dm.dbMain(), copy, &error);
        } else if (operation == QLatin1String("periods")) {
            // Overwrites the counts with 999 so that the calculation has values to put right in
            // each round.
            ok = exec(dm.dbQualite(), {QStringLiteral("update Periode set PE_NB_NC = 999")});
            dm.tblPeriodeQualite->refresh();
            ready();
            ok = ok && CalculePeriodes(dm.tblPeriodeQualite);
        } else if (operation == QLatin1String("deleteall")) {
            // Refills the tables that the deletion empties. With select * the columns are matched
            // by position, so each table must have the same column order as its model.
            ok = exec(dm.dbQualite(), {QStringLiteral("insert into Etape select * from Etape_modele"),
                                       QStringLiteral("insert into Point select * from Point_modele"),
                                       QStringLiteral("insert into Description "
                                                      "select * from Description_modele")});
            ready();
            ok = ok && SupprimeToutesEtapes(&dm, &error);
        } else if (operation == QLatin1String("import")) {
            // Step rows go before the rows they refer to, and both in one transaction, so each
            // import starts from an empty register.
            ok = exec(dm.dbQualite(), {QStringLiteral("delete from Etape_NonConformite"),
                                       QStringLiteral("delete from NonConformite")});
            ready();
            const ResultatImport r
                = ImporteNonConformites(dm.dbQualite(), folder, args.value(3), OptionsImport());
            // The import returns its message in its result; it is copied here for the common
            // report at the end of the loop.
            error = r.erreur;
            ok = ok && r.ok;
        } else {
            // An unknown operation is noticed only here, after the files were opened and without
            // the ready line.
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 5;
        }
    }
}
