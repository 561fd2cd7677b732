// olmu-cli run as a separate program: its command line read whole, and the
// backups of both files taken, rotated and put back.
#include "support/TestSupport.h"
#include "storage/Datas_dmd.h"
#include "storage/Sauvegardes.h"
#include "support/StorageTestUtil.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace olmu;
using namespace olmu::test;

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run cli(const QStringList &args)
{
    QProcess p;
    p.setProgram(QDir(programDir()).filePath(QStringLiteral("olmu-cli")));
    p.setArguments(args);
    p.start();
    Run r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString path(const QTemporaryDir &dir, const QString &name)
{
    return QDir(dir.path()).filePath(name);
}

// Overwrites the first page of an index that nothing reads at opening: only
// a check of every page finds it.
bool damageIndex(const QString &file)
{
    return damagePage(file, QStringLiteral("NonConformite_IDX_ORDONNANCIER"));
}

// The delivered files in `dir`, with a snapshot taken by "backup": the
// quality file's snapshot (empty when it failed).
QString deliveredWithSnapshot(const QTemporaryDir &dir)
{
    if (!copyDeliveredFiles(dir.path())
        || cli({QStringLiteral("--data"), dir.path(), QStringLiteral("backup")}).exitCode != 0)
        return {};
    return storage::sauvegardes(dir.path(), QStringLiteral("Qualite.ABS"),
                                storage::GenreSauvegarde::Instantane)
        .value(0);
}

} // namespace

class TestCliBackup : public QObject
{
    Q_OBJECT

private slots:
    void helpGoesToStandardOutput()
    {
        const Run r = cli({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.startsWith(QStringLiteral("Usage : olmu-cli")));
        QVERIFY(r.out.contains(QStringLiteral("restore FICHIER")));
        QCOMPARE(r.err, QString());
    }

    // The folder given after the command is the one opened; the program's
    // own files are not touched.
    void dataFolderAfterTheCommand()
    {
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        {
            Connection c(path(dir, QStringLiteral("Qualite.ABS")));
            QSqlQuery q(c.db());
            QVERIFY(q.exec(QStringLiteral("insert into NonConformite (NC_NUMERO) values (1)")));
        }
        const QByteArray programFile
            = fileBytes(QDir(programDir()).filePath(QStringLiteral("Qualite.ABS")));
        const Run r = cli({QStringLiteral("open"), QStringLiteral("--data"), dir.path()});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains(QStringLiteral("  NonConformite : 1\n")), qPrintable(r.out));
        QCOMPARE(fileBytes(QDir(programDir()).filePath(QStringLiteral("Qualite.ABS"))),
                 programFile);
    }

    void badCommandLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty folder") << QStringList {"--data", "", "open"}
                                      << "Le nom du dossier de données est vide.";
        QTest::newRow("extra argument") << QStringList {"open", "en-trop"}
                                        << "Argument en trop : en-trop";
    }
    void badCommandLines()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        const Run r = cli(args);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.startsWith(error + QLatin1Char('\n') + QStringLiteral("Usage : ")),
                 qPrintable(r.err));
    }

    // "backup" copies both files into Sauvegardes, readable by their owner
    // only; a damaged file is refused at a checked opening (--verify) with
    // the latest backup named; "restore" checks the copy, keeps the damaged file aside and
    // puts the copy back.
    void backupDamageRestore()
    {
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString quality = path(dir, QStringLiteral("Qualite.ABS"));
        const QStringList content = contentOf(quality);

        const Run b = cli({QStringLiteral("--data"), dir.path(), QStringLiteral("backup")});
        QCOMPARE(b.exitCode, 0);
        const QStringList snapshots
            = storage::sauvegardes(dir.path(), QStringLiteral("Qualite.ABS"),
                                   storage::GenreSauvegarde::Instantane);
        QCOMPARE(snapshots.size(), 1);
        QCOMPARE(storage::sauvegardes(dir.path(), QStringLiteral("Datas.ABS"),
                                      storage::GenreSauvegarde::Instantane)
                     .size(),
                 1);
        QVERIFY2(b.out.contains(QDir::toNativeSeparators(snapshots.first())), qPrintable(b.out));
        QCOMPARE(contentOf(snapshots.first()), content);
#ifndef Q_OS_WIN
        QCOMPARE(QFile::permissions(snapshots.first())
                     & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
#endif

        QVERIFY(damagePage(quality, QStringLiteral("Parametres")));
        const QByteArray damaged = fileBytes(quality);
        const Run open = cli({QStringLiteral("--data"), dir.path(), QStringLiteral("open"),
                              QStringLiteral("--verify")});
        QCOMPARE(open.exitCode, 1);
        QVERIFY2(open.err.contains(QStringLiteral("est endommagé")), qPrintable(open.err));
        QVERIFY2(open.err.contains(QDir::toNativeSeparators(snapshots.first())),
                 qPrintable(open.err));
        QCOMPARE(fileBytes(quality), damaged);

        // Not while the program runs on the folder.
        {
            QLockFile running(path(dir, QStringLiteral("olmu.lock")));
            QVERIFY(running.tryLock(0));
            const Run refused = cli({QStringLiteral("restore"), snapshots.first(),
                                     QStringLiteral("--data"), dir.path()});
            QCOMPARE(refused.exitCode, 1);
            QVERIFY2(refused.err.contains(QStringLiteral("fermez-le")), qPrintable(refused.err));
            QCOMPARE(fileBytes(quality), damaged);
        }

        const Run restore = cli({QStringLiteral("restore"), snapshots.first(),
                                 QStringLiteral("--data"), dir.path()});
        QCOMPARE(restore.exitCode, 0);
        QCOMPARE(contentOf(quality), content);
        const QStringList aside = storage::sauvegardes(dir.path(), QStringLiteral("Qualite.ABS"),
                                                       storage::GenreSauvegarde::AvantRestauration);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(fileBytes(aside.first()), damaged);
        QCOMPARE(cli({QStringLiteral("--data"), dir.path(), QStringLiteral("open")}).exitCode, 0);
    }

    // "check" runs the full integrity check of both files: intact, or
    // damaged (exit 1, the latest backup named); other commands skip the
    // check at opening unless given --verify.
    void checkAndVerify()
    {
        QTemporaryDir dir;
        const QString snapshot = deliveredWithSnapshot(dir);
        QVERIFY(!snapshot.isEmpty());
        const QString quality = path(dir, QStringLiteral("Qualite.ABS"));

        const Run sound = cli({QStringLiteral("--data"), dir.path(), QStringLiteral("check")});
        QCOMPARE(sound.exitCode, 0);
        QCOMPARE(sound.out, QStringLiteral("Datas.ABS : intact\nQualite.ABS : intact\n"));

        QVERIFY(damageIndex(quality));
        const Run text = cli({QStringLiteral("--data"), dir.path(), QStringLiteral("check")});
        QCOMPARE(text.exitCode, 1);
        QVERIFY2(text.out.startsWith(
                     QStringLiteral("Datas.ABS : intact\nQualite.ABS : endommagé\n  ")),
                 qPrintable(text.out));
        QVERIFY2(text.err.contains(QStringLiteral("est endommagé")), qPrintable(text.err));
        QVERIFY2(text.err.contains(QDir::toNativeSeparators(snapshot)), qPrintable(text.err));

        const Run json
            = cli({QStringLiteral("check"), QStringLiteral("--json"), QStringLiteral("--data"), dir.path()});
        QCOMPARE(json.exitCode, 1);
        const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("intact")).toBool(true), false);
        const QJsonArray files = o.value(QStringLiteral("fichiers")).toArray();
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0).toObject().value(QStringLiteral("etat")).toString(),
                 QStringLiteral("intact"));
        QCOMPARE(files.at(1).toObject().value(QStringLiteral("etat")).toString(),
                 QStringLiteral("endommage"));
        QCOMPARE(files.at(1).toObject().value(QStringLiteral("derniereSauvegarde")).toString(),
                 QDir::toNativeSeparators(snapshot));

        // The opening reads the header, the layout and the journal only...
        const Run periods = cli({QStringLiteral("--data"), dir.path(), QStringLiteral("periods")});
        QCOMPARE(periods.exitCode, 0);
        // ...unless asked for the check.
        const Run verified = cli({QStringLiteral("--data"), dir.path(), QStringLiteral("periods"),
                                  QStringLiteral("--verify")});
        QCOMPARE(verified.exitCode, 1);
        QVERIFY2(verified.err.contains(QStringLiteral("est endommagé")), qPrintable(verified.err));

        // A damaged file is never copied into the backups.
        const QByteArray damaged = fileBytes(quality);
        const Run backup = cli({QStringLiteral("--data"), dir.path(), QStringLiteral("backup")});
        QCOMPARE(backup.exitCode, 1);
        QVERIFY2(backup.err.contains(QStringLiteral("est endommagé")), qPrintable(backup.err));
        QCOMPARE(storage::sauvegardes(dir.path(), QStringLiteral("Qualite.ABS"),
                                      storage::GenreSauvegarde::Instantane),
                 QStringList {snapshot});
        QCOMPARE(fileBytes(quality), damaged);
    }

    // "open" counts every table: one that cannot be read is an error, the
    // damaged file named with its latest backup, never a count of 0.
    void openSaysWhatItCannotCount()
    {
        QTemporaryDir dir;
        const QString snapshot = deliveredWithSnapshot(dir);
        QVERIFY(!snapshot.isEmpty());
        QVERIFY(damagePage(path(dir, QStringLiteral("Qualite.ABS")), QStringLiteral("Decision")));
        const Run open = cli({QStringLiteral("--data"), dir.path(), QStringLiteral("open")});
        QCOMPARE(open.exitCode, 1);
        QVERIFY2(open.err.contains(QStringLiteral("est endommagé")), qPrintable(open.err));
        QVERIFY2(open.err.contains(QDir::toNativeSeparators(snapshot)), qPrintable(open.err));
        QVERIFY2(!open.out.contains(QStringLiteral("Decision : 0")), qPrintable(open.out));
    }

    // In a folder shared by several users, the restored file keeps the
    // replaced file's permissions and group: the others can still open it.
    void restoreKeepsRightsAndGroup()
    {
#ifndef Q_OS_UNIX
        QSKIP("Permissions and groups are the folder's on this platform");
#else
        QTemporaryDir dir;
        const QString snapshot = deliveredWithSnapshot(dir);
        QVERIFY(!snapshot.isEmpty());
        const QByteArray name = QFile::encodeName(path(dir, QStringLiteral("Qualite.ABS")));
        QCOMPARE(::chmod(name.constData(), 0664), 0);
        // Another group than the user's own, when the user may give one.
        struct stat before;
        QCOMPARE(::stat(name.constData(), &before), 0);
        gid_t other = before.st_gid;
        gid_t groups[64];
        const int n = ::getgroups(64, groups);
        for (int i = 0; i < n; ++i) {
            if (groups[i] != before.st_gid)
                other = groups[i];
        }
        if (other == before.st_gid && ::geteuid() == 0)
            other = before.st_gid == 100 ? 50 : 100;
        if (other != before.st_gid)
            QCOMPARE(::chown(name.constData(), uid_t(-1), other), 0);
        QCOMPARE(::stat(name.constData(), &before), 0);

        const Run r = cli({QStringLiteral("--data"), dir.path(), QStringLiteral("restore"),
                           snapshot});
        QCOMPARE(r.exitCode, 0);
        struct stat after;
        QCOMPARE(::stat(name.constData(), &after), 0);
        QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
        QCOMPARE(after.st_gid, before.st_gid);
        QVERIFY(after.st_ino != before.st_ino); // a new file, put in place whole
#endif
    }

    // A restore never replaces a file that a running olmu-cli has open.
    void restoreWaitsForRunningCommands()
    {
        QTemporaryDir dir;
        const QString snapshot = deliveredWithSnapshot(dir);
        const QString quality = path(dir, QStringLiteral("Qualite.ABS"));
        // A command that holds the files open while it waits for its user
        // (the FTP password, typed on its standard input).
        {
            Connection c(path(dir, QStringLiteral("Datas.ABS")));
            QSqlQuery q(c.db());
            QVERIFY(q.exec(QStringLiteral("update Etablissement set ET_ID = 57")));
        }
        QProcess upload;
        upload.setProgram(QDir(programDir()).filePath(QStringLiteral("olmu-cli")));
        upload.setArguments({QStringLiteral("--data"), dir.path(), QStringLiteral("upload")});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("OLMU_FTP_PASSWORD"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // no keychain: asks
        upload.setProcessEnvironment(env);
        upload.start();
        QVERIFY(upload.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(upload.readAllStandardError().contains("Mot de passe FTP")
                                     || !QDir(dir.path())
                                             .entryList({QStringLiteral("olmu-cli-*.lock")},
                                                        QDir::Files)
                                             .isEmpty(),
                                 30000);
        const QByteArray bytes = fileBytes(quality);
        const Run refused
            = cli({QStringLiteral("--data"), dir.path(), QStringLiteral("restore"), snapshot});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("attendez qu'elle se termine")),
                 qPrintable(refused.err));
        upload.closeWriteChannel(); // no password: the command ends
        QVERIFY(upload.waitForFinished(30000));
        QCOMPARE(fileBytes(quality), bytes);
        // Once it has ended, its lock is gone and the restore runs.
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("olmu-cli-*.lock")}, QDir::Files).isEmpty());
        QCOMPARE(cli({QStringLiteral("--data"), dir.path(), QStringLiteral("restore"), snapshot})
                     .exitCode,
                 0);
    }

    // Copies left unfinished by a killed backup or restore are removed at
    // the next start; finished ones stay.
    void unfinishedCopiesAreRemoved()
    {
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString backups = storage::dossierSauvegardes(dir.path());
        QVERIFY(QDir().mkpath(backups));
        const QStringList leftovers = {
            QDir(backups).filePath(QStringLiteral("Datas-20261214-081502.ABS.tmp")),
            QDir(backups).filePath(QStringLiteral("Datas-20261214-081502.ABS.tmp-journal")),
            QDir(backups).filePath(QStringLiteral("Qualite-maj-20261214-081502.ABS.tmp")),
            path(dir, QStringLiteral("Qualite.ABS.restauration"))};
        for (const QString &f : leftovers) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        }
        const QString kept = QDir(backups).filePath(QStringLiteral("Datas-20261213-081502.ABS"));
        QVERIFY(QFile::copy(path(dir, QStringLiteral("Datas.ABS")), kept));

        // Not while a command-line run may be writing one of them.
        {
            const std::unique_ptr<QLockFile> running = storage::verrouilleCommande(dir.path());
            QVERIFY(running);
            storage::nettoieCopiesInachevees(dir.path());
            for (const QString &f : leftovers)
                QVERIFY2(QFile::exists(f), qPrintable(f));
        }
        storage::nettoieCopiesInachevees(dir.path());
        for (const QString &f : leftovers)
            QVERIFY2(!QFile::exists(f), qPrintable(f));
        QVERIFY(QFile::exists(kept));
    }

    void restoreRefusesWhatIsNotASoundSnapshot_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("pas une base");
        QTest::newRow("damaged copy") << QByteArray();
    }
    void restoreRefusesWhatIsNotASoundSnapshot()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString candidate = path(dir, QStringLiteral("candidat.ABS"));
        if (content.isEmpty()) {
            QVERIFY(QFile::copy(path(dir, QStringLiteral("Qualite.ABS")), candidate));
            QVERIFY(damagePage(candidate, QStringLiteral("Parametres")));
        } else {
            QFile f(candidate);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QByteArray before = fileBytes(path(dir, QStringLiteral("Qualite.ABS")));
        const Run r
            = cli({QStringLiteral("--data"), dir.path(), QStringLiteral("restore"), candidate});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("Le fichier « %1 » n'est pas une base Olmu valide")
                                      .arg(QDir::toNativeSeparators(candidate))),
                 qPrintable(r.err));
        QCOMPARE(fileBytes(path(dir, QStringLiteral("Qualite.ABS"))), before);
    }

    // The first start of a day takes one snapshot of each file; snapshots of
    // the last seven days that have one are kept.
    void dailySnapshotsAreRotated()
    {
        QTemporaryDir dir;
        const std::unique_ptr<TdmdDatas> dm = openDeliveredCopy(dir.path());
        QVERIFY(dm);
        const QString folder = storage::dossierSauvegardes(dir.path());
        QVERIFY(QDir().mkpath(folder));
        const QDate today = QDate::currentDate();
        for (int back = 1; back <= 9; ++back) {
            QFile f(QDir(folder).filePath(
                QStringLiteral("Datas-%1-080000.ABS")
                    .arg(today.addDays(-back).toString(QStringLiteral("yyyyMMdd")))));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList written;
        QString error;
        QVERIFY2(dm->sauvegarde(true, &written, &error), qPrintable(error));
        QCOMPARE(written.size(), 2);
        written.clear();
        QVERIFY(dm->sauvegarde(true, &written, &error));
        QCOMPARE(written.size(), 0); // once a day
        const QStringList kept = storage::sauvegardes(dir.path(), QStringLiteral("Datas.ABS"),
                                                      storage::GenreSauvegarde::Instantane);
        QCOMPARE(kept.size(), 7);
        QVERIFY(kept.first().contains(today.toString(QStringLiteral("yyyyMMdd"))));
        QVERIFY(kept.last().contains(today.addDays(-6).toString(QStringLiteral("yyyyMMdd"))));
    }
};

QTEST_GUILESS_MAIN(TestCliBackup)
#include "tst_clibackup.moc"
