// "olmu --version", "olmu --help" and "olmu-cli --version" answer without a
// display (no window system is reachable), take no lock and touch no data:
// the program's folder, the user's home and OLMU_DATA stay as they were.
#include "Version.h"
#include "app/Demarrage.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every entry under `dir` with its size and modification time.
QStringList etat(const QString &dir)
{
    QStringList entries;
    // Hidden and system entries are listed too, so a dot file or a lock left behind shows in the
    // comparison.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f = it.nextFileInfo();
        // The modification time is there for a file rewritten with the same length, which path and
        // size alone would not show.
        entries << QStringLiteral("%1 %2 %3")
                       .arg(f.filePath())
                       .arg(f.size())
                       .arg(f.lastModified().toMSecsSinceEpoch());
    }
    // QDirIterator promises no order, and the lists are compared entry by entry.
    entries.sort();
    return entries;
}

} // namespace

// sansAffichage runs once for each row of its data function and starts the built program as a
// child process; traductionsQt works inside the test process itself.
class TestVersionAide : public QObject
{
    Q_OBJECT

private slots:
    void sansAffichage_data();
    void sansAffichage();
    void traductionsQt();
};

void TestVersionAide::sansAffichage_data()
{
    QTest::addColumn<QString>("programme");
    QTest::addColumn<QStringList>("arguments");
    // A text ending in a line break is the whole expected output; without one it is a fragment to
    // be found in it.
    QTest::addColumn<QString>("attendu");

    const QString version = QStringLiteral(OLMU_FILE_VERSION);
    QTest::newRow("olmu --version") << "olmu" << QStringList {"--version"}
                                    << QStringLiteral("Olmu %1\n").arg(version);
    // The folder named here comes before --version and must not change the answer.
    QTest::newRow("olmu --version --data") << "olmu" << QStringList {"--data", "/nulle/part", "--version"}
                                           << QStringLiteral("Olmu %1\n").arg(version);
    QTest::newRow("olmu --help") << "olmu" << QStringList {"--help"} << "--data <DOSSIER>";
    QTest::newRow("olmu-cli --version") << "olmu-cli" << QStringList {"--version"}
                                        << QStringLiteral("olmu-cli %1\n").arg(version);
    QTest::newRow("olmu-cli --help") << "olmu-cli" << QStringList {"--help"}
                                     << "olmu-cli [--data DOSSIER] where [--json]";
}

void TestVersionAide::sansAffichage()
{
    QFETCH(QString, programme);
    QFETCH(QStringList, arguments);
    QFETCH(QString, attendu);

    QTemporaryDir tmp;
    const QString home = tmp.filePath(QStringLiteral("home"));
    const QString data = tmp.filePath(QStringLiteral("donnees"));
    QVERIFY(QDir().mkpath(home));
    QVERIFY(QDir().mkpath(data));
    const QString programDir = QStringLiteral(OLMU_PROGRAM_DIR);
    // The program folder already holds files, so its state is taken before the start and compared
    // afterwards.
    const QStringList avant = etat(programDir);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No window system at all: building a window application would fail.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME",
                             "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
        env.remove(QString::fromLatin1(name));
    // With the XDG data and configuration variables removed, their standard defaults lie under
    // HOME, so files written there would show up in this empty folder.
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("OLMU_DATA"), data);
    p.setProcessEnvironment(env);
    p.setProgram(QDir(programDir).filePath(programme));
    p.setArguments(arguments);
    p.start();
    // Also false when the program could not be started, so a missing executable stops the test
    // here.
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    QVERIFY2(p.exitStatus() == QProcess::NormalExit, qPrintable(p.readAllStandardError()));
    QCOMPARE(p.exitCode(), 0);
    // The version rows need equality, so one extra line fails them; the help rows, such as "--data
    // <DOSSIER>", need only the fragment.
    QVERIFY2(attendu.endsWith(QLatin1Char('\n')) ? out == attendu : out.contains(attendu),
             qPrintable(out));

    QCOMPARE(etat(programDir), avant);
    // Both folders were created empty, so a single entry here comes from the run.
    QCOMPARE(etat(home), QStringList());
    QCOMPARE(etat(data), QStringList());
}

// Qt's own texts (file dialogs, the text boxes' context menu) in French.
void TestVersionAide::traductionsQt()
{
    // Must come before the lookups below: without a translator, translate() gives back the English
    // source text.
    QVERIFY(olmu::installeTraductionsQt(*QCoreApplication::instance()));
    QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Annuler"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Save As"),
             QStringLiteral("Enregistrer sous"));
    QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Imprimer"));
}

QTEST_GUILESS_MAIN(TestVersionAide)
#include "tst_versionaide.moc"
