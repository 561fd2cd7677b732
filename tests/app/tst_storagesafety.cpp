// What the program does for the safety of its files: failed writes shown and
// kept (also when closing), one running copy per data folder whoever starts
// it, settings readable by their owner only, invalid settings and hashes
// refused.
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "common/Prompts.h"
#include "costing/CalculPage.h"
#include "establishment/IdentificationPage.h"
#include "storage/AdminGate.h"
#include "storage/Datas_dmd.h"
#include "storage/Settings.h"
#include "support/FindChild.h"
#include "support/StorageTestUtil.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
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

    // A damaged file is refused at start, and its latest backup offered.
    void damagedFileAtStartOffersTheLatestBackup_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("backup put back") << true;
        QTest::newRow("declined") << false;
    }
    void damagedFileAtStartOffersTheLatestBackup()
    {
        QFETCH(bool, accept);
        QVERIFY(test::copyDeliveredFiles(m_dir.path()));
        const QString quality = m_dir.filePath(QStringLiteral("Qualite.ABS"));
        const QString folder = m_dir.filePath(QStringLiteral("Sauvegardes"));
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const QString snapshot = QDir(folder).filePath(QStringLiteral("Qualite-20261213-080000.ABS"));
        QVERIFY(QFile::copy(quality, snapshot));
        {
            // Damage the first page of a table: the catalogue still reads.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "damage");
            db.setDatabaseName(quality);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("select rootpage from sqlite_master "
                                          "where name = 'Parametres'")));
            QVERIFY(q.next());
            const qint64 page = q.value(0).toLongLong();
            q.finish();
            db.close();
            QFile f(quality);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek((page - 1) * 4096));
            f.write(QByteArray(4096, '\x33'));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("damage"));

        (*m_prompts)->questionAnswers = {accept};
        m_dm = std::make_unique<TdmdDatas>();
        m_dm->setDataDir(m_dir.path());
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
