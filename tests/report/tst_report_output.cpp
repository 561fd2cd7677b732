// Where reports and exports may be written: never over the program's own
// files or a device, and never reported written when the disk was full
// (then nothing is left behind, and a file that was there stays as it was).
#include "register/ExportNc.h"
#include "report/Report.h"
#include "report/ReportRender.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

using namespace olmu;

namespace {

// The outcome of one run of the command-line program. A code of -1 stands for a run that did not
// end by itself (not started, timed out or crashed), which keeps it apart from the 1 the tests
// expect of a refusal.
struct Sortie
{
    int code = -1;
    QString out, err;
};

// Runs the program at OLMU_CLI against dataDir and waits up to two minutes. When it cannot start
// or does not finish in time, the Sortie goes back untouched, with code -1 and empty texts, so a
// check for code 1 fails instead of taking it for a refusal.
Sortie olmuCli(const QString &dataDir, const QStringList &args)
{
    QProcess p;
    p.setProgram(QStringLiteral(OLMU_CLI));
    p.setArguments(QStringList {QStringLiteral("--data"), dataDir} + args);
    p.start();
    Sortie s;
    if (!p.waitForFinished(120000))
        return s;
    // exitCode() means something only after a normal exit; a crash is turned into -1.
    s.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.out = QString::fromUtf8(p.readAllStandardOutput());
    s.err = QString::fromUtf8(p.readAllStandardError());
    return s;
}

// SHA-256 of the whole file, or an empty array when it cannot be opened. An empty file still has a
// 32-byte digest, so a file that vanished or was emptied between two calls no longer matches its
// earlier one.
QByteArray empreinte(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Hidden and system entries are listed too, so that a dot file or a broken link left behind shows
// up. Sorting by name lets two listings be compared directly.
QStringList entrees(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// A document of `pages` pages full of text.
report::Document document(int pages)
{
    report::Layout layout;
    // A page is counted as 38 bands of height 7, that is 266 in height. Six pages therefore take
    // 228 bands.
    for (int i = 0; i < pages * 38; ++i) {
        report::Band b(7);
        b.cell(0, 0, 190, 7, QStringLiteral("Ligne %1 : du texte pour remplir la page, avec des "
                                            "accents éèàç et des chiffres 0123456789")
                                 .arg(i))
            .frame();
        layout.add(b);
    }
    return layout.finish(QStringLiteral("Essai"), QStringLiteral("essai"),
                         {report::Table {QString(), {QStringLiteral("A")}, {{QStringLiteral("x")}}}});
}

// A small file system of its own, nearly full: a tmpfs mounted for the test
// (root only).
class DisquePlein
{
public:
    // Each failing step returns early with m_mounted still false. Callers must ask ok() before
    // using the disk: without the mount, path() points into an ordinary temporary folder with
    // plenty of room.
    DisquePlein()
    {
        if (!m_dir.isValid())
            return;
        // The tmpfs is mounted over the temporary folder itself, so m_dir's paths lead to the
        // small disk. execute() waits for the command and gives a nonzero value both when mount
        // refuses and when it cannot be started.
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=64k"), QStringLiteral("tmpfs"), m_dir.path()})
            != 0)
            return;
        m_mounted = true;
        // Filled but for a few kilobytes.
        QFile filler(path(QStringLiteral("remplissage")));
        // 60 blocks of 1024 bytes take 61,440 of the 65,536 available, which leaves 4,096 before
        // ancien.pdf is added. The loop stops early on a short write. Both files are closed when
        // the constructor ends, so their buffered bytes are flushed before a test lists the
        // folder.
        if (filler.open(QIODevice::WriteOnly)) {
            const QByteArray block(1024, 'x');
            for (int i = 0; i < 60 && filler.write(block) == block.size(); ++i) { }
        }
        // The file that the "replacing a file" case aims at. Its six bytes must still be there
        // after the failed write.
        QFile ancien(path(QStringLiteral("ancien.pdf")));
        if (ancien.open(QIODevice::WriteOnly))
            ancien.write("ancien");
    }
    ~DisquePlein()
    {
        // Unmounting has to come first: m_dir is destroyed after this body, and a folder that is
        // still a mount point cannot be removed.
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_dir.path()});
    }
    bool ok() const { return m_mounted; }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    // Set once mount has succeeded; it also keeps the destructor from unmounting something that
    // was not mounted.
    bool m_mounted = false;
};

// The effective user is what counts for the right to mount. Systems other than Linux answer false,
// which makes the full-disk tests skip.
bool estRoot()
{
#ifdef Q_OS_LINUX
    return geteuid() == 0;
#else
    return false;
#endif
}

} // namespace

// The tests share one data folder, prepared once in initTestCase, and run the program on it as a
// separate process. The refusal tests must leave that folder as they found it, because the
// following rows compare against it again.
class TstReportOutput : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir so that it is destroyed first, before the folder holding its files is
    // removed.
    std::unique_ptr<TdmdDatas> m_dm;
    qint64 m_periode = 0;

private slots:
    void initTestCase()
    {
        report::ensureReportFonts();
        m_dm = test::openDeliveredCopy(m_dir.path());
        QVERIFY(m_dm);
        const QSqlDatabase db = m_dm->dbQualite();
        // i % 28 runs from 0 to 27, so the dates stay between 1 and 28 March 2026 (i = 28 gives 1
        // March again), inside the period inserted below. Each record gets one stage, which gives
        // the detailed outputs something to show.
        for (int i = 1; i <= 60; ++i) {
            const qint64 nc = test::insertNc(db, 1000 + i, QDate(2026, 3, 1).addDays(i % 28));
            test::execOrDie(db, QStringLiteral("Insert into Etape_NonConformite (EN_NC, EN_ETAPE, "
                                               "EN_POINT, EN_DESCRIPTION, EN_DECISION) "
                                               "values (%1, 1, 1, 1, 1)")
                                    .arg(nc));
        }
        test::execOrDie(db, QStringLiteral("Insert into Periode (PE_DEBUT, PE_FIN, PE_TERMINEE) "
                                           "values ('2026-03-01', '2026-03-31', 0)"));
        // Reads back the period just inserted as the highest PE_COMPTEUR, which relies on the
        // counter growing with each insert.
        m_periode = test::storedValue(db, QStringLiteral("Select max(PE_COMPTEUR) from Periode")).toLongLong();
        // The backup folder must exist, so that a refusal to write there cannot come from a
        // missing folder.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Sauvegardes")));
        std::error_code ec;
        // lien.pdf looks like a harmless report name but leads to the register. The error_code
        // form reports a failure through ec rather than by throwing, so the check below can fail
        // the test properly.
        std::filesystem::create_symlink(
            std::filesystem::path(QDir(m_dir.path()).filePath(QStringLiteral("Qualite.ABS")).toStdU16String()),
            std::filesystem::path(QDir(m_dir.path()).filePath(QStringLiteral("lien.pdf")).toStdU16String()), ec);
        QVERIFY(!ec);
    }

    void cliNeverWritesOverTheProgramsFiles_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("target"); // in the data folder
        QTest::addColumn<QString>("protectedFile"); // what must stay as it was
        QTest::addColumn<QString>("reason");
        const QStringList liste {QStringLiteral("export"), QStringLiteral("%P"), QStringLiteral("liste")};
        const QStringList detail {QStringLiteral("export"), QStringLiteral("%P"), QStringLiteral("detail")};
        const QStringList etapes {QStringLiteral("report"), QStringLiteral("stages")};
        const QString qualite = QStringLiteral("Qualite.ABS");
        QTest::newRow("export over the register")
            << liste << qualite << qualite << QStringLiteral("est un fichier d'Olmu");
        QTest::newRow("detailed export over the main file")
            << detail << QStringLiteral("Datas.ABS") << QStringLiteral("Datas.ABS")
            << QStringLiteral("est un fichier d'Olmu");
        // Where file names are case-sensitive this is not the register's own name, yet it must be
        // refused all the same.
        QTest::newRow("export, name in another case")
            << liste << QStringLiteral("QUALITE.abs") << qualite << QStringLiteral("est un fichier d'Olmu");
        QTest::newRow("export over the settings")
            << liste << QStringLiteral("olmu.ini") << qualite << QStringLiteral("est un fichier d'Olmu");
        QTest::newRow("export into the backups")
            << liste << QStringLiteral("Sauvegardes/liste.xlsx") << qualite
            << QStringLiteral("réservé aux sauvegardes");
        QTest::newRow("report into the backups")
            << etapes << QStringLiteral("Sauvegardes/etapes.pdf") << qualite
            << QStringLiteral("réservé aux sauvegardes");
        QTest::newRow("report through a link to the register")
            << etapes << QStringLiteral("lien.pdf") << qualite << QStringLiteral("est un fichier d'Olmu");
    }
    // Takes the protected file's digest and the list of backups, runs the command with --out on
    // the target, then requires code 1, the expected reason on the error output, and the same
    // digest and list as before.
    void cliNeverWritesOverTheProgramsFiles()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, target);
        QFETCH(QString, protectedFile);
        QFETCH(QString, reason);
        command.replaceInStrings(QStringLiteral("%P"), QString::number(m_periode));
        const QString protege = QDir(m_dir.path()).filePath(protectedFile);
        const QByteArray avant = empreinte(protege);
        const QStringList sauvegardes = entrees(QDir(m_dir.path()).filePath(QStringLiteral("Sauvegardes")));
        const Sortie s = olmuCli(m_dir.path(), command + QStringList {QStringLiteral("--out"),
                                                                       QDir(m_dir.path()).filePath(target)});
        QCOMPARE(s.code, 1);
        QVERIFY2(s.err.contains(reason), qPrintable(s.err));
        QCOMPARE(empreinte(protege), avant);
        QCOMPARE(entrees(QDir(m_dir.path()).filePath(QStringLiteral("Sauvegardes"))), sauvegardes);
        // A refusal must come without a temporary file left next to the target.
        QVERIFY(entrees(m_dir.path()).filter(QStringLiteral(".tmp")).isEmpty());
    }

    void cliLeavesADeviceAlone()
    {
#ifdef Q_OS_UNIX
        const Sortie s = olmuCli(m_dir.path(), {QStringLiteral("export"), QString::number(m_periode),
                                                QStringLiteral("liste"), QStringLiteral("--out"),
                                                QStringLiteral("/dev/null")});
        QCOMPARE(s.code, 1);
        QVERIFY2(s.err.contains(QStringLiteral("n'est pas un fichier ordinaire")), qPrintable(s.err));
        // Had the export put a workbook in the device's place, /dev/null would now be a regular
        // file.
        QVERIFY(!QFileInfo(QStringLiteral("/dev/null")).isFile());
        QFile null(QStringLiteral("/dev/null"));
        QVERIFY(null.open(QIODevice::ReadOnly));
        QCOMPARE(null.readAll(), QByteArray()); // still the device, not a workbook
#else
        QSKIP("no device path to try on this system");
#endif
    }

    void fullDiskWritesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("pdf") << QStringLiteral("liste.pdf");
        QTest::newRow("images") << QStringLiteral("liste.png");
        QTest::newRow("workbook") << QStringLiteral("liste.xlsx");
        QTest::newRow("replacing a file") << QStringLiteral("ancien.pdf");
    }
    void fullDiskWritesNothing()
    {
        QFETCH(QString, name);
        if (!estRoot())
            QSKIP("a full disk needs a small file system of its own: mounting one needs root");
        DisquePlein disque;
        if (!disque.ok())
            QSKIP("the small file system could not be mounted (mount -t tmpfs refused)");
        // Taken after the disk was filled, so it already holds the filler and ancien.pdf; the
        // failed write must bring the folder back to exactly this.
        const QStringList avant = entrees(disque.dir());
        QStringList written;
        QString error;
        QVERIFY(!report::writeDocument(document(6), disque.path(name), &written, &error));
        QVERIFY2(error.contains(QStringLiteral("n'a pas pu être écrit"))
                     || error.contains(QStringLiteral("Impossible d'écrire")),
                 qPrintable(error));
        // A set of images is several files, and some may have been written before space ran out.
        // None may be reported, and the listing below shows that none stayed.
        QCOMPARE(written, QStringList());
        QCOMPARE(entrees(disque.dir()), avant);
        QFile ancien(disque.path(QStringLiteral("ancien.pdf")));
        QVERIFY(ancien.open(QIODevice::ReadOnly));
        QCOMPARE(ancien.readAll(), QByteArray("ancien"));
    }

    void fullDiskFailsTheCommands_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("name");
        QTest::newRow("period list") << QStringList {QStringLiteral("report"), QStringLiteral("period"),
                                                     QStringLiteral("%P")}
                                     << QStringLiteral("liste.pdf");
        QTest::newRow("detailed export") << QStringList {QStringLiteral("export"), QStringLiteral("%P"),
                                                         QStringLiteral("detail")}
                                         << QStringLiteral("detail.xlsx");
    }
    void fullDiskFailsTheCommands()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, name);
        if (!estRoot())
            QSKIP("a full disk needs a small file system of its own: mounting one needs root");
        DisquePlein disque;
        if (!disque.ok())
            QSKIP("the small file system could not be mounted (mount -t tmpfs refused)");
        // Only a few kilobytes: smaller than either output.
        command.replaceInStrings(QStringLiteral("%P"), QString::number(m_periode));
        const QStringList avant = entrees(disque.dir());
        // The data folder is on the ordinary disk and only the output goes to the full one, so the
        // command can read its data and fails on writing.
        const Sortie s = olmuCli(m_dir.path(), command + QStringList {QStringLiteral("--out"), disque.path(name)});
        QCOMPARE(s.code, 1);
        QVERIFY(!s.err.isEmpty());
        QCOMPARE(entrees(disque.dir()), avant);
    }

    void failedImageLeavesNoEmptyFile()
    {
        // A picture that cannot be encoded: the writer fails, nothing stays.
        QTemporaryDir dir;
        QString error;
        // A null QImage has nothing to encode, which makes the failure happen in the writer rather
        // than on the path or the disk.
        QVERIFY(!report::writeImage(QImage(), dir.filePath(QStringLiteral("vide.png")), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(entrees(dir.path()), QStringList());
    }
};

QTEST_MAIN(TstReportOutput)
#include "tst_report_output.moc"
