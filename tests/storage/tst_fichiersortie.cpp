// The guard of every output: the program's own files, folders and devices
// are refused however they are named; a file is replaced only once its new
// content is complete, and nothing is left behind otherwise.
#include "storage/FichierSortie.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

using namespace olmu;
using namespace olmu::storage;

namespace {

// A file that is missing or cannot be read gives an empty array, so comparing with a non-empty
// text also proves that the file is there.
QByteArray contenu(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parent folders are not created here, so the folder must already exist. Existing content is
// replaced.
bool ecrit(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Every entry of a folder, hidden ones too.
QStringList entrees(const QString &dir)
{
    // On Unix, System adds broken links and special files, which a plain listing would leave out.
    // Sorting by name makes the list comparable as a whole.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

} // namespace

// The tree under m_racine is built once and shared by all the tests, so a test that writes there
// uses a name of its own or one that the others need only to exist. Tests that count every entry
// take a separate temporary directory.
class TstFichierSortie : public QObject
{
    Q_OBJECT

    QTemporaryDir m_racine;
    QString m_donnees; // a data folder in use
    QString m_ailleurs; // a folder of the user's

    QString donnees(const QString &name) const { return QDir(m_donnees).filePath(name); }
    QString ailleurs(const QString &name) const { return QDir(m_ailleurs).filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_racine.isValid());
        m_donnees = m_racine.filePath(QStringLiteral("Olmu"));
        m_ailleurs = m_racine.filePath(QStringLiteral("Documents"));
        QVERIFY(QDir().mkpath(m_donnees + QStringLiteral("/Sauvegardes/x")));
        QVERIFY(QDir().mkpath(m_donnees + QStringLiteral("/MajAncien")));
        QVERIFY(QDir().mkpath(m_ailleurs));
        // These files must really exist: the hard link made below needs a target, and the refusal
        // tests read them back to show that "donnees" was not overwritten.
        for (const char *name : {"Datas.ABS", "Qualite.ABS", "olmu.ini", "olmu.lock"})
            QVERIFY(ecrit(donnees(QString::fromLatin1(name)), "donnees"));
        // Declares the folder as one in use. The refusals tested below concern this folder, while
        // Documents stays an ordinary place.
        protegeDossier(m_donnees);

        namespace fs = std::filesystem;
        std::error_code ec;
        // The path goes through UTF-16 so that accented characters survive whatever the system's
        // narrow encoding is.
        const auto chemin = [](const QString &s) { return fs::path(s.toStdU16String()); };
        // The link's name and extension have nothing to do with the data, so only following it can
        // reveal the quality file.
        fs::create_symlink(chemin(donnees(QStringLiteral("Qualite.ABS"))),
                           chemin(ailleurs(QStringLiteral("lien.xlsx"))), ec);
        QVERIFY(!ec);
        fs::create_directory_symlink(chemin(m_donnees), chemin(ailleurs(QStringLiteral("raccourci"))), ec);
        QVERIFY(!ec);
        // A hard link has no target to follow: both names are equally the file. It can be
        // recognised only by comparing file identity, not paths. Both folders share one root
        // because hard links cannot cross file systems.
        fs::create_hard_link(chemin(donnees(QStringLiteral("Datas.ABS"))),
                             chemin(ailleurs(QStringLiteral("copie.pdf"))), ec);
        QVERIFY(!ec);
        // The target is never created. Making a symbolic link does not check it, which gives the
        // dangling link of the refusal table.
        fs::create_symlink(chemin(ailleurs(QStringLiteral("absent.pdf"))),
                           chemin(ailleurs(QStringLiteral("orphelin.pdf"))), ec);
        QVERIFY(!ec);
        QVERIFY(ecrit(ailleurs(QStringLiteral("rapport.pdf")), "ancien"));
        fs::create_symlink(chemin(ailleurs(QStringLiteral("rapport.pdf"))),
                           chemin(ailleurs(QStringLiteral("vers-rapport.pdf"))), ec);
        QVERIFY(!ec);
    }

    void refusesWhatIsNotAnOrdinaryOutput_data()
    {
        // Targets are relative to the shared root, and reason is a fragment of the message, so a
        // row fails if the path is refused on other grounds than the intended one.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        const QString fichierOlmu = QStringLiteral("est un fichier d'Olmu");
        QTest::newRow("main file") << QStringLiteral("Olmu/Datas.ABS") << fichierOlmu;
        QTest::newRow("quality file") << QStringLiteral("Olmu/Qualite.ABS") << fichierOlmu;
        QTest::newRow("another case") << QStringLiteral("Olmu/qualite.abs") << fichierOlmu;
        // Windows drops trailing dots and spaces from a name, so this spelling would open
        // Datas.ABS itself there. The next row is similar: on NTFS, a colon addresses a stream
        // inside the same file.
        QTest::newRow("trailing dot and space") << QStringLiteral("Olmu/Datas.ABS. ") << fichierOlmu;
        QTest::newRow("stream name") << QStringLiteral("Olmu/Datas.ABS:flux") << fichierOlmu;
        // SQLite creates its journal, write-ahead log and shared memory files beside the database
        // when it needs them. None exists here, so the name alone must be enough for the refusal.
        QTest::newRow("journal not there yet") << QStringLiteral("Olmu/Qualite.ABS-journal") << fichierOlmu;
        QTest::newRow("write-ahead log") << QStringLiteral("Olmu/Datas.ABS-wal") << fichierOlmu;
        QTest::newRow("shared memory") << QStringLiteral("Olmu/Qualite.ABS-shm") << fichierOlmu;
        QTest::newRow("settings") << QStringLiteral("Olmu/olmu.ini") << fichierOlmu;
        QTest::newRow("lock") << QStringLiteral("Olmu/OLMU.LOCK") << fichierOlmu;
        QTest::newRow("a command's lock") << QStringLiteral("Olmu/olmu-cli-4242.lock") << fichierOlmu;
        QTest::newRow("through a folder link") << QStringLiteral("Documents/raccourci/Qualite.ABS")
                                               << fichierOlmu;
        QTest::newRow("link to the quality file") << QStringLiteral("Documents/lien.xlsx") << fichierOlmu;
        QTest::newRow("hard link to the main file") << QStringLiteral("Documents/copie.pdf")
                                                    << fichierOlmu;
        QTest::newRow("dot segments") << QStringLiteral("Documents/../Olmu/./Datas.ABS") << fichierOlmu;
        QTest::newRow("backup folder") << QStringLiteral("Olmu/Sauvegardes/liste.pdf")
                                       << QStringLiteral("réservé aux sauvegardes");
        // raccourci leads to the data folder, so the real path is Olmu/Sauvegardes/liste.pdf. The
        // folder must be resolved even though the file does not exist yet.
        QTest::newRow("backup folder through a link")
            << QStringLiteral("Documents/raccourci/Sauvegardes/liste.pdf")
            << QStringLiteral("réservé aux sauvegardes");
        QTest::newRow("backup folder, deeper") << QStringLiteral("Olmu/Sauvegardes/x/liste.pdf")
                                               << QStringLiteral("réservé aux sauvegardes");
        QTest::newRow("update folder") << QStringLiteral("Olmu/MajAncien/liste.pdf")
                                       << QStringLiteral("réservé aux mises à jour");
        QTest::newRow("folder") << QStringLiteral("Documents") << QStringLiteral("est un dossier");
        QTest::newRow("dangling link") << QStringLiteral("Documents/orphelin.pdf")
                                       << QStringLiteral("lien vers un fichier qui n'existe pas");
        QTest::newRow("missing folder") << QStringLiteral("Documents/absent/liste.pdf")
                                        << QStringLiteral("n'existe pas");
        QTest::newRow("no name") << QString() << QStringLiteral("Aucun nom de fichier");
    }
    void refusesWhatIsNotAnOrdinaryOutput()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        // An empty name is passed on as it is. Joined to the root, it would become the root folder
        // and be refused for being a folder, not for having no name.
        const QString path = target.isEmpty() ? target : m_racine.filePath(target);
        const QString refus = refusSortie(path);
        QVERIFY2(refus.contains(reason), qPrintable(refus));

        // Nothing is written, the file stays as it was.
        FichierSortie sortie(path);
        QString error;
        // Opening must apply the same check by itself and give the same message, so a caller that
        // never asked refusSortie is still stopped.
        QVERIFY(!sortie.ouvre(&error));
        QCOMPARE(error, refus);
        QCOMPARE(contenu(donnees(QStringLiteral("Qualite.ABS"))), QByteArray("donnees"));
        QCOMPARE(contenu(donnees(QStringLiteral("Datas.ABS"))), QByteArray("donnees"));
    }

    void refusesDevices()
    {
#ifdef Q_OS_UNIX
        const QString refus = refusSortie(QStringLiteral("/dev/null"));
        QVERIFY2(refus.contains(QStringLiteral("n'est pas un fichier ordinaire")), qPrintable(refus));
        // A named pipe looks like an ordinary path, but opening it for writing would wait for a
        // reader. The answer must come from the file's type, without opening it.
        const QString fifo = ailleurs(QStringLiteral("tube.pdf"));
        QVERIFY(QProcess::execute(QStringLiteral("mkfifo"), {fifo}) == 0);
        QVERIFY(refusSortie(fifo).contains(QStringLiteral("n'est pas un fichier ordinaire")));
        QFile::remove(fifo);
#else
        QSKIP("no device path to try on this system");
#endif
    }

    void acceptsOrdinaryTargets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("destination");
        QTest::newRow("new file beside the data")
            << QStringLiteral("Olmu/Liste.pdf") << int(Destination::Utilisateur);
        // The protected names must be matched with their exact suffixes, not by prefix:
        // Datas.ABS-wal is refused, while Datas.ABS.pdf is an output like any other.
        QTest::newRow("name that only begins like a data file")
            << QStringLiteral("Olmu/Datas.ABS.pdf") << int(Destination::Utilisateur);
        QTest::newRow("existing file elsewhere")
            << QStringLiteral("Documents/rapport.pdf") << int(Destination::Utilisateur);
        // The same folder is refused to a user's output; passing Sauvegarde as destination is what
        // opens it.
        QTest::newRow("a backup in its folder")
            << QStringLiteral("Olmu/Sauvegardes/Datas-20261214-081502.ABS") << int(Destination::Sauvegarde);
    }
    void acceptsOrdinaryTargets()
    {
        QFETCH(QString, target);
        QFETCH(int, destination);
        const QString refus = refusSortie(m_racine.filePath(target), Destination(destination));
        QVERIFY2(refus.isEmpty(), qPrintable(refus));
    }

    // The backup destination opens the backup folder and nothing more: the data files and the
    // update folder stay refused, even for a name that does not exist yet.
    void backupsAreRefusedTheDataFiles()
    {
        QVERIFY(!refusSortie(donnees(QStringLiteral("Datas.ABS")), Destination::Sauvegarde).isEmpty());
        QVERIFY(!refusSortie(donnees(QStringLiteral("MajAncien/x.ABS")), Destination::Sauvegarde).isEmpty());
    }

    void replacesOnlyOnceComplete()
    {
        const QString target = ailleurs(QStringLiteral("remplace.txt"));
        QVERIFY(ecrit(target, "ancien"));
        // Readable by the group but not by others, a mix that default rights would be unlikely to
        // give. A private temporary file (600) would lose the group's right and a common default
        // (644) would add the others', so either would fail the check below.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        {
            FichierSortie sortie(target);
            QVERIFY(sortie.ouvre());
            QCOMPARE(sortie.appareil()->write("nouveau"), qint64(7));
            // While it is written, the former content is still the file's.
            QCOMPARE(contenu(target), QByteArray("ancien"));
            QVERIFY(sortie.valide());
        }
        QCOMPARE(contenu(target), QByteArray("nouveau"));
        // The replaced file's permissions are kept.
        QCOMPARE(QFile::permissions(target) & (QFile::ReadGroup | QFile::ReadOther), QFile::ReadGroup);
        // Looked at after the object is destroyed, when any working copy must be gone from the
        // target's folder.
        QCOMPARE(entrees(m_ailleurs).filter(QStringLiteral(".tmp")), QStringList());
    }

    void abandonedOutputLeavesNothing_data()
    {
        QTest::addColumn<bool>("existed");
        QTest::addColumn<bool>("writerFailed"); // else: never validated
        QTest::newRow("new file, writer failed") << false << true;
        QTest::newRow("new file, abandoned") << false << false;
        QTest::newRow("existing file, writer failed") << true << true;
        QTest::newRow("existing file, abandoned") << true << false;
    }
    void abandonedOutputLeavesNothing()
    {
        QFETCH(bool, existed);
        QFETCH(bool, writerFailed);
        // A folder of its own, so that the complete listing can be compared and a leftover under
        // any name is noticed.
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("sortie.pdf"));
        if (existed)
            QVERIFY(ecrit(target, "ancien"));
        {
            // The inner block matters: in the abandoned rows valide is not called, and it is the
            // destructor at the closing brace that must discard the partial content.
            FichierSortie sortie(target);
            QVERIFY(sortie.ouvre());
            sortie.appareil()->write("partiel");
            if (writerFailed) {
                QString error;
                // The second argument tells that the writer failed. Even though the bytes reached
                // the device, valide must then refuse, give a reason and leave the target alone.
                QVERIFY(!sortie.valide(&error, false));
                QVERIFY(!error.isEmpty());
            }
        }
        QCOMPARE(entrees(dir.path()), existed ? QStringList {QStringLiteral("sortie.pdf")} : QStringList());
        if (existed)
            QCOMPARE(contenu(target), QByteArray("ancien"));
    }

    // Putting a finished file in place under the link's own name would replace the link and leave
    // rapport.pdf with its old text. The target must be resolved first, so the test checks both
    // that the link is still a link and that the new text is in the file it points to.
    void linkedFileIsWrittenWhereTheLinkPoints()
    {
        const QString link = ailleurs(QStringLiteral("vers-rapport.pdf"));
        FichierSortie sortie(link);
        QVERIFY(sortie.ouvre());
        sortie.appareil()->write("par le lien");
        QVERIFY(sortie.valide());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contenu(ailleurs(QStringLiteral("rapport.pdf"))), QByteArray("par le lien"));
    }
};

QTEST_MAIN(TstFichierSortie)
#include "tst_fichiersortie.moc"
