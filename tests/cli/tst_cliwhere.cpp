// An installed olmu-cli (program in bin/, delivered files in share/olmu/):
// "where" names the user's data folder and creates nothing; the first
// command that opens the files creates that folder from the delivered files
// and writes nothing beside the program. --data and OLMU_DATA come first.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu::test;

namespace {

// Builds a small installed tree in a temporary folder, with the program in usr/bin, the delivered
// files in usr/share/olmu and an empty home, then runs the copied program in a controlled
// environment. Each test makes its own Installation, calls make() first, then run() as often as
// needed, and examines both the output and the folders left behind. userDir() is only a computed
// path that make() does not create, so finding it after a run means the program created it.
struct Installation
{
    // Owns the whole tree and deletes it at the end; program, home and data all lie below it.
    QTemporaryDir root;
    QString bin() const { return root.filePath(QStringLiteral("usr/bin")); }
    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString userDir() const { return root.filePath(QStringLiteral("home/.local/share/Olmu")); }

    // Stops at the first step that fails and returns false. The folders come first because
    // QFile::copy does not create missing ones; the copy keeps the file's permissions, so the
    // program stays executable.
    bool make()
    {
        if (!root.isValid() || !QDir().mkpath(bin()) || !QDir().mkpath(home()))
            return false;
        const QString share = root.filePath(QStringLiteral("usr/share/olmu"));
        return QDir().mkpath(share)
            && QFile::copy(QDir(programDir()).filePath(QStringLiteral("olmu-cli")),
                           QDir(bin()).filePath(QStringLiteral("olmu-cli")))
            && copyDeliveredFiles(share);
    }

    // Starts the copy in bin(), not the program in the build folder. An empty variable leaves
    // OLMU_DATA unset. When the process fails to start, crashes or exceeds two minutes, the result
    // comes back as constructed, without output.
    CliOutput run(const QStringList &args, const QString &variable = {}) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        // XDG_DATA_HOME takes the place of ~/.local/share, so a value from the session would move
        // the user's folder away from userDir(); an inherited OLMU_DATA would override it as well.
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.remove(QStringLiteral("OLMU_DATA"));
        if (!variable.isEmpty())
            env.insert(QStringLiteral("OLMU_DATA"), variable);
        p.setProcessEnvironment(env);
        p.setProgram(QDir(bin()).filePath(QStringLiteral("olmu-cli")));
        p.setArguments(args);
        p.start();
        CliOutput r;
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
            return r;
        r.code = p.exitCode();
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }
};

QString natif(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

class TestCliWhere : public QObject
{
    Q_OBJECT

private slots:
    void whereNeCreeRien();
    void premiereCommandeCreeLeDossier();
    void ordreDesChoix_data();
    void ordreDesChoix();
};

void TestCliWhere::whereNeCreeRien()
{
    Installation inst;
    QVERIFY(inst.make());
    const CliOutput text = inst.run({QStringLiteral("where")});
    QCOMPARE(text.code, 0);
    // The three paths go through a single arg() call, which replaces the markers in one pass, so a
    // "%2" inside a path would not be replaced in turn.
    const QString expected
        = QStringLiteral("Dossier de données : %1 (dossier de l'utilisateur)\n"
                         "Fichier de réglages : %2\n"
                         "Dossier des sauvegardes : %3\n")
              .arg(natif(inst.userDir()), natif(inst.userDir() + QStringLiteral("/olmu.ini")),
                   natif(inst.userDir() + QStringLiteral("/Sauvegardes")));
    QCOMPARE(QString::fromUtf8(text.out), expected);

    const CliOutput json = inst.run({QStringLiteral("where"), QStringLiteral("--json")});
    QCOMPARE(json.code, 0);
    // Output that is not valid JSON gives an empty object, and the comparisons below then fail on
    // empty strings.
    const QJsonObject o = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(o.value(QStringLiteral("dossierDonnees")).toString(), natif(inst.userDir()));
    QCOMPARE(o.value(QStringLiteral("origine")).toString(),
             QStringLiteral("dossier de l'utilisateur"));
    QCOMPARE(o.value(QStringLiteral("reglages")).toString(),
             natif(inst.userDir() + QStringLiteral("/olmu.ini")));
    QCOMPARE(o.value(QStringLiteral("sauvegardes")).toString(),
             natif(inst.userDir() + QStringLiteral("/Sauvegardes")));

    // Checked after both runs. QDir::Hidden matters here: the data folder would appear under
    // .local, which a plain listing leaves out.
    QVERIFY(QDir(inst.home()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestCliWhere::premiereCommandeCreeLeDossier()
{
    Installation inst;
    QVERIFY(inst.make());
    // The home is still empty at this point, so the files checked below can only come from this
    // command.
    const CliOutput r = inst.run({QStringLiteral("open")});
    QVERIFY2(r.code == 0, r.err.constData());
    QVERIFY(r.out.contains("Datas.ABS"));
    for (const char *name : {"Datas.ABS", "Qualite.ABS"})
        QVERIFY2(QFileInfo(QDir(inst.userDir()).filePath(QLatin1String(name))).isFile(), name);
    // Nothing beside the program, nothing added to the delivered files.
    QCOMPARE(QDir(inst.bin()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList {QStringLiteral("olmu-cli")});
    // Sorted by name, so the comparison does not depend on the order the file system returns.
    QCOMPARE(QDir(inst.root.filePath(QStringLiteral("usr/share/olmu")))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
             (QStringList {QStringLiteral("Datas.ABS"), QStringLiteral("Qualite.ABS")}));

    // A second start finds the folder and keeps what it holds.
    QFile marker(QDir(inst.userDir()).filePath(QStringLiteral("olmu.ini")));
    // olmu.ini is not among the delivered files, so a folder built again from them would have lost
    // it. Its presence is checked afterwards, not its content.
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.write("[Mise à jour]\nRecherche au démarrage=1\n");
    marker.close();
    QCOMPARE(inst.run({QStringLiteral("open")}).code, 0);
    QVERIFY(QFileInfo::exists(marker.fileName()));
}

void TestCliWhere::ordreDesChoix_data()
{
    QTest::addColumn<bool>("option");
    QTest::addColumn<bool>("variable");
    QTest::addColumn<QString>("origine");
    // Both sources are set in this row, to different folders, so the answer tells which one wins.
    QTest::newRow("--data avant OLMU_DATA") << true << true << "option --data";
    QTest::newRow("OLMU_DATA") << false << true << "variable OLMU_DATA";
}

void TestCliWhere::ordreDesChoix()
{
    QFETCH(bool, option);
    QFETCH(bool, variable);
    QFETCH(QString, origine);
    Installation inst;
    QVERIFY(inst.make());
    // Neither folder is created: "where" must still name it, and "open" must fail on it.
    const QString optionDir = inst.root.filePath(QStringLiteral("opt"));
    const QString variableDir = inst.root.filePath(QStringLiteral("env"));
    QStringList args;
    // Placed before the command, so the option and its folder are the first two arguments;
    // args.mid(0, 2) below takes them again for "open".
    if (option)
        args << QStringLiteral("--data") << optionDir;
    args << QStringLiteral("where") << QStringLiteral("--json");
    const CliOutput r = inst.run(args, variable ? variableDir : QString());
    QCOMPARE(r.code, 0);
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    QCOMPARE(o.value(QStringLiteral("origine")).toString(), origine);
    QCOMPARE(o.value(QStringLiteral("dossierDonnees")).toString(),
             natif(option ? optionDir : variableDir));
    // A folder that does not exist is named, never created.
    const CliOutput open = inst.run(QStringList(args.mid(0, option ? 2 : 0)) << QStringLiteral("open"),
                                    variable ? variableDir : QString());
    QCOMPARE(open.code, 1);
    QCOMPARE(QString::fromUtf8(open.err),
             QStringLiteral("Le dossier « %1 » n'existe pas.\n")
                 .arg(natif(option ? optionDir : variableDir)));
    // A chosen folder that is missing must not make the program fall back on creating the user's
    // own.
    QVERIFY(!QFileInfo::exists(inst.userDir()));
}

QTEST_GUILESS_MAIN(TestCliWhere)
#include "tst_cliwhere.moc"
