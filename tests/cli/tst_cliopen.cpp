// "olmu-cli --data DIR open" run as a separate program: both files opened
// (and upgraded) as the program opens them, each table with its row count;
// a missing file ends it with the message on the error output.
#include "storage/SeedScript.h"
#include "storage/Upgrade.h"
#include "support/StorageTestUtil.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;
using namespace olmu::test;

namespace {

// exitCode stays at -1 when the program could not be started, ran out of time or crashed. The
// tests expect 0 or 1, so such a run fails their first comparison and can't pass for a refusal by
// the program itself.
struct Run
{
    int exitCode = -1;
    QStringList out;
    QString err;
};

// Puts --data and the folder ahead of the command, so that a command's own arguments, as in "cost
// 2", stay behind it. The call blocks until the program ends, after which both outputs are read
// whole.
Run runCli(const QString &dataDir, const QStringList &command)
{
    QProcess p;
    p.setProgram(QDir(programDir()).filePath(QStringLiteral("olmu-cli")));
    p.setArguments(QStringList {QStringLiteral("--data"), dataDir} + command);
    p.start();
    Run r;
    // waitForFinished also returns false when the program never started. A run still going after
    // 120 seconds is killed by the destructor of p, so it can't keep files of the temporary folder
    // open.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    // Empty parts are dropped because the line feed that ends the output would otherwise add an
    // empty last element, and the tests compare exact line counts.
    r.out
        = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

Run runOpen(const QString &dataDir)
{
    return runCli(dataDir, {QStringLiteral("open")});
}

// The lines of one file's section: "  Table : count".
QStringList section(const QStringList &out, const QString &file)
{
    const qsizetype start = out.indexOf(file);
    QStringList lines;
    for (qsizetype i = start + 1; start >= 0 && i < out.size() && out.at(i).startsWith(' '); ++i)
        lines << out.at(i);
    return lines;
}

} // namespace

// Each test works on files in its own temporary folder, so none depends on what another left
// behind or on the order they run in.
class TestCliOpen : public QObject
{
    Q_OBJECT

private slots:
    void deliveredFiles()
    {
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        const Run r = runOpen(dir.path());
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));

        const QStringList main = section(r.out, QStringLiteral("Datas.ABS"));
        const QStringList quality = section(r.out, QStringLiteral("Qualite.ABS"));
        QCOMPARE(main.size(), 24); // with the administrator code's table
        QCOMPARE(quality.size(), 12);
        // Two headings and the 24 + 12 tables make 38 lines: a line printed outside the two
        // sections would make the total differ.
        QCOMPARE(r.out.size(), 2 + 24 + 12);
        for (const QString &line :
             {QStringLiteral("  Calcul : 2"), QStringLiteral("  Salaire : 13"),
              QStringLiteral("  TypePrevention : 8"), QStringLiteral("  Version : 0")})
            QVERIFY2(main.contains(line), qPrintable(line));
        for (const QString &line :
             {QStringLiteral("  Decision : 7"), QStringLiteral("  Molecule : 48"),
              QStringLiteral("  NonConformite : 0")})
            QVERIFY2(quality.contains(line), qPrintable(line));
        // SQLite reserves names starting with sqlite_ for its internal tables, which must not be
        // listed among the program's own.
        QVERIFY(!r.out.join('\n').contains(QStringLiteral("sqlite_")));

        // Sorted by table name, whatever the case.
        for (const QStringList &lines : {main, quality}) {
            QStringList sorted = lines;
            // Whole lines are compared, count included, yet the order is that of the names: in
            // "Prevention : 0" and "PreventionDetail : 0" the space after the shorter name sorts
            // before the D.
            std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
                return a.compare(b, Qt::CaseInsensitive) < 0;
            });
            QCOMPARE(lines, sorted);
        }
        // Nothing had to change: no copy was taken.
        QVERIFY(backupsOf(dir.path(), QStringLiteral("Datas.ABS")).isEmpty());
        QVERIFY(backupsOf(dir.path(), QStringLiteral("Qualite.ABS")).isEmpty());
    }

    // The upgraded files must end with the same 24 and 12 tables as the delivered ones, while
    // holding rows of their own: 4 in NonConformite where the delivered file has 0.
    void olderLayoutIsUpgraded()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY2(storage::writeOlderLayout(dir.path(), seedDir(), &error), qPrintable(error));
        const Run r = runOpen(dir.path());
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));

        const QStringList main = section(r.out, QStringLiteral("Datas.ABS"));
        const QStringList quality = section(r.out, QStringLiteral("Qualite.ABS"));
        QCOMPARE(main.size(), 24); // with the administrator code's table
        QCOMPARE(quality.size(), 12);
        for (const QString &line :
             {QStringLiteral("  Calcul : 3"), QStringLiteral("  Prevention : 0"),
              QStringLiteral("  PreventionDetail : 0"), QStringLiteral("  TypePrevention : 8")})
            QVERIFY2(main.contains(line), qPrintable(line));
        for (const QString &line :
             {QStringLiteral("  Molecule : 48"), QStringLiteral("  NonConformite : 4"),
              QStringLiteral("  Etape_NonConformite : 5"), QStringLiteral("  Periode : 3")})
            QVERIFY2(quality.contains(line), qPrintable(line));
        // One copy of each file shows that both were changed; the delivered files, already up to
        // date, leave none.
        QCOMPARE(backupsOf(dir.path(), QStringLiteral("Datas.ABS")).size(), 1);
        QCOMPARE(backupsOf(dir.path(), QStringLiteral("Qualite.ABS")).size(), 1);

        // A second run finds nothing to do.
        const Run again = runOpen(dir.path());
        QCOMPARE(again.exitCode, 0);
        // Equal output means equal counts: an upgrade step run twice that added its rows again
        // would show here, for example as 16 in TypePrevention instead of 8.
        QCOMPARE(again.out, r.out);
        QCOMPARE(backupsOf(dir.path(), QStringLiteral("Datas.ABS")).size(), 1);
        QCOMPARE(backupsOf(dir.path(), QStringLiteral("Qualite.ABS")).size(), 1);
    }

    void missingFile_data()
    {
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QString>("reported");
        QTest::newRow("main file missing")
            << QStringList {QStringLiteral("Datas.ABS")} << QStringLiteral("Datas.ABS");
        QTest::newRow("quality file missing")
            << QStringList {QStringLiteral("Qualite.ABS")} << QStringLiteral("Qualite.ABS");
        QTest::newRow("both missing: only the main file is named")
            << QStringList {QStringLiteral("Datas.ABS"), QStringLiteral("Qualite.ABS")}
            << QStringLiteral("Datas.ABS");
    }
    void missingFile()
    {
        QFETCH(QStringList, removed);
        QFETCH(QString, reported);
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        for (const QString &name : removed)
            QVERIFY(QFile::remove(QDir(dir.path()).filePath(name)));

        const Run r = runOpen(dir.path());
        QCOMPARE(r.exitCode, 1);
        // Both files must be found before anything is printed. With only Qualite.ABS missing, the
        // section of Datas.ABS must not appear either.
        QVERIFY(r.out.isEmpty());
        const QString expected = QStringLiteral("Le fichier de données \"")
            + QDir::toNativeSeparators(QDir(dir.path()).filePath(reported))
            + QStringLiteral("\" n'existe pas, l'application va se terminer !\n");
        // The whole error output is compared, so a second message, for instance about the other
        // file when both are missing, would fail the test.
        QCOMPARE(r.err, expected);
        // Nothing is created in place of a missing file.
        for (const QString &name : removed)
            QVERIFY(!QFile::exists(QDir(dir.path()).filePath(name)));
    }

    // A command opens the files it reads, and only those: each with its
    // checks, so a missing one it needs still stops it.
    void commandOpensTheFilesItReads_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<int>("exitCode");
        const QStringList cost {QStringLiteral("cost"), QStringLiteral("2")};
        const QStringList periods {QStringLiteral("periods")};
        QTest::newRow("cost without the quality file")
            << cost << QStringLiteral("Qualite.ABS") << 0;
        QTest::newRow("cost without the main file") << cost << QStringLiteral("Datas.ABS") << 1;
        QTest::newRow("periods without the main file")
            << periods << QStringLiteral("Datas.ABS") << 0;
        QTest::newRow("periods without the quality file")
            << periods << QStringLiteral("Qualite.ABS") << 1;
        // A backup covers both files, so one missing file is enough to stop it.
        QTest::newRow("backup without the quality file")
            << QStringList {QStringLiteral("backup")} << QStringLiteral("Qualite.ABS") << 1;
    }
    void commandOpensTheFilesItReads()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, removed);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        QVERIFY(QFile::remove(QDir(dir.path()).filePath(removed)));
        const Run r = runCli(dir.path(), command);
        QCOMPARE(r.exitCode, exitCode);
        if (exitCode == 0) {
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
            // An exit code of 0 is not enough: a command that ended without printing a result
            // would pass without this line.
            QVERIFY(!r.out.isEmpty());
        } else {
            QCOMPARE(r.err, QStringLiteral("Le fichier de données \"")
                                + QDir::toNativeSeparators(QDir(dir.path()).filePath(removed))
                                + QStringLiteral("\" n'existe pas, l'application va se terminer !\n"));
        }
        // Checked after successful commands too: SQLite by default creates an empty database when
        // asked to open a file that does not exist.
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath(removed)));
    }

    // "periods" that could not write its figures says so and fails; it
    // never reports the old figures as computed.
    void periodsThatCannotBeWrittenFail()
    {
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString quality = QDir(dir.path()).filePath(QStringLiteral("Qualite.ABS"));
        {
            Connection c(quality);
            QSqlQuery q(c.db());
            // Both dates, 5 and 20 March, fall inside the period inserted next, 1 to 31 March,
            // which is why the last line of the test expects 2. The period is inserted without
            // PE_NB_NC.
            QVERIFY(q.exec(QStringLiteral("insert into NonConformite (NC_NUMERO, NC_DATE) "
                                          "values (1, '2024-03-05'), (2, '2024-03-20')")));
            QVERIFY(q.exec(QStringLiteral(
                "insert into Periode (PE_DEBUT, PE_FIN, PE_NB_PREP, PE_TERMINEE) "
                "values ('2024-03-01', '2024-03-31', 100, 0)")));
        }
        {
            // Another program reads the file inside a transaction: nobody
            // can write until it ends.
            Connection reader(quality);
            QSqlQuery q(reader.db());
            // A plain BEGIN takes no lock in SQLite. The select after it takes the shared one, and
            // the open transaction holds it while the command runs.
            QVERIFY(q.exec(QStringLiteral("BEGIN")));
            QVERIFY(q.exec(QStringLiteral("select count(*) from Periode")) && q.next());
            const Run r = runCli(dir.path(), {QStringLiteral("periods")});
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(QStringLiteral("rien n'a été enregistré")), qPrintable(r.err));
            QVERIFY2(r.err.contains(QDir::toNativeSeparators(quality)), qPrintable(r.err));
            // The select still stands on its row; finish() resets it so that no statement is
            // reading when the transaction ends.
            q.finish();
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
        }
        {
            Connection c(quality, true);
            // isNull tells a figure never written from a stored 0, which toInt() would not.
            QVERIFY(c.scalar(QStringLiteral("select PE_NB_NC from Periode")).isNull());
        }
        // The same command on the same data now succeeds, so the reader's lock was what made the
        // first run fail.
        const Run r = runCli(dir.path(), {QStringLiteral("periods")});
        QCOMPARE(r.exitCode, 0);
        Connection c(quality, true);
        QCOMPARE(c.scalar(QStringLiteral("select PE_NB_NC from Periode")).toInt(), 2);
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCliOpen)
#include "tst_cliopen.moc"
