// A process killed in the middle of a multi-step write leaves all or nothing,
// and a sound file: renumbering, cascade deletion, duplication, recompute of
// the periods, delete-all, upgrade, the restore of a backup and the import of
// a register, each killed at random moments; and a report written as PDF
// never looks finished unless it is.
#include "support/TestSupport.h"
#include "storage/Sauvegardes.h"
#include "storage/SeedScript.h"
#include "support/StorageTestUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;
using namespace olmu::test;

namespace {

// Rounds per test. The delay before the kill is random, so one round hits one chance moment;
// except in upgrade, the rounds work on the same files, and each starts from what the last kill
// left.
constexpr int Kills = 4;

// Gives the single line ok for a sound file and the list of problems otherwise. The tests call it
// before they open the file read-only, so that what a killed transaction left is undone before
// anything is counted.
QString integrity(const QString &path)
{
    Connection c(path); // not read-only: a hot journal is rolled back here
    return c.rows(QStringLiteral("PRAGMA integrity_check")).join(QLatin1Char('\n'));
}

// Starts the worker, lets it run a random while after it is ready, kills it.
bool runAndKill(const QStringList &args, QString *log)
{
    QProcess worker;
    worker.setProgram(QStringLiteral(OLMU_CRASH_WORKER));
    worker.setArguments(args);
    worker.start();
    if (!worker.waitForStarted(10000))
        return false;
    QByteArray out;
    // The worker prints pret when it is ready. Output is gathered because one read may bring just
    // part of the word.
    while (!out.contains("pret")) {
        if (!worker.waitForReadyRead(30000)) {
            *log = QString::fromUtf8(worker.readAllStandardError());
            return false;
        }
        out += worker.readAllStandardOutput();
    }
    // 5 to 399 milliseconds, the upper bound being excluded.
    QThread::msleep(QRandomGenerator::global()->bounded(5, 400));
    if (worker.state() != QProcess::Running) {
        *log = QStringLiteral("worker ended: ") + QString::fromUtf8(worker.readAllStandardError());
        return false;
    }
    // A forced end: the worker runs no destructor and commits or rolls back nothing on its way
    // out. Waiting for it to be gone matters, as its locks and open files would disturb the checks
    // that follow.
    worker.kill();
    return worker.waitForFinished(10000);
}

} // namespace

// The database tests share one pattern: prepare files in a temporary folder, start one kind of
// write there in a worker, kill it, check that the file is sound, then look for traces of a
// half-done write. They differ in how such a state would show.
class TestKilled : public QObject
{
    Q_OBJECT

private slots:
    void renumbering()
    {
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString quality = QDir(dir.path()).filePath(QStringLiteral("Qualite.ABS"));
        {
            Connection c(quality);
            QSqlQuery q(c.db());
            // With the table empty beforehand, the numbers 1 to 3000 follow the keys, so this is
            // already the renumbered state and a kill before the first commit passes too.
            QVERIFY(q.exec(QStringLiteral(
                "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                "insert into NonConformite (NC_NUMERO, NC_DATE) select i, '2026-01-01' from n")));
        }
        for (int k = 0; k < Kills; ++k) {
            QString log;
            QVERIFY2(runAndKill({QStringLiteral("renumber"), dir.path()}, &log), qPrintable(log));
            QCOMPARE(integrity(quality), QStringLiteral("ok"));
            Connection c(quality, true);
            // The row with key 1 is reversed when it holds 99999, the row with key 3000 when it
            // holds 97000, far from the numbers 1 to 3000 of the renumbered state, so no row
            // counts as both.
            const int reversed = c.scalar(QStringLiteral("select count(*) from NonConformite "
                                                         "where NC_NUMERO = 100000 - NC_COMPTEUR"))
                                     .toInt();
            const int renumbered
                = c.scalar(QStringLiteral("select count(*) from (select NC_NUMERO, row_number() "
                                          "over (order by NC_COMPTEUR) as rang from NonConformite) "
                                          "where NC_NUMERO = rang"))
                      .toInt();
            // A write cut after 1200 of the 3000 rows would give 1200 of one kind and 1800 of the
            // other, and neither side of the test holds.
            QVERIFY2((reversed == 3000 && renumbered == 0) || (reversed == 0 && renumbered == 3000),
                     qPrintable(QStringLiteral("%1 reversed, %2 renumbered").arg(reversed).arg(renumbered)));
        }
    }

    void cascadeDeletion()
    {
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString quality = QDir(dir.path()).filePath(QStringLiteral("Qualite.ABS"));
        for (int k = 0; k < Kills; ++k) {
            QString log;
            QVERIFY2(runAndKill({QStringLiteral("cascade"), dir.path()}, &log), qPrintable(log));
            QCOMPARE(integrity(quality), QStringLiteral("ok"));
            Connection c(quality, true);
            // A step whose parent is gone betrays a deletion cut after the non-conformity and
            // before its steps; the next comparison catches the opposite order.
            QCOMPARE(c.scalar(QStringLiteral("select count(*) from Etape_NonConformite where EN_NC "
                                             "not in (select NC_COMPTEUR from NonConformite)"))
                         .toInt(),
                     0);
            // A non-conformity still there has all its steps.
            QCOMPARE(c.scalar(QStringLiteral("select count(*) from NonConformite where "
                                             "(select count(*) from Etape_NonConformite "
                                             "where EN_NC = NC_COMPTEUR) <> 4"))
                         .toInt(),
                     0);
        }
    }

    void duplication()
    {
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString main = QDir(dir.path()).filePath(QStringLiteral("Datas.ABS"));
        for (int k = 0; k < Kills; ++k) {
            QString log;
            QVERIFY2(runAndKill({QStringLiteral("duplicate"), dir.path()}, &log), qPrintable(log));
            QCOMPARE(integrity(main), QStringLiteral("ok"));
            Connection c(main, true);
            // Calculation 2 is the source, and keys above it are taken for copies. Each table is
            // compared by itself: with 5 Materiel lines in the source, a copy holding 3 is counted
            // and fails, even if its other tables are complete.
            for (const auto &[table, link] :
                 {std::pair {"Materiel", "MA_CALCUL"}, std::pair {"Personnel", "PE_CALCUL"},
                  std::pair {"Controle", "CO_CALCUL"}, std::pair {"Prevention", "PR_CALCUL"}}) {
                const QString t = QString::fromLatin1(table), l = QString::fromLatin1(link);
                // Every copy has as many lines as its source; no line is
                // left without its calculation.
                QCOMPARE(c.scalar(QStringLiteral("select count(*) from Calcul where CA_COMPTEUR > 2 "
                                                 "and (select count(*) from %1 where %2 = CA_COMPTEUR) "
                                                 "<> (select count(*) from %1 where %2 = 2)")
                                      .arg(t, l))
                             .toInt(),
                         0);
                QCOMPARE(c.scalar(QStringLiteral("select count(*) from %1 where %2 not in "
                                                 "(select CA_COMPTEUR from Calcul)")
                                      .arg(t, l))
                             .toInt(),
                         0);
            }
        }
    }

    // The open periods are recomputed all together or not at all.
    void periodRecompute()
    {
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString quality = QDir(dir.path()).filePath(QStringLiteral("Qualite.ABS"));
        {
            Connection c(quality);
            QSqlQuery q(c.db());
            // Adds 400 one-day periods, i days after the first for i from 0 to 399, each with
            // PE_NB_NC at 999; the check below takes 0 as the recomputed value.
            QVERIFY(q.exec(QStringLiteral(
                "with recursive n(i) as (select 0 union all select i + 1 from n where i < 399) "
                "insert into Periode (PE_DEBUT, PE_FIN, PE_NB_PREP, PE_NB_NC, PE_TERMINEE) "
                "select date('2020-01-01', i || ' days'), date('2020-01-01', i || ' days'), "
                "100, 999, 0 from n")));
        }
        for (int k = 0; k < Kills; ++k) {
            QString log;
            QVERIFY2(runAndKill({QStringLiteral("periods"), dir.path()}, &log), qPrintable(log));
            QCOMPARE(integrity(quality), QStringLiteral("ok"));
            Connection c(quality, true);
            // Distinct values shrink the periods to one line when they agree. A cut recompute
            // would leave both 0 and 999, two lines, and match neither list.
            const QStringList counts
                = c.rows(QStringLiteral("select distinct PE_NB_NC from Periode"));
            QVERIFY2(counts == QStringList {QStringLiteral("999")}
                         || counts == QStringList {QStringLiteral("0")},
                     qPrintable(counts.join(QLatin1Char(' '))));
        }
    }

    void deleteAll()
    {
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString quality = QDir(dir.path()).filePath(QStringLiteral("Qualite.ABS"));
        // Row counts before the tables are emptied, in the order Etape, Point, Description; the
        // loop below counts in the same order because the lists are compared place by place.
        QList<int> full;
        {
            Connection c(quality);
            QSqlQuery q(c.db());
            for (const char *t : {"Etape", "Point", "Description"}) {
                // Keeps the rows in a second table. Such a copy takes columns and data but not
                // keys or constraints, which the original retains because it is only emptied.
                QVERIFY(q.exec(QStringLiteral("create table %1_modele as select * from %1")
                                   .arg(QLatin1String(t))));
                full << c.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(t)))
                            .toInt();
            }
            QVERIFY(q.exec(QStringLiteral("delete from Etape")));
            QVERIFY(q.exec(QStringLiteral("delete from Point")));
            QVERIFY(q.exec(QStringLiteral("delete from Description")));
        }
        // If Etape had no rows, its full and empty states would be the same and a cut could hide.
        QVERIFY(full.first() > 0);
        for (int k = 0; k < Kills; ++k) {
            QString log;
            QVERIFY2(runAndKill({QStringLiteral("deleteall"), dir.path()}, &log), qPrintable(log));
            QCOMPARE(integrity(quality), QStringLiteral("ok"));
            Connection c(quality, true);
            QList<int> counts;
            for (const char *t : {"Etape", "Point", "Description"})
                counts << c.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(t)))
                              .toInt();
            // The counts are judged together: Etape empty while Point is still full fails, though
            // each count alone would be acceptable.
            QVERIFY2(counts == full || counts == (QList<int> {0, 0, 0}),
                     qPrintable(QStringLiteral("%1 %2 %3")
                                    .arg(counts.at(0))
                                    .arg(counts.at(1))
                                    .arg(counts.at(2))));
        }
    }

    // An import is all or nothing: every row of the file, or none.
    void import()
    {
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString quality = QDir(dir.path()).filePath(QStringLiteral("Qualite.ABS"));
        const QString file = QDir(dir.path()).filePath(QStringLiteral("registre.csv"));
        constexpr int Rows = 20000;
        {
            // The file closes at the end of the block, which writes out its last buffered lines
            // before the worker reads it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("DATE;PERSONNE;GRAVITE_PATIENT\n");
            for (int i = 0; i < Rows; ++i)
                f.write("01/01/2025;Personne " + QByteArray::number(i) + ";1\n");
        }
        for (int k = 0; k < Kills; ++k) {
            QString log;
            QVERIFY2(runAndKill({QStringLiteral("import"), dir.path(), file}, &log), qPrintable(log));
            QCOMPARE(integrity(quality), QStringLiteral("ok"));
            Connection c(quality, true);
            const int ncs = c.scalar(QStringLiteral("select count(*) from NonConformite")).toInt();
            const int steps = c.scalar(QStringLiteral("select count(*) from Etape_NonConformite")).toInt();
            // One line of the file is expected to give one non-conformity and one step. An import
            // added on top of an earlier one, 40000 rows, is refused as well.
            QVERIFY2((ncs == 0 && steps == 0) || (ncs == Rows && steps == Rows),
                     qPrintable(QStringLiteral("%1 non-conformities, %2 steps").arg(ncs).arg(steps)));
        }
    }

    void upgrade()
    {
        QTemporaryDir older, delivered;
        QString error;
        QVERIFY(storage::writeOlderLayout(older.path(), seedDir(), &error));
        QVERIFY(copyDeliveredFiles(delivered.path()));
        QMap<QString, QStringList> layouts; // the two layouts each file may have
        // Takes the reference layouts, one old and one new for each database, from folders that
        // are not passed to the worker.
        for (const QString &name : {QStringLiteral("Datas.ABS"), QStringLiteral("Qualite.ABS")}) {
            Connection o(QDir(older.path()).filePath(name), true);
            Connection d(QDir(delivered.path()).filePath(name), true);
            layouts[name + QStringLiteral(" old")] = layoutOf(o.db());
            layouts[name + QStringLiteral(" new")] = layoutOf(d.db());
        }
        QTemporaryDir dir;
        // A fresh folder for each round, so an upgrade finished in one round cannot pass for the
        // work of the next.
        for (int k = 0; k < Kills; ++k) {
            const QString round = QDir(dir.path()).filePath(QString::number(k));
            QVERIFY(QDir().mkpath(round));
            QString log;
            QVERIFY2(runAndKill({QStringLiteral("upgrade"), round, seedDir()}, &log),
                     qPrintable(log));
            const QStringList done = QDir(round).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QString &sub : done) {
                // A name ending in .tmp marks a folder not yet complete, so its contents may be in
                // any state. If no other folder exists, the round checks nothing more.
                if (sub.endsWith(QLatin1String(".tmp")))
                    continue;
                for (const QString &name :
                     {QStringLiteral("Datas.ABS"), QStringLiteral("Qualite.ABS")}) {
                    const QString file = QDir(QDir(round).filePath(sub)).filePath(name);
                    QCOMPARE(integrity(file), QStringLiteral("ok"));
                    Connection c(file, true);
                    const QStringList layout = layoutOf(c.db());
                    // Each file is judged alone: Datas.ABS in the new layout beside Qualite.ABS in
                    // the old one passes.
                    QVERIFY2(layout == layouts.value(name + QStringLiteral(" old"))
                                 || layout == layouts.value(name + QStringLiteral(" new")),
                             qPrintable(file));
                }
            }
        }
    }

    // A restore killed at any moment leaves the file in place, sound, and
    // either as it was or as the backup put back.
    void restore()
    {
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString quality = QDir(dir.path()).filePath(QStringLiteral("Qualite.ABS"));
        const QString backups = storage::dossierSauvegardes(dir.path());
        QVERIFY(QDir().mkpath(backups));
        const QString a = QDir(backups).filePath(QStringLiteral("Qualite-20261201-080000.ABS"));
        const QString b = QDir(backups).filePath(QStringLiteral("Qualite-20261202-080000.ABS"));
        QVERIFY(QFile::copy(quality, a));
        {
            Connection c(quality);
            QSqlQuery q(c.db());
            QVERIFY(q.exec(QStringLiteral("insert into Service (SE_NOM) values ('Oncologie B')")));
        }
        // Copied after the connection is closed, so the insert is in the file itself. From here on
        // the file in place equals b, and a kill before the first restore passes too.
        QVERIFY(QFile::copy(quality, b));
        const QStringList contents = {contentOf(a).join(QLatin1Char('\n')),
                                      contentOf(b).join(QLatin1Char('\n'))};
        for (int k = 0; k < Kills; ++k) {
            QString log;
            QVERIFY2(runAndKill({QStringLiteral("restore"), dir.path(), a, b}, &log),
                     qPrintable(log));
            // Looked at first, because opening a missing SQLite file for writing creates an empty
            // one, which would then pass the integrity check.
            QVERIFY(QFileInfo(quality).isFile());
            QCOMPARE(integrity(quality), QStringLiteral("ok"));
            QVERIFY(contents.contains(contentOf(quality).join(QLatin1Char('\n'))));
        }
    }

    // Killed while it writes the stage list as PDF, again and again: the
    // file is either absent or a whole document, never a cut one.
    void pdfReport()
    {
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString pdf = QDir(dir.path()).filePath(QStringLiteral("etapes.pdf"));
        for (int k = 0; k < Kills; ++k) {
            QString log;
            QVERIFY2(runAndKill({QStringLiteral("report"), dir.path()}, &log), qPrintable(log));
            // Takes any name ending in .pdf, so a half-written document under a second such name
            // fails too. No PDF at all is a valid outcome.
            const QStringList pdfs = QDir(dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
            QVERIFY2(pdfs.isEmpty() || pdfs == QStringList {QStringLiteral("etapes.pdf")},
                     qPrintable(pdfs.join(QLatin1Char(' '))));
            if (pdfs.isEmpty())
                continue;
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QVERIFY(bytes.startsWith("%PDF"));
            // A cut file still begins with %PDF, so the end decides: %%EOF is the closing mark,
            // and trimmed drops the line end that may follow it.
            QVERIFY2(bytes.trimmed().endsWith("%%EOF"), "a cut PDF under the name asked for");
        }
    }
};

QTEST_GUILESS_MAIN(TestKilled)
#include "tst_killed.moc"
