// Opening a file that is held by another program, damaged, or not a
// database of the program at all: a French message naming the file, and
// nothing written.
#include "support/TestSupport.h"
#include "storage/Datas_dmd.h"
#include "storage/Integrite.h"
#include "storage/Sauvegardes.h"
#include "storage/SeedScript.h"
#include "support/StorageTestUtil.h"
#include "storage/Upgrade.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace olmu;
using namespace olmu::test;

namespace {

// File names choose the code path in these tests: upgrade() and fileHeldByAnotherProgram() compare
// a name with this one, and whatever differs from it is handled as the quality file.
const QString MainFile = QStringLiteral("Datas.ABS");
const QString QualityFile = QStringLiteral("Qualite.ABS");

// The choice goes by the file name and never by the content. A quality database copied to
// Datas.ABS is therefore checked as a main file, which the "swapped" row of badFilesAreRefused()
// relies on. The connection lives only for this call.
storage::UpgradeResult upgrade(const QString &path)
{
    Connection c(path);
    return QFileInfo(path).fileName() == MainFile ? storage::upgradeMainFile(c.db(), path)
                                                  : storage::upgradeQualityFile(c.db(), path);
}

// Paths are relative and sorted, so two listings of one folder compare equal whatever order the
// iterator follows. Subfolders are walked too: a copy placed in a backup folder shows up, while a
// new empty folder does not.
QStringList filesOf(const QString &dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Truncation replaces the former content completely. An empty array leaves a file of zero bytes
// and still returns true, since 0 bytes written equals size 0; the "empty main file" row needs
// this.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

// Each test builds its own temporary data folder, spoils or locks one file in it, then opens that
// file through TdmdDatas or the storage functions. The expected result is a precise failure code
// and a French message, and the file is compared with what was recorded beforehand. That record
// has to be taken after the test's own damage and before the opening, otherwise the comparison
// would prove nothing.
class TestOpening : public QObject
{
    Q_OBJECT

private slots:
    // Another program holds the file: within five seconds a message that
    // names the file and says it is in use; nothing is written, no copy.
    void fileHeldByAnotherProgram_data()
    {
        // The lock column is the SQL statement the holding connection runs. The `older` column
        // decides whether the file needs an upgrade, so the refusal is checked both for a file
        // that must be rewritten and for one that is already current.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("lock");
        QTest::addColumn<bool>("older");
        QTest::newRow("older quality file, writer") << QualityFile << "BEGIN IMMEDIATE" << true;
        QTest::newRow("older main file, exclusive") << MainFile << "BEGIN EXCLUSIVE" << true;
        QTest::newRow("current quality file, writer") << QualityFile << "BEGIN IMMEDIATE" << false;
    }
    void fileHeldByAnotherProgram()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, lock);
        QFETCH(bool, older);
        QTemporaryDir dir;
        QString error;
        QVERIFY(older ? storage::writeOlderLayout(dir.path(), seedDir(), &error)
                      : copyDeliveredFiles(dir.path()));
        const QString path = QDir(dir.path()).filePath(fileName);
        // Content and file list are recorded before the lock is taken, because an exclusive lock
        // would also stop this reading.
        const QStringList before = contentOf(path);
        const QStringList files = filesOf(dir.path());

        // SQLite locks belong to a connection, not to a program, so a second connection in this
        // process blocks the opening just as another program would.
        Connection other(path);
        QSqlQuery hold(other.db());
        QVERIFY(hold.exec(lock));
        // Each title is set to itself: the transaction then has rows written but no value changed,
        // and the ROLLBACK further down discards it. Calcul is updated only in the exclusive row,
        // which uses the main file.
        if (lock.contains(QLatin1String("EXCLUSIVE")))
            QVERIFY(hold.exec(QStringLiteral("update Calcul set CA_TITRE = CA_TITRE")));

        TdmdDatas dm;
        dm.setDataDir(dir.path());
        QElapsedTimer timer;
        timer.start();
        const bool opened
            = fileName == MainFile ? dm.OuvreBaseDonnees(&error) : dm.OuvreBaseQualite(&error);
        // Waiting a little for the lock is allowed, hanging is not: the bound covers the whole
        // opening, including any retries.
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY(!opened);
        QCOMPARE(dm.dernierEchec(), storage::EchecOuverture::Occupe);
        // Only the start of the message is compared, so advice may follow it. The path is put in
        // native form because the message shows it that way, with backslashes on Windows.
        QVERIFY2(error.startsWith(QStringLiteral("Le fichier « %1 » est utilisé par un autre "
                                                 "programme")
                                      .arg(QDir::toNativeSeparators(path))),
                 qPrintable(error));

        // The order matters: the lock is given up, the query finished and both sides closed before
        // the content is read again, so that this reading meets no lock and sees what is really in
        // the file.
        QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
        hold.finish();
        other.close();
        dm.closeAll();
        QCOMPARE(contentOf(path), before);
        // Equal lists mean that no backup and no journal was left behind by the refused opening.
        QCOMPARE(filesOf(dir.path()), files);
    }

    // Anything but a database of its kind is refused with the program's
    // message and the engine's reason; the file stays as it was.
    void badFilesAreRefused_data()
    {
        // `kind` says how the file is spoiled, and `content` is used only by the "bytes" rows. The
        // other rows leave it empty, which there does not mean an empty file.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content"); // empty: see `kind`
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty main file") << MainFile << QByteArray() << "bytes";
        QTest::newRow("text as quality file")
            << QualityFile << QByteArray("Bonjour, ceci n'est pas une base.\n") << "bytes";
        QTest::newRow("another program's database") << MainFile << QByteArray() << "foreign";
        QTest::newRow("quality file in place of the main file")
            << MainFile << QByteArray() << "swapped";
        // Every table's columns are checked, not only the tables.
        QTest::newRow("register without its numbers") << QualityFile << QByteArray() << "column";
    }
    void badFilesAreRefused()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString path = QDir(dir.path()).filePath(fileName);
        QString detail;
        if (kind == QLatin1String("bytes")) {
            QVERIFY(writeFile(path, content));
            // SQLite accepts a file of zero bytes as a new, empty database, so it would give no
            // reason of its own. The empty file therefore has its own French reason, while plain
            // text gets the engine's English one.
            detail = content.isEmpty() ? QStringLiteral("fichier vide")
                                       : QStringLiteral("file is not a database");
        } else if (kind == QLatin1String("foreign")) {
            // The delivered file has to go first. The connection then creates a new database at
            // this path; otherwise Carnet would merely be added to a complete main file, which
            // would lack nothing.
            QFile::remove(path);
            Connection c(path);
            QSqlQuery q(c.db());
            QVERIFY(q.exec(QStringLiteral("create table Carnet (NOM text)")));
            detail = QStringLiteral("table Etablissement absente");
        } else if (kind == QLatin1String("column")) {
            Connection c(path);
            QSqlQuery q(c.db());
            // SQLite refuses to drop a column that an index uses, so the indexes naming NC_NUMERO
            // are looked up first. Indexes the engine makes by itself have a null `sql`, which
            // LIKE never matches, so they are not listed.
            QVERIFY(q.exec(QStringLiteral("select name from sqlite_master where type = 'index' "
                                          "and tbl_name = 'NonConformite' "
                                          "and sql like '%NC_NUMERO%'")));
            // The names are collected before anything is dropped, because running another
            // statement on the same query ends the result being read.
            QStringList indexes;
            while (q.next())
                indexes << q.value(0).toString();
            for (const QString &index : indexes)
                QVERIFY(q.exec(QStringLiteral("drop index ") + index));
            QVERIFY2(q.exec(QStringLiteral("alter table NonConformite drop column NC_NUMERO")),
                     qPrintable(q.lastError().text()));
            detail = QStringLiteral("colonne NC_NUMERO absente de la table NonConformite");
        } else {
            // QFile::copy does not overwrite an existing file and would return false here without
            // this removal.
            QFile::remove(path);
            QVERIFY(QFile::copy(QDir(dir.path()).filePath(QualityFile), path));
            // The swapped file is a sound SQLite database, so only the check of its tables can
            // tell that it is the wrong one: the quality file has no table Etablissement.
            detail = QStringLiteral("table Etablissement absente");
        }
        // Taken once the file is spoiled and the connections of the branches above are gone, so
        // the comparison at the end covers only what the upgrade does.
        const QByteArray bytes = fileBytes(path);

        const storage::UpgradeResult r = upgrade(path);
        QVERIFY(!r.ok);
        QCOMPARE(r.echec, storage::EchecOuverture::Invalide);
        // The message is compared as a whole, which shows that the technical reason stays out of
        // it and is found in `detail` alone.
        QCOMPARE(r.error, QStringLiteral("Le fichier « %1 » n'est pas une base Olmu valide")
                              .arg(QDir::toNativeSeparators(path)));
        QCOMPARE(r.detail, detail);
        QCOMPARE(fileBytes(path), bytes);
        // The refusal comes before the copy that precedes an upgrade: not even the backup folder
        // is created.
        QVERIFY(!QFileInfo::exists(storage::dossierSauvegardes(dir.path())));
    }

    // A file that is not a database of the program points to the latest
    // backup, as a damaged one does.
    void invalidFileNamesTheLatestBackup()
    {
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString path = QDir(dir.path()).filePath(MainFile);
        QVERIFY(QDir().mkpath(storage::dossierSauvegardes(dir.path())));
        const QString backup = QDir(storage::dossierSauvegardes(dir.path()))
                                   .filePath(QStringLiteral("Datas-20261210-093000.ABS"));
        // The copy is made before the original is overwritten, so the backup is a real database
        // and only the file in use is bad.
        QVERIFY(QFile::copy(path, backup));
        QVERIFY(writeFile(path, "pas une base"));
        TdmdDatas dm;
        dm.setDataDir(dir.path());
        QString error;
        QVERIFY(!dm.OuvreBaseDonnees(&error));
        QVERIFY2(error.startsWith(QStringLiteral("Le fichier « %1 » n'est pas une base Olmu valide")
                                      .arg(QDir::toNativeSeparators(path))),
                 qPrintable(error));
        // The message gives the complete restore command, with the path in quotes so that a folder
        // name containing spaces can be pasted as it is.
        QVERIFY2(error.contains(QStringLiteral("olmu-cli restore \"%1\"")
                                    .arg(QDir::toNativeSeparators(backup))),
                 qPrintable(error));
    }

    // Something that is not an ordinary file, or a file the user may not
    // read, is refused at once with a French message naming it.
    void notAFileOrNotReadable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder") << "folder" << "est un dossier";
        QTest::newRow("pipe") << "pipe" << "n'est pas un fichier ordinaire";
        QTest::newRow("no right to read") << "rights" << "vous n'avez pas le droit de le lire";
    }
    void notAFileOrNotReadable()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString path = QDir(dir.path()).filePath(MainFile);
        // The delivered file makes room for something else under the same name; a folder or a pipe
        // could not be created while it exists.
        QVERIFY(QFile::remove(path));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("pipe")) {
#ifdef Q_OS_UNIX
            // Opening a pipe to read it blocks until some program writes to it, and none does
            // here. The kind of file must therefore be found out before it is opened, or this row
            // would hang.
            QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), {path}), 0);
#else
            QSKIP("No named pipe in the file system here");
#endif
        } else {
            QVERIFY(QFile::copy(QDir(dir.path()).filePath(QualityFile), path));
            // An empty set of flags removes every right, the owner's included.
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
            // Clearing the rights does not stop an administrator, nor a system where they do not
            // govern reading. If the file still opens, the row is skipped, because the refusal it
            // expects could not happen.
            QFile probe(path);
            if (probe.open(QIODevice::ReadOnly))
                QSKIP("This user reads any file (administrator): rights cannot be tested");
        }
        TdmdDatas dm;
        dm.setDataDir(dir.path());
        QString error;
        QVERIFY(!dm.OuvreBaseDonnees(&error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        QVERIFY2(error.contains(expected), qPrintable(error));
        // The engine's own English text must not reach the user: the cause is found before SQLite
        // is asked to open the file.
        QVERIFY2(!error.contains(QStringLiteral("unable to open")), qPrintable(error));
    }

    // A damaged file is not read as an empty one when it is checked at its
    // opening (olmu-cli --verify, a start after a run that did not end
    // cleanly): the message names it and the latest backup, and the file is
    // not written to.
    void damagedFileIsNotUsed()
    {
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString path = QDir(dir.path()).filePath(QualityFile);
        // Two backups: the newer one is offered.
        QVERIFY(QDir().mkpath(storage::dossierSauvegardes(dir.path())));
        const QString older = QDir(storage::dossierSauvegardes(dir.path()))
                                  .filePath(QStringLiteral("Qualite-20261201-080000.ABS"));
        // The later copy is of the kind taken before an upgrade ("maj") and the earlier one is an
        // ordinary backup, so the latest is searched among both kinds: 10 December wins over 1
        // December.
        const QString newer = QDir(storage::dossierSauvegardes(dir.path()))
                                  .filePath(QStringLiteral("Qualite-maj-20261210-093000.ABS"));
        QVERIFY(QFile::copy(path, older));
        QVERIFY(QFile::copy(path, newer));
        // The damage comes after both copies, which therefore stay sound.
        QVERIFY(damagePage(path, QStringLiteral("Parametres")));
        const QByteArray bytes = fileBytes(path);

        TdmdDatas dm;
        dm.setDataDir(dir.path());
        // Must be set before the opening, since it is the opening that runs the check.
        dm.setVerificationAOuverture(true);
        QString error;
        // The main file is intact and opens normally: damage in one file does not close the other,
        // and the failure code read below is that of the quality file.
        QVERIFY(dm.OuvreBaseDonnees(&error));
        QVERIFY(!dm.OuvreBaseQualite(&error));
        QCOMPARE(dm.dernierEchec(), storage::EchecOuverture::Endommage);
        QVERIFY2(error.startsWith(QStringLiteral("Le fichier « %1 » est endommagé")
                                      .arg(QDir::toNativeSeparators(path))),
                 qPrintable(error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(newer)), qPrintable(error));
        // A table left open here would look empty to its callers, and missing data would pass for
        // no data.
        QVERIFY(!dm.tblParametre->isOpen());
        dm.closeAll();
        QCOMPARE(fileBytes(path), bytes);
    }

    // The opening no longer reads every page: damage where nothing is read
    // at opening is found by the check, which runs when asked for at
    // opening, on its own connection, and before each snapshot, which never
    // copies a damaged file into the backups.
    void damageFoundByTheCheck_data()
    {
        // Each value names the index or table whose page is damaged. In the index row the table
        // itself is not touched, so reading its rows would not be enough to notice the fault.
        QTest::addColumn<QString>("page");
        QTest::newRow("index page") << QStringLiteral("NonConformite_IDX_ORDONNANCIER");
        QTest::newRow("table page") << QStringLiteral("NonConformite");
    }
    void damageFoundByTheCheck()
    {
        QFETCH(QString, page);
        QTemporaryDir dir;
        QVERIFY(copyDeliveredFiles(dir.path()));
        const QString path = QDir(dir.path()).filePath(QualityFile);
        QVERIFY(QDir().mkpath(storage::dossierSauvegardes(dir.path())));
        const QString older = QDir(storage::dossierSauvegardes(dir.path()))
                                  .filePath(QStringLiteral("Qualite-20261201-080000.ABS"));
        QVERIFY(QFile::copy(path, older));
        QVERIFY(damagePage(path, page));
        const QByteArray bytes = fileBytes(path);

        // The quick and the complete check must both see the damage. The main file of the same
        // folder goes through the same calls and must pass, which shows that they do not simply
        // reject everything.
        for (storage::Controle controle : {storage::Controle::Rapide, storage::Controle::Complet}) {
            const storage::EtatFichier etat = storage::verifieFichier(path, controle);
            QVERIFY2(etat.endommage(), qPrintable(etat.detail));
            QVERIFY(!etat.detail.isEmpty());
            QVERIFY(storage::verifieFichier(QDir(dir.path()).filePath(MainFile), controle).sain());
        }
        QVERIFY2(storage::messageEndommage(storage::verifieFichier(path))
                     .contains(QDir::toNativeSeparators(older)),
                 "the latest backup is named");

        {
            TdmdDatas dm;
            dm.setDataDir(dir.path());
            QString error;
            // Without the check the damaged file opens, and even a table outside the damage can be
            // used. The same opening is refused a few lines down, once the check is asked for;
            // closing in between makes it a real second opening.
            QVERIFY2(dm.OuvreBaseQualite(&error, TdmdDatas::Ouverture::FichierSeul),
                     qPrintable(error));
            QVERIFY(dm.ouvreTable(dm.tblPeriodeQualite, &error));
            dm.closeAll();
            dm.setVerificationAOuverture(true);
            QVERIFY(!dm.OuvreBaseQualite(&error, TdmdDatas::Ouverture::FichierSeul));
            QCOMPARE(dm.dernierEchec(), storage::EchecOuverture::Endommage);
            QVERIFY2(error.contains(QDir::toNativeSeparators(older)), qPrintable(error));
        }

        // The check of a start, then the snapshot of the day: the sound file
        // is copied, the damaged one is not.
        const storage::VerificationDemarrage v = storage::verifieEtSauvegarde(dir.path(), true);
        // One file fails and one is copied: a damaged quality file does not prevent the backup of
        // the main file.
        QCOMPARE(v.endommages().size(), 1);
        QCOMPARE(v.endommages().first().chemin, QFileInfo(path).absoluteFilePath());
        QCOMPARE(v.ecrits.size(), 1);
        QVERIFY(v.ecrits.first().contains(QStringLiteral("Datas-")));
        // The list still holds only the copy made before the damage. A copy of the damaged file
        // would be newer and would be offered as the latest backup.
        QCOMPARE(storage::sauvegardes(dir.path(), QualityFile), QStringList {older});

        // The snapshot through the open connections refuses it too.
        TdmdDatas dm;
        // This object does not ask for the check at opening, so both files open and the refusal
        // has to come from the snapshot itself.
        dm.setDataDir(dir.path());
        QString error;
        QVERIFY(dm.OuvreBaseDonnees(&error, TdmdDatas::Ouverture::FichierSeul));
        QVERIFY(dm.OuvreBaseQualite(&error, TdmdDatas::Ouverture::FichierSeul));
        QStringList written;
        // The snapshot returns false as soon as one file is refused, yet `written` still lists the
        // copy that succeeded, here the main file's. A caller must not read false as "nothing
        // written".
        QVERIFY(!dm.sauvegarde(false, &written, &error));
        QVERIFY2(error.contains(QStringLiteral("est endommagé")), qPrintable(error));
        QCOMPARE(written.size(), 1);
        QCOMPARE(storage::sauvegardes(dir.path(), QualityFile), QStringList {older});
        dm.closeAll();
        QCOMPARE(fileBytes(path), bytes);
    }

    // A file that can only be read is used as it is when it needs nothing;
    // one that needs an upgrade is refused with a message naming it.
    void readOnlyFile_data()
    {
        QTest::addColumn<bool>("older");
        QTest::newRow("current layout") << false;
        QTest::newRow("older layout") << true;
    }
    void readOnlyFile()
    {
        QFETCH(bool, older);
        QTemporaryDir dir;
        QString error;
        QVERIFY(older ? storage::writeOlderLayout(dir.path(), seedDir(), &error)
                      : copyDeliveredFiles(dir.path()));
        const QString path = QDir(dir.path()).filePath(QualityFile);
        const QByteArray bytes = fileBytes(path);
        // The second argument opens the file for reading only, which the upgrade reports in
        // `lectureSeule` even when it succeeds.
        Connection c(path, true);
        const storage::UpgradeResult r = storage::upgradeQualityFile(c.db(), path);
        QVERIFY(r.lectureSeule);
        // Being read-only is not a failure in itself: the result is false only for the older
        // layout, which would have to be rewritten.
        QCOMPARE(r.ok, !older);
        if (older) {
            QCOMPARE(r.echec, storage::EchecOuverture::LectureSeule);
            QCOMPARE(r.error, QStringLiteral("Le fichier « %1 » est en lecture seule : il ne peut "
                                             "pas être mis à jour.")
                                  .arg(QDir::toNativeSeparators(path)));
        }
        c.close();
        QCOMPARE(fileBytes(path), bytes);
        QVERIFY(!QFileInfo::exists(storage::dossierSauvegardes(dir.path())));
    }

    // Only the last three copies taken before an upgrade are kept, in the
    // backup folder; those that older versions left beside the file move
    // there too.
    void upgradeCopiesAreRotated()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(storage::writeOlderLayout(dir.path(), seedDir(), &error));
        const QString folder = storage::dossierSauvegardes(dir.path());
        QVERIFY(QDir().mkpath(folder));
        // The content is a single letter because sorting and rotation go by the names, so these
        // need not be databases.
        for (const char *stamp : {"20250101-080000", "20250102-080000", "20250103-080000"})
            QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("Datas-maj-%1.ABS")
                                                         .arg(QLatin1String(stamp))),
                              "x"));
        // The former naming, beside the file. Its stamp, 4 January, is later than the three above,
        // so it must survive the rotation once moved.
        QVERIFY(writeFile(QDir(dir.path()).filePath(QStringLiteral("Datas.ABS.bak-20250104-080000")),
                          "y"));
        const storage::UpgradeResult r = upgrade(QDir(dir.path()).filePath(MainFile));
        QVERIFY2(r.ok, qPrintable(r.texteComplet()));
        // Newest first. Five copies compete: 1, 2 and 3 January, the moved one of 4 January and
        // the one just made. The new one and those of 4 and 3 January stay, the other two are
        // deleted.
        QCOMPARE(storage::sauvegardes(dir.path(), MainFile, storage::GenreSauvegarde::Maj),
                 (QStringList {r.backupPath, QDir(folder).filePath(QStringLiteral(
                                                 "Datas-maj-20250104-080000.ABS")),
                               QDir(folder).filePath(QStringLiteral("Datas-maj-20250103-080000.ABS"))}));
        // The old copy was moved and not duplicated: nothing remains beside the file.
        QVERIFY(!QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("Datas.ABS.bak-20250104-080000"))));
    }
};

QTEST_GUILESS_MAIN(TestOpening)
#include "tst_opening.moc"
