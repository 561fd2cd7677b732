// One running copy per user and program folder.
#include "app/SingleInstance.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace olmu;

namespace {

// True when a running copy listens for the folder (connecting asks nothing).
bool listening(const QString &programDir)
{
    QLocalSocket socket;
    socket.connectToServer(SingleInstance::serverName(programDir));
    const bool ok = socket.waitForConnected(500);
    socket.abort();
    return ok;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void namePerFolder();
    void secondGuardAsksTheFirst();
    void secondProgramEndsAtOnce();
};

void TestSingleInstance::namePerFolder()
{
    QTemporaryDir a, b;
    QCOMPARE(SingleInstance::serverName(a.path()), SingleInstance::serverName(a.path() + "/."));
    QVERIFY(SingleInstance::serverName(a.path()) != SingleInstance::serverName(b.path()));
}

void TestSingleInstance::secondGuardAsksTheFirst()
{
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstance>(dir.path());
    QVERIFY(first->isPrimary());
    QSignalSpy raised(first.get(), &SingleInstance::activationRequested);

    SingleInstance second(dir.path());
    QVERIFY(!second.isPrimary());
    // The new copy waits for the answer of the running one, whose loop runs here.
    std::atomic<int> answered {-1};
    std::thread starter([&] { answered = second.activateRunning(10000) ? 1 : 0; });
    QTRY_COMPARE_WITH_TIMEOUT(raised.size(), 1, 15000);
    starter.join();
    QCOMPARE(answered.load(), 1);

    // Once the first has ended, the next copy runs.
    first.reset();
    SingleInstance next(dir.path());
    QVERIFY(next.isPrimary());
}

void TestSingleInstance::secondProgramEndsAtOnce()
{
    QTemporaryDir dir;
    QVERIFY(test::copyDeliveredFiles(dir.path()));
    const QString program = dir.filePath(QStringLiteral("olmu"));
    QVERIFY(QFile::copy(QStringLiteral(OLMU_PROGRAM_FILE), program));
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    auto launch = [&](QProcess &p) {
        p.setProcessEnvironment(env);
        p.setProgram(program);
        p.start();
        return p.waitForStarted(10000);
    };

    QProcess first;
    QVERIFY(launch(first));
    QTRY_VERIFY_WITH_TIMEOUT(listening(dir.path()), 30000);
    // A copy that opened the files would stop on the missing file: the
    // second copy must not even look at them.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("Datas.ABS"))));

    QProcess second;
    QVERIFY(launch(second));
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    // A copy that ended abruptly leaves nothing that blocks the next start.
    first.kill();
    QVERIFY(first.waitForFinished(10000));
    QVERIFY(test::copyDeliveredFiles(dir.path()));
    QProcess third;
    QVERIFY(launch(third));
    QTRY_VERIFY_WITH_TIMEOUT(listening(dir.path()), 30000);
    QCOMPARE(third.state(), QProcess::Running);
    third.kill();
    QVERIFY(third.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
