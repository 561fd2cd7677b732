// What the program does for the safety of its files: failed writes shown and
// kept (also when closing), one running copy per data folder whoever starts
// it, settings readable by their owner only, invalid settings and hashes
// refused.
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "app/VerificationDemarrage.h"
#include "common/Prompts.h"
#include "costing/CalculPage.h"
#include "establishment/IdentificationPage.h"
#include "storage/AdminGate.h"
#include "storage/Datas_dmd.h"
#include "storage/Integrite.h"
#include "storage/Sauvegardes.h"
#include "storage/Settings.h"
#include "support/FindChild.h"
#include "support/Screenshot.h"
#include "support/StorageTestUtil.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <sodium.h>

using namespace olmu;

namespace {

bool refuseWrites(QSqlDatabase db, const QString &table)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("CREATE TRIGGER refus_i BEFORE INSERT ON %1 BEGIN "
                                 "SELECT RAISE(ABORT, 'disque plein'); END")
                      .arg(table))
        && q.exec(QStringLiteral("CREATE TRIGGER refus_u BEFORE UPDATE ON %1 BEGIN "
                                 "SELECT RAISE(ABORT, 'disque plein'); END")
                      .arg(table));
}

} // namespace

class TestStorageSafety : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedPromptsGuard> m_prompts;
    std::unique_ptr<TdmdDatas> m_dm;
    std::unique_ptr<TfrmMain> m_w;

    QString ini() const { return m_dir.filePath(QStringLiteral("olmu.ini")); }
    bool start()
    {
        if (!test::copyDeliveredFiles(m_dir.path()))
            return false;
        m_dm = std::make_unique<TdmdDatas>();
        m_dm->setDataDir(m_dir.path());
        m_w = TfrmMain::create(m_dm.get(), ini());
        return m_w != nullptr;
    }
    // The delivered files with a snapshot of the quality file in the backup
    // folder (its path, empty on failure), then the first page of the table
    // or index `page` of the quality file damaged.
    QString damagedQualityWithSnapshot(const QString &page)
    {
        const QString quality = m_dir.filePath(QStringLiteral("Qualite.ABS"));
        const QString folder = m_dir.filePath(QStringLiteral("Sauvegardes"));
        QDir(folder).removeRecursively();
        const QString snapshot = QDir(folder).filePath(QStringLiteral("Qualite-20261213-080000.ABS"));
        if (!test::copyDeliveredFiles(m_dir.path()) || !QDir().mkpath(folder)
            || !QFile::copy(quality, snapshot) || !test::damagePage(quality, page))
            return {};
        return snapshot;
    }

private slots:
    void init() { m_prompts = std::make_unique<ScriptedPromptsGuard>(); }
    void cleanup()
    {
        m_w.reset();
        m_dm.reset();
        m_prompts.reset();
        QFile::remove(ini()); // each test starts without a settings file
    }

    // Each failure is said once, after the event that caused it, naming
    // the file and the reason, and offers to cancel the edit: Yes gives back
    // the stored values, No keeps the edit to be corrected.
    void failedWriteIsShown_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("kept to be corrected") << false;
        QTest::newRow("cancelled") << true;
    }
    void failedWriteIsShown()
    {
        QFETCH(bool, cancel);
        QVERIFY(start());
        QVERIFY(refuseWrites(m_dm->dbMain(), QStringLiteral("Materiel")));
        QVERIFY(m_dm->tblCalcul->locateKey(2));
        DataTable *lines = m_dm->tblMateriel;
        const int count = lines->recordCount();
        QVERIFY(lines->append());
        QVERIFY(lines->setValue(QStringLiteral("MA_NOM"), QStringLiteral("Isolateur 2")));
        QVERIFY(!lines->post());
        QVERIFY(!lines->post()); // a retry in the same event: not shown twice
        QVERIFY((*m_prompts)->asked.isEmpty());
        (*m_prompts)->questionAnswers = {cancel};
        QTRY_COMPARE((*m_prompts)->asked.size(), 1);
        QCOMPARE((*m_prompts)->asked.first().kind, QStringLiteral("question"));
        const QString message = (*m_prompts)->asked.first().text;
        QVERIFY2(message.contains(QDir::toNativeSeparators(m_dm->mainFilePath())),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("disque plein")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("Voulez-vous annuler cette modification ?")),
                 qPrintable(message));
        if (cancel) {
            QCOMPARE(lines->state(), DataTable::Browse);
            QCOMPARE(lines->recordCount(), count);
            QVERIFY(m_dm->tablesEnSaisie().isEmpty());
            // Nothing is left to lose: the program ends without a question.
            QVERIFY(m_w->close());
            QCOMPARE((*m_prompts)->asked.size(), 1);
        } else {
            QCOMPARE(lines->text(QStringLiteral("MA_NOM")), QStringLiteral("Isolateur 2"));
        }
    }

    // A name typed in a window whose write fails: the user cancels it from
    // the question, the field shows the stored name again, and the program
    // ends at once, the file as it was.
    void failedEditInAWindowIsCancelledThenQuit()
    {
        QVERIFY(start());
        m_w->show();
        m_w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        const QString stored = m_dm->tblEtablissement->text(QStringLiteral("ET_NOM"));
        QVERIFY(refuseWrites(m_dm->dbMain(), QStringLiteral("Etablissement")));
        m_w->pgcPresentation()->setCurrentWidget(m_w->identificationPage()->parentWidget());
        auto *nom = test::child<QLineEdit>(m_w.get(), "edtET_NOM");
        QTRY_VERIFY(nom->isVisible());
        QTest::mouseClick(nom, Qt::LeftButton);
        QTest::keyClick(nom, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(nom, QStringLiteral("Clinique"));
        (*m_prompts)->questionAnswers = {true};
        // Leaving the field writes it, which fails.
        QTest::mouseClick(m_w->pgcMain()->tabBar(), Qt::LeftButton, {},
                          m_w->pgcMain()->tabBar()->tabRect(1).center());
        QTRY_COMPARE((*m_prompts)->asked.size(), 1);
        QCOMPARE((*m_prompts)->asked.first().kind, QStringLiteral("question"));
        QTRY_COMPARE(nom->text(), stored);
        QVERIFY(m_dm->tablesEnSaisie().isEmpty());
        QVERIFY(m_w->close());
        QCOMPARE((*m_prompts)->asked.size(), 1);
        QCOMPARE(
            test::storedValue(m_dm->dbMain(), QStringLiteral("SELECT ET_NOM FROM Etablissement"))
                .toString(),
            stored);
    }

    // Files that cannot be written: the start says so once, the program
    // opens them read-only (fields take no entry, a visible mark), nothing
    // fails at the first keystroke and the program ends at once, the files
    // as they were. The engine can be asked to open them read-only (a
    // folder's rights do not stop an administrator); a folder without the
    // right to write is found as well when the rights apply.
    void readOnlyFilesOpenReadOnly_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::newRow("files opened read-only") << true;
        QTest::newRow("folder without the right to write") << false;
    }
    void readOnlyFilesOpenReadOnly()
    {
        QFETCH(bool, forced);
        QTemporaryDir data;
        QVERIFY(test::copyDeliveredFiles(data.path()));
        const QString mainFile = data.filePath(QStringLiteral("Datas.ABS"));
        const QByteArray before = test::fileBytes(mainFile);
        const QFileDevice::Permissions rights = QFile::permissions(data.path());
        struct Restore
        {
            QString path;
            QFileDevice::Permissions rights;
            ~Restore() { QFile::setPermissions(path, rights); }
        } restore {data.path(), rights};
        if (!forced) {
            QVERIFY(QFile::setPermissions(data.path(),
                                          QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadUser | QFileDevice::ExeUser));
            QFile probe(data.filePath(QStringLiteral("sonde")));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.close();
                probe.remove();
                QSKIP("This user writes in any folder (administrator): the read-only opening "
                      "is covered by the row that asks for it.");
            }
        }
        m_dm = std::make_unique<TdmdDatas>();
        m_dm->setDataDir(data.path());
        m_dm->setLectureSeuleForcee(forced);
        m_w = TfrmMain::create(m_dm.get(), ini());
        QVERIFY(m_w);
        m_w->show();
        QVERIFY(m_dm->lectureSeule());
        QCOMPARE((*m_prompts)->messages().size(), 1);
        const QString message = (*m_prompts)->messages().first();
        QVERIFY2(message.contains(QDir::toNativeSeparators(mainFile)), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("lecture seule")), qPrintable(message));
        auto *mark = test::child<QLabel>(m_w.get(), "labLectureSeule");
        QVERIFY(mark->isVisible());
        QVERIFY(mark->text().contains(QStringLiteral("Lecture seule")));
        QVERIFY(m_w->windowTitle().contains(QStringLiteral("lecture seule")));

        // Fields take no entry, on every page.
        QVERIFY(test::child<QLineEdit>(m_w.get(), "edtET_NOM")->isReadOnly());
        QVERIFY(test::child<QLineEdit>(m_w->calculPage(), "edtCA_FT_SURFACE")->isReadOnly());
        QVERIFY(test::child<QLineEdit>(m_w->calculPage(), "edtCA_TITRE")->isReadOnly());
        QVERIFY(!m_dm->tblEtablissement->setValue(QStringLiteral("ET_NOM"), QStringLiteral("X")));
        QVERIFY(m_dm->tablesEnSaisie().isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE((*m_prompts)->asked.size(), 1); // said once

        QVERIFY(m_w->close());
        QCOMPARE((*m_prompts)->asked.size(), 1);
        m_w.reset();
        m_dm.reset();
        QCOMPARE(test::fileBytes(mainFile), before);
    }

    // Closing with an edit that cannot be stored says so and offers to stay.
    void closingWithAFailedEditOffersToStay()
    {
        QVERIFY(start());
        m_w->show();
        QVERIFY(refuseWrites(m_dm->dbMain(), QStringLiteral("Texte")));
        QVERIFY(m_dm->tblTexte->setValue(QStringLiteral("TE_CLUB"), QStringLiteral("Réunion")));

        (*m_prompts)->questionAnswers = {false}; // stay
        QVERIFY(!m_w->close());
        QVERIFY(m_w->isVisible());
        QCOMPARE((*m_prompts)->asked.size(), 1);
        const QString question = (*m_prompts)->asked.first().text;
        QCOMPARE((*m_prompts)->asked.first().kind, QStringLiteral("question"));
        QVERIFY2(question.contains(QStringLiteral("table Texte du fichier « %1 »")
                                       .arg(QDir::toNativeSeparators(m_dm->mainFilePath()))),
                 qPrintable(question));
        QVERIFY(question.contains(QStringLiteral("disque plein")));
        QCOMPARE(m_dm->tblTexte->text(QStringLiteral("TE_CLUB")), QStringLiteral("Réunion"));
        QVERIFY(!QFileInfo::exists(ini())); // nothing of the closing ran
        QCoreApplication::processEvents();
        QVERIFY((*m_prompts)->messages().isEmpty()); // asked once, not twice

        (*m_prompts)->questionAnswers = {true}; // quit anyway
        QVERIFY(m_w->close());
        QVERIFY(QFileInfo::exists(ini()));
    }

    // A damaged file is refused at a start that checks the files at their
    // opening (after a run that did not end cleanly), and its latest backup
    // offered.
    void damagedFileAtStartOffersTheLatestBackup_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("backup put back") << true;
        QTest::newRow("declined") << false;
    }
    void damagedFileAtStartOffersTheLatestBackup()
    {
        QFETCH(bool, accept);
        const QString quality = m_dir.filePath(QStringLiteral("Qualite.ABS"));
        const QString folder = m_dir.filePath(QStringLiteral("Sauvegardes"));
        // Damage the first page of a table: the catalogue still reads.
        const QString snapshot = damagedQualityWithSnapshot(QStringLiteral("Parametres"));
        QVERIFY(!snapshot.isEmpty());

        (*m_prompts)->questionAnswers = {accept};
        m_dm = std::make_unique<TdmdDatas>();
        m_dm->setDataDir(m_dir.path());
        m_dm->setVerificationAOuverture(true);
        m_w = TfrmMain::create(m_dm.get(), ini());
        QVERIFY(!(*m_prompts)->asked.isEmpty());
        const QString question = (*m_prompts)->asked.first().text;
        QVERIFY2(question.contains(QStringLiteral("« %1 » est endommagé")
                                       .arg(QDir::toNativeSeparators(quality))),
                 qPrintable(question));
        QVERIFY(question.contains(QDir::toNativeSeparators(snapshot)));
        QCOMPARE(m_w != nullptr, accept);
        if (accept) {
            QVERIFY(m_dm->tblParametre->isOpen());
            QVERIFY(m_dm->tblParametre->recordCount() > 0);
            QCOMPARE(QDir(folder).entryList({QStringLiteral("Qualite-avant-restauration-*")}).size(),
                     1);
        }
    }

    // Damage that the opening does not read (it no longer reads every page)
    // is found by the check that runs once the window shows: said, with the
    // latest backup offered. Put back, the file is sound and in use again;
    // declined, the file is only read. Either way the day's snapshot copies
    // the sound file and never the damaged one.
    void damageFoundOnceTheWindowShows_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("backup put back") << true;
        QTest::newRow("declined: read only") << false;
    }
    void damageFoundOnceTheWindowShows()
    {
        QFETCH(bool, accept);
        const QString quality = m_dir.filePath(QStringLiteral("Qualite.ABS"));
        const QString folder = m_dir.filePath(QStringLiteral("Sauvegardes"));
        const QString snapshot
            = damagedQualityWithSnapshot(QStringLiteral("NonConformite_IDX_ORDONNANCIER"));
        QVERIFY(!snapshot.isEmpty());

        (*m_prompts)->questionAnswers = {accept};
        m_dm = std::make_unique<TdmdDatas>();
        m_dm->setDataDir(m_dir.path());
        m_w = TfrmMain::create(m_dm.get(), ini());
        QVERIFY(m_w); // the opening does not read the damaged page
        QVERIFY((*m_prompts)->asked.isEmpty());
        m_w->show();
        QSignalSpy done(m_w.get(), &TfrmMain::verificationTerminee);
        m_w->lanceVerification(true);
        QVERIFY(done.wait(20000));

        QVERIFY(!(*m_prompts)->asked.isEmpty());
        const QString question = (*m_prompts)->asked.first().text;
        QCOMPARE((*m_prompts)->asked.first().kind, QStringLiteral("question"));
        QVERIFY2(question.contains(QStringLiteral("« %1 » est endommagé")
                                       .arg(QDir::toNativeSeparators(quality))),
                 qPrintable(question));
        QVERIFY(question.contains(QDir::toNativeSeparators(snapshot)));
        // The damaged file was not copied; the sound one was.
        QCOMPARE(storage::sauvegardes(m_dir.path(), QStringLiteral("Qualite.ABS"),
                                      storage::GenreSauvegarde::Instantane),
                 QStringList {snapshot});
        QCOMPARE(storage::sauvegardes(m_dir.path(), QStringLiteral("Datas.ABS"),
                                      storage::GenreSauvegarde::Instantane)
                     .size(),
                 1);
        QVERIFY(m_dm->tblParametre->isOpen());
        QVERIFY(m_dm->tblParametre->recordCount() > 0);
        QCOMPARE(storage::verifieFichier(quality).sain(), accept);
        QCOMPARE(m_dm->lectureSeule(), !accept);
        QCOMPARE(m_w->findChild<QLabel *>(QStringLiteral("labLectureSeule")) != nullptr, !accept);
        if (accept) {
            QCOMPARE(QDir(folder).entryList({QStringLiteral("Qualite-avant-restauration-*")}).size(),
                     1);
        } else {
            if (!test::screenshotDir().isEmpty())
                test::saveScreenshot(m_w.get(), test::screenshotDir(),
                                     QStringLiteral("endommage-lecture-seule"));
            // Nothing more is written to the damaged file.
            const QByteArray bytes = test::fileBytes(quality);
            QVERIFY(!m_dm->tblService->append());
            QVERIFY2(m_dm->tblService->lastError().contains(QStringLiteral("lecture seule")),
                     qPrintable(m_dm->tblService->lastError()));
            QCOMPARE(test::fileBytes(quality), bytes);
        }
    }

    // After a run that did not end cleanly, the files are checked before
    // they are opened: the lock file it left is taken over and reported.
    void uncleanEndIsFoundAndChecked()
    {
        QTemporaryDir dir;
        QVERIFY(test::copyDeliveredFiles(dir.path()));
        {
            SingleInstance first(dir.path());
            QVERIFY(first.isPrimary());
            QVERIFY(!first.precedenteInterrompue());
        }
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("olmu.lock"))));
        {
            // A lock left by a process that has ended.
            QProcess ended;
            ended.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString()});
            QVERIFY(ended.waitForStarted(20000));
            const qint64 pid = ended.processId();
            QVERIFY(ended.waitForFinished(20000));
            // Written as the lock's owner writes it, the process id replaced.
            QByteArray content;
            {
                QLockFile model(dir.filePath(QStringLiteral("modele.lock")));
                QVERIFY(model.tryLock(0));
                content = test::fileBytes(dir.filePath(QStringLiteral("modele.lock")));
            }
            content = QByteArray::number(pid) + content.mid(content.indexOf('\n'));
            QFile lock(dir.filePath(QStringLiteral("olmu.lock")));
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(content);
        }
        SingleInstance next(dir.path());
        QVERIFY(next.isPrimary());
        QVERIFY(next.precedenteInterrompue());

        if (!test::screenshotDir().isEmpty())
            QTimer::singleShot(0, [] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->objectName() == QLatin1String("dlgVerificationFichiers") && w->isVisible())
                        test::saveScreenshot(w, test::screenshotDir(),
                                             QStringLiteral("verification-apres-interruption"));
            });
        QVERIFY(!verifieApresInterruption(dir.path()));
        QVERIFY(test::damagePage(dir.filePath(QStringLiteral("Qualite.ABS")),
                                 QStringLiteral("NonConformite_IDX_ORDONNANCIER")));
        QVERIFY(verifieApresInterruption(dir.path()));
    }

    // The guard is a lock file beside the database files: a copy held by
    // another user (whose window cannot be reached) keeps this one out.
    void guardIsALockFileBesideTheFiles()
    {
        QTemporaryDir dir;
        QLockFile otherUser(dir.filePath(QStringLiteral("olmu.lock")));
        QVERIFY(otherUser.tryLock(0));
        SingleInstance mine(dir.path());
        QVERIFY(!mine.isPrimary());
        QVERIFY(!mine.activateRunning(300));
        otherUser.unlock();
        SingleInstance next(dir.path());
        QVERIFY(next.isPrimary());
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("olmu.lock"))));
    }

#ifndef Q_OS_WIN
    void settingsReadableByTheirOwnerOnly()
    {
        const QString path = m_dir.filePath(QStringLiteral("reglages.ini"));
        QVERIFY(writeIniValue(path, QStringLiteral("Mise à jour"),
                              QStringLiteral("Recherche au démarrage"), QStringLiteral("1")));
        QCOMPARE(QFile::permissions(path)
                     & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                        | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }
#endif

    void integerSettings_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<qint64>("read");
        QTest::addColumn<bool>("boolean"); // read as a boolean, default false
        QTest::newRow("plain") << "12" << qint64(12) << true;
        QTest::newRow("exponent") << "1e26" << qint64(5) << false;
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << qint64(5) << false;
        QTest::newRow("below the minimum") << "-3" << qint64(5) << true;
        QTest::newRow("trailing text") << "12abc" << qint64(5) << false;
    }
    void integerSettings()
    {
        QFETCH(QString, stored);
        QFETCH(qint64, read);
        QFETCH(bool, boolean);
        const QString path = m_dir.filePath(QStringLiteral("entiers.ini"));
        QVERIFY(writeIniValue(path, QStringLiteral("S"), QStringLiteral("K"), stored));
        QCOMPARE(readIniInt(path, QStringLiteral("S"), QStringLiteral("K"), 5, 0, 1000000), read);
        QCOMPARE(readIniBool(path, QStringLiteral("S"), QStringLiteral("K"), false), boolean);
    }

    // A stored administrator hash costing more than the program's own is
    // invalid: refused at once instead of freezing the window.
    void costlyAdministratorHashIsRefused_data()
    {
        QTest::addColumn<QString>("hash");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("program's own cost") << admin::HacheCode(QStringLiteral("AB12CD3")) << true;
        char higher[crypto_pwhash_STRBYTES];
        QVERIFY(sodium_init() >= 0);
        QVERIFY(crypto_pwhash_str(higher, "AB12CD3", 7, crypto_pwhash_OPSLIMIT_INTERACTIVE + 1,
                                  crypto_pwhash_MEMLIMIT_INTERACTIVE)
                == 0);
        QTest::newRow("one more pass") << QString::fromLatin1(higher) << false;
        QTest::newRow("absurd memory")
            << QStringLiteral("$argon2id$v=19$m=4194304,t=200,p=1$c2FsdHNhbHRzYWx0$"
                              "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaA")
            << false;
        QTest::newRow("not a hash") << QStringLiteral("AB12CD3") << false;
    }
    void costlyAdministratorHashIsRefused()
    {
        QFETCH(QString, hash);
        QFETCH(bool, accepted);
        const QString path = m_dir.filePath(QStringLiteral("admin.ini"));
        QVERIFY(writeIniValue(path, QString::fromUtf8(admin::SectionAdministration),
                              QString::fromUtf8(admin::CleMotDePasse), hash));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(admin::ReponseAcceptee(QStringLiteral("ab12cd3"), path), accepted);
        QVERIFY(timer.elapsed() < 2000);
    }
};

QTEST_MAIN(TestStorageSafety)
#include "tst_storagesafety.moc"
