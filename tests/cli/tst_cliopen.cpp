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
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;
using namespace olmu::test;

namespace {

struct Run
{
    int exitCode = -1;
    QStringList out;
    QString err;
};

Run runOpen(const QString &dataDir)
{
    QProcess p;
    p.setProgram(QDir(programDir()).filePath(QStringLiteral("olmu-cli")));
    p.setArguments({QStringLiteral("--data"), dataDir, QStringLiteral("open")});
    p.start();
    Run r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out
        = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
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
        QCOMPARE(main.size(), 23);
        QCOMPARE(quality.size(), 12);
        QCOMPARE(r.out.size(), 2 + 23 + 12);
        for (const QString &line :
             {QStringLiteral("  Calcul : 2"), QStringLiteral("  Salaire : 13"),
              QStringLiteral("  TypePrevention : 8"), QStringLiteral("  Version : 0")})
            QVERIFY2(main.contains(line), qPrintable(line));
        for (const QString &line :
             {QStringLiteral("  Decision : 7"), QStringLiteral("  Molecule : 48"),
              QStringLiteral("  NonConformite : 0")})
            QVERIFY2(quality.contains(line), qPrintable(line));
        QVERIFY(!r.out.join('\n').contains(QStringLiteral("sqlite_")));

        // Sorted by table name, whatever the case.
        for (const QStringList &lines : {main, quality}) {
            QStringList sorted = lines;
            std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
                return a.compare(b, Qt::CaseInsensitive) < 0;
            });
            QCOMPARE(lines, sorted);
        }
        // Nothing had to change: no copy was taken.
        QVERIFY(backupsOf(dir.path(), QStringLiteral("Datas.ABS")).isEmpty());
        QVERIFY(backupsOf(dir.path(), QStringLiteral("Qualite.ABS")).isEmpty());
    }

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
        QCOMPARE(main.size(), 23);
        QCOMPARE(quality.size(), 12);
        for (const QString &line :
             {QStringLiteral("  Calcul : 3"), QStringLiteral("  Prevention : 0"),
              QStringLiteral("  PreventionDetail : 0")})
            QVERIFY2(main.contains(line), qPrintable(line));
        for (const QString &line :
             {QStringLiteral("  Molecule : 0"), QStringLiteral("  NonConformite : 4"),
              QStringLiteral("  Etape_NonConformite : 5"), QStringLiteral("  Periode : 3")})
            QVERIFY2(quality.contains(line), qPrintable(line));
        QCOMPARE(backupsOf(dir.path(), QStringLiteral("Datas.ABS")).size(), 1);
        QCOMPARE(backupsOf(dir.path(), QStringLiteral("Qualite.ABS")).size(), 1);

        // A second run finds nothing to do.
        const Run again = runOpen(dir.path());
        QCOMPARE(again.exitCode, 0);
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
        QVERIFY(r.out.isEmpty());
        const QString expected = QStringLiteral("Le fichier de données \"")
            + QDir::toNativeSeparators(QDir(dir.path()).filePath(reported))
            + QStringLiteral("\" n'existe pas, l'application va se terminer !\n");
        QCOMPARE(r.err, expected);
        // Nothing is created in place of a missing file.
        for (const QString &name : removed)
            QVERIFY(!QFile::exists(QDir(dir.path()).filePath(name)));
    }
};

QTEST_GUILESS_MAIN(TestCliOpen)
#include "tst_cliopen.moc"
