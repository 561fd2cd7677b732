// Where the data lives: --data, OLMU_DATA, the program's folder when it holds
// the files and can be written, else the user's folder, created at the first
// start from the delivered files; the settings file follows the data folder.
#include "storage/DossierDonnees.h"
#include "storage/Settings.h"
#include "support/StorageTestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;
using namespace olmu::storage;

namespace {

// Parent folders are made first, so a test can name a file in a tree that does not exist yet.
// Existing content is truncated. True means every byte was accepted, so a short write counts as a
// failure.
bool ecrit(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestDossierDonnees : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function and every data row. The current data folder is state of the
    // whole process, so a folder set by one test would otherwise still be in force in the next,
    // after its temporary directory is gone.
    void cleanup() { setDossierDonneesCourant(QString()); }

    void choix_data();
    void choix();
    void programmeEnLectureSeule();
    void premierDemarrage_data();
    void premierDemarrage();
    void dossierDonneManquant();
    void fichiersLivres_data();
    void fichiersLivres();
    void reglagesDansLeDossierDeDonnees();
    void installationParLeSysteme();
};

void TestDossierDonnees::choix_data()
{
    QTest::addColumn<bool>("option");
    QTest::addColumn<bool>("variable");
    QTest::addColumn<bool>("programmeAvecDonnees");
    QTest::addColumn<int>("attendu");

    // The origins travel as int because a QTest column needs a type known to Qt's meta-type
    // system; the result is cast the same way before it is compared.
    const int opt = int(OrigineDonnees::Option);
    const int env = int(OrigineDonnees::Environnement);
    const int port = int(OrigineDonnees::Portable);
    const int util = int(OrigineDonnees::Utilisateur);
    // All three sources are present here, so only precedence can decide. Later rows take sources
    // away one at a time: without the option the variable wins, and without both the program's
    // folder wins if it holds a file.
    QTest::newRow("--data avant tout") << true << true << true << opt;
    QTest::newRow("--data sans variable") << true << false << false << opt;
    QTest::newRow("OLMU_DATA avant le dossier du programme") << false << true << true << env;
    QTest::newRow("OLMU_DATA seule") << false << true << false << env;
    QTest::newRow("dossier du programme qui a les fichiers") << false << false << true << port;
    QTest::newRow("programme sans fichiers : dossier de l'utilisateur")
        << false << false << false << util;
}

void TestDossierDonnees::choix()
{
    QFETCH(bool, option);
    QFETCH(bool, variable);
    QFETCH(bool, programmeAvecDonnees);
    QFETCH(int, attendu);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString programme = tmp.filePath(QStringLiteral("prog"));
    // The option and variable folders are named but never created. The choice must therefore rest
    // on what was asked for, not on whether the folder exists; prepareDossierDonnees deals with a
    // missing one.
    const QString optionDir = tmp.filePath(QStringLiteral("opt"));
    const QString variableDir = tmp.filePath(QStringLiteral("env"));
    const QString utilisateur = tmp.filePath(QStringLiteral("home/Olmu"));
    QVERIFY(QDir().mkpath(programme));
    // One of the two data files is enough for the program's folder to count as holding the data;
    // programmeEnLectureSeule does the same with the other file.
    if (programmeAvecDonnees)
        QVERIFY(ecrit(QDir(programme).filePath(QStringLiteral("Datas.ABS")), "x"));

    // A source that is not given is passed as a null string, so the false columns stand for an
    // absent option or an unset variable.
    const ChoixDonnees c
        = choisitDossierDonnees(option ? optionDir : QString(), variable ? variableDir : QString(),
                                programme, utilisateur);
    QCOMPARE(int(c.origine), attendu);
    // Maps each origin to the folder it must yield, so a data row needs to state only the origin.
    // With attendu equal to the Environnement value, for example, the expected folder is the one
    // ending in env.
    const QHash<int, QString> dossiers {{int(OrigineDonnees::Option), optionDir},
                                        {int(OrigineDonnees::Environnement), variableDir},
                                        {int(OrigineDonnees::Portable), programme},
                                        {int(OrigineDonnees::Utilisateur), utilisateur}};
    QCOMPARE(c.dossier, QDir(dossiers.value(attendu)).absolutePath());
    // Choosing creates nothing.
    QVERIFY(!QFileInfo::exists(utilisateur));
    // Hidden entries are listed too, so a file left behind while testing whether the folder can be
    // written would show up here.
    QCOMPARE(QDir(programme).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             programmeAvecDonnees ? QStringList {QStringLiteral("Datas.ABS")} : QStringList {});
}

void TestDossierDonnees::programmeEnLectureSeule()
{
    QTemporaryDir tmp;
    const QString programme = tmp.filePath(QStringLiteral("prog"));
    QVERIFY(ecrit(QDir(programme).filePath(QStringLiteral("Qualite.ABS")), "x"));
    // Read and execute without write: the files inside can still be found, but none can be
    // created. That leaves the missing write right as the sole reason to turn the folder down.
    QVERIFY(QFile::setPermissions(programme, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const bool inscriptible = dossierInscriptible(programme);
    // An administrator can write despite the permission bits, and then the case cannot be set up.
    // The rights are put back before QSKIP because QSKIP returns at once.
    if (inscriptible) {
        QFile::setPermissions(programme, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                             | QFileDevice::ExeOwner);
        QSKIP("Les droits du dossier ne s'appliquent pas à cet utilisateur (administrateur).");
    }
    const ChoixDonnees c = choisitDossierDonnees({}, {}, programme, tmp.filePath("u"));
    // The rights come back before the comparisons, since a failed QCOMPARE leaves the function and
    // QTemporaryDir could not empty a folder it may not write to.
    QFile::setPermissions(programme, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                         | QFileDevice::ExeOwner);
    QCOMPARE(c.origine, OrigineDonnees::Utilisateur);
    // Its files are the ones delivered to the user's folder.
    QCOMPARE(dossierLivre(programme), QDir(programme).absolutePath());
}

void TestDossierDonnees::premierDemarrage_data()
{
    QTest::addColumn<QByteArray>("principalExistant"); // empty: no folder yet
    QTest::addColumn<QByteArray>("principalAttendu");
    QTest::newRow("dossier créé, fichiers livrés copiés") << QByteArray() << QByteArray("principal");
    // Here the user's folder already holds Datas.ABS but not Qualite.ABS. Each file must be judged
    // by itself: "a moi" survives although the delivered content is "principal", and the missing
    // file is still copied.
    QTest::newRow("fichier de l'utilisateur gardé, l'autre copié")
        << QByteArray("a moi") << QByteArray("a moi");
}

void TestDossierDonnees::premierDemarrage()
{
    QFETCH(QByteArray, principalExistant);
    QFETCH(QByteArray, principalAttendu);
    QTemporaryDir tmp;
    const QString livres = tmp.filePath(QStringLiteral("share/olmu"));
    QVERIFY(ecrit(QDir(livres).filePath(QStringLiteral("Datas.ABS")), "principal"));
    QVERIFY(ecrit(QDir(livres).filePath(QStringLiteral("Qualite.ABS")), "qualite"));
    // The choice is filled in by hand, so this test depends only on the preparation step and not
    // on how the folder was picked.
    ChoixDonnees c;
    c.dossier = tmp.filePath(QStringLiteral("home/.local/share/Olmu"));
    c.origine = OrigineDonnees::Utilisateur;
    // Writing this file also creates the user's folder. In the other row nothing exists below the
    // temporary directory on that side, so the preparation must create the whole chain of parents.
    if (!principalExistant.isEmpty())
        QVERIFY(ecrit(QDir(c.dossier).filePath(QStringLiteral("Datas.ABS")), principalExistant));

    QString error;
    QVERIFY2(prepareDossierDonnees(c, livres, &error), qPrintable(error));
    const QDir dir(c.dossier);
    QCOMPARE(test::fileBytes(dir.filePath(QStringLiteral("Datas.ABS"))), principalAttendu);
    QCOMPARE(test::fileBytes(dir.filePath(QStringLiteral("Qualite.ABS"))), QByteArray("qualite"));
    // Only the two files: no temporary copy left.
    QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList {QStringLiteral("Datas.ABS"), QStringLiteral("Qualite.ABS")}));
#ifndef Q_OS_WIN
    // Checked only when prepareDossierDonnees made the folder itself; in the other row ecrit made
    // it, with the process's default rights. Masking the group and other read bits must leave
    // nothing.
    if (principalExistant.isEmpty())
        QCOMPARE(QFileInfo(c.dossier).permissions()
                     & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
#endif
    // The delivered files are untouched.
    QCOMPARE(test::fileBytes(QDir(livres).filePath(QStringLiteral("Datas.ABS"))),
             QByteArray("principal"));
}

void TestDossierDonnees::dossierDonneManquant()
{
    QTemporaryDir tmp;
    ChoixDonnees c;
    c.dossier = tmp.filePath(QStringLiteral("absent"));
    // The origin makes the difference: the same missing folder would be created for Utilisateur,
    // but one named by option must be refused, as it may be a typing mistake.
    c.origine = OrigineDonnees::Option;
    QString error;
    QVERIFY(!prepareDossierDonnees(c, {}, &error));
    QCOMPARE(error, QStringLiteral("Le dossier « %1 » n'existe pas.")
                        .arg(QDir::toNativeSeparators(c.dossier)));
    // A folder someone named is never created.
    QVERIFY(!QFileInfo::exists(c.dossier));
}

void TestDossierDonnees::fichiersLivres_data()
{
    QTest::addColumn<bool>("installes");
    QTest::addColumn<bool>("aCote");
    QTest::addColumn<QString>("attendu");
    // Both places hold a file in this row, so it also fixes the order: the installed share folder
    // wins over the files beside the program.
    QTest::newRow("installés sous ../share/olmu") << true << true << "share/olmu";
    QTest::newRow("dossier copié") << false << true << "bin";
    QTest::newRow("aucun") << false << false << "";
}

void TestDossierDonnees::fichiersLivres()
{
    QFETCH(bool, installes);
    QFETCH(bool, aCote);
    QFETCH(QString, attendu);
    QTemporaryDir tmp;
    const QString bin = tmp.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    if (installes)
        QVERIFY(ecrit(tmp.filePath(QStringLiteral("share/olmu/Datas.ABS")), "x"));
    if (aCote)
        QVERIFY(ecrit(QDir(bin).filePath(QStringLiteral("Datas.ABS")), "x"));
    // An empty expectation stays an empty string. Joined to the temporary directory, it would name
    // that directory instead of saying that nothing was found.
    QCOMPARE(dossierLivre(bin), attendu.isEmpty() ? QString() : QDir(tmp.filePath(attendu)).absolutePath());
}

void TestDossierDonnees::reglagesDansLeDossierDeDonnees()
{
    QTemporaryDir tmp;
    // Holds only while no folder has been set, which is why cleanup resets it. In that state the
    // current folder falls back to the one of the running executable.
    QVERIFY(!dossierDonneesEtabli());
    QCOMPARE(dossierDonneesCourant(), QCoreApplication::applicationDirPath());
    setDossierDonneesCourant(tmp.path());
    QCOMPARE(settingsFilePath(), QDir(tmp.path()).filePath(QStringLiteral("olmu.ini")));
    // Gives the configuration a value to save. It is a global that cleanup does not touch, so it
    // is set back at the end of the test.
    RechercheMajAuDemarrage = true;
    QVERIFY(EcritConfiguration());
    QVERIFY(QFileInfo::exists(QDir(tmp.path()).filePath(QStringLiteral("olmu.ini"))));
    RechercheMajAuDemarrage = false;
}

void TestDossierDonnees::installationParLeSysteme()
{
    QTemporaryDir tmp;
    const QString bin = tmp.filePath(QStringLiteral("usr/bin"));
    QVERIFY(ecrit(tmp.filePath(QStringLiteral("usr/share/olmu/Datas.ABS")), "x"));
    QVERIFY(QDir().mkpath(bin));
    // Delivered files alone (an installer that leaves updates to the program).
    QVERIFY(!installationSysteme(bin));
    // The same tree is asked twice with just this marker file added in between, so the changed
    // answer can come from nothing else.
    QVERIFY(ecrit(tmp.filePath(QStringLiteral("usr/share/olmu/installation-systeme")), "paquet\n"));
    QVERIFY(installationSysteme(bin));
    QVERIFY(messageMiseAJourSysteme(QStringLiteral("3.1")).contains(QStringLiteral("3.1")));
}

QTEST_GUILESS_MAIN(TestDossierDonnees)
#include "tst_dossierdonnees.moc"
