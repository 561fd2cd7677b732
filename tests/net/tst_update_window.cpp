// The update window driven as a user would, against a web server on
// 127.0.0.1 holding a signed release.
#include "NetServers.h"

#include "common/Prompts.h"
#include "establishment/MiseAJour_frm.h"
#include "establishment/RechercheMaj.h"
#include "net/ControlFile.h"
#include "net/Update.h"
#include "storage/DossierDonnees.h"
#include "storage/Settings.h"
#include "support/FindChild.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QTimer>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace olmu;
using namespace olmu::test;

// With OLMU_SHOTS=DIR, the pages are saved as pictures to look at.
static void shot(QWidget *w, const QString &name)
{
    // An unset variable reads as an empty string, so an ordinary run grabs and writes nothing. The
    // folder must exist beforehand, because QPixmap::save does not create it.
    const QString dir = qEnvironmentVariable("OLMU_SHOTS");
    if (!dir.isEmpty())
        w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Tests that need a release call prepare() for a folder of their own, put the server's address
// into the configuration, then open the window or run the startup check. The key pair and the
// temporary folder are shared by the whole run; nothing else passes from one test to the next
// except the folder counter.
class TstUpdateWindow : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run, deleted with the test object. Tests keep apart by working in
    // numbered subfolders of it.
    QTemporaryDir m_tmp;
    // Made once in initTestCase(). The public half goes into the window's configuration, the
    // secret half signs the control file in prepare(), so both must come from the same
    // makeKeyPair() call.
    QByteArray m_publicKey;
    QByteArray m_secretKey;
    // Incremented before use, so the first subfolder is "1". A data-driven test takes a new number
    // for each row, and files left by one row cannot make the next one pass.
    int m_run = 0;

    // What a test needs after prepare(): the two folders to alter or read back, and the
    // configuration for the window. controlUrl is still unset in it, since the server's port is
    // known only after its start.
    struct Setup
    {
        QString program;
        QString www;
        MiseAJourConfig config;
    };

    // A program folder holding "ancien", and a release 3.1.0 of two files.
    Setup prepare(const QString &licence = QStringLiteral("Licence d'utilisation d'Olmu."))
    {
        Setup s;
        const QString base = m_tmp.filePath(QString::number(++m_run));
        s.program = base + QStringLiteral("/program");
        s.www = base + QStringLiteral("/www");
        QDir().mkpath(s.program);
        // Creates www on the way, as mkpath makes the missing parents too.
        QDir().mkpath(s.www + QStringLiteral("/Olmu"));
        // This short text marks the former program. Tests read it back to prove that nothing was
        // installed, or that a rollback took place.
        writeBytes(s.program + QStringLiteral("/olmu"), "ancien");
        net::ControlFile c;
        c.version = QStringLiteral("3.1.0");
        c.date = QDateTime(QDate(2026, 12, 14), QTime(16, 0));
        c.news = QStringLiteral("Mises à jour signées.");
        c.licence = licence;
        c.address = QStringLiteral("https://maj.olmu.fr/Olmu/Olmu.INF");
        // The first file replaces one that exists in the program folder, the second is new there,
        // so both cases of an installation and of its rollback are covered. The five bytes of
        // "outil" matter: the tampered row below searches the control text for "olmu-cli;5;".
        const QList<QPair<QString, QByteArray>> files {
            {QStringLiteral("olmu"), QByteArray(150 * 1024, 'n')},
            {QStringLiteral("olmu-cli"), QByteArray("outil")}};
        for (const auto &f : files) {
            writeBytes(s.www + QStringLiteral("/Olmu/") + f.first, f.second);
            net::UpdateFile u;
            u.name = f.first;
            u.size = f.second.size();
            // Size and hash come from the very bytes just written, so the release is consistent
            // until a test alters one side of it.
            u.sha256 = QCryptographicHash::hash(f.second, QCryptographicHash::Sha256);
            c.files << u;
        }
        // The text is formatted twice, once for the file and once for the signature. Both calls
        // must give the same bytes, so every field of the control file has to be filled in before
        // this point.
        writeBytes(s.www + QStringLiteral("/Olmu/Olmu.INF"), c.format());
        writeBytes(s.www + QStringLiteral("/Olmu/Olmu.INF.sig"),
                   net::signMessage(c.format(), m_secretKey));
        s.config.publicKey = m_publicKey;
        s.config.programDir = s.program;
        s.config.programFile = s.program + QStringLiteral("/olmu");
        s.config.currentVersion = QStringLiteral("3.0.4.11");
        // The file is not created here, so a test starts with no remembered update.
        s.config.memoryFile = base + QStringLiteral("/memoire.ini");
        return s;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        net::makeKeyPair(&m_publicKey, &m_secretKey);
    }

    void acceptedUpdateIsInstalled()
    {
        Setup s = prepare();
        // Declared before the window, hence destroyed after it: the server outlives any request
        // the window still has open.
        PythonServer server;
        QVERIFY(server.start(QStringLiteral("http_server.py"), {QStringLiteral("--root"), s.www}));
        // Written after start(), because the port comes from the running server.
        s.config.controlUrl = QStringLiteral("http://127.0.0.1:%1/Olmu/Olmu.INF").arg(server.port());
        TfrmMiseAJour w(s.config);
        QCOMPARE(w.windowTitle(), QStringLiteral("Mise à jour du programme..."));
        w.show();
        // The check starts by itself.
        QTRY_COMPARE(w.page(), TfrmMiseAJour::Versions);
        // The page alone would not tell success from failure, since a failed check ends on the
        // same page. The status text does.
        QCOMPARE(child<QLabel>(&w, "labStatut")->text(),
                 QStringLiteral("Version nouvelle disponible."));
        QCOMPARE(child<QLabel>(&w, "labVersionNouvelle")->text(), QStringLiteral("3.1.0"));
        QCOMPARE(child<QLabel>(&w, "labVersionActuelle")->text(), QStringLiteral("3.0.4.11"));
        shot(&w, QStringLiteral("1-versions"));
        QTest::mouseClick(child<QPushButton>(&w, "btnSuivant"), Qt::LeftButton);
        shot(&w, QStringLiteral("2-nouveautes"));
        QCOMPARE(w.page(), TfrmMiseAJour::Nouveautes);
        QCOMPARE(child<QPlainTextEdit>(&w, "memNouveautes")->toPlainText(),
                 QStringLiteral("Mises à jour signées."));
        QTest::mouseClick(child<QPushButton>(&w, "btnSuivant"), Qt::LeftButton);
        QCOMPARE(w.page(), TfrmMiseAJour::Licence);
        // The licence must be accepted before going on.
        QVERIFY(!child<QPushButton>(&w, "btnSuivant")->isEnabled());
        // A disabled button ignores the click, so the page must still be the licence. This tests
        // the effect of the lock, not just the look of the button.
        QTest::mouseClick(child<QPushButton>(&w, "btnSuivant"), Qt::LeftButton);
        QCOMPARE(w.page(), TfrmMiseAJour::Licence);
        child<QRadioButton>(&w, "rbAccepte")->click();
        shot(&w, QStringLiteral("3-licence"));
        QVERIFY(child<QPushButton>(&w, "btnSuivant")->isEnabled());
        QTest::mouseClick(child<QPushButton>(&w, "btnSuivant"), Qt::LeftButton);
        QCOMPARE(w.page(), TfrmMiseAJour::Composants);
        // One line for each file of the release, olmu and olmu-cli.
        QCOMPARE(child<QTreeWidget>(&w, "lstComposants")->topLevelItemCount(), 2);
        shot(&w, QStringLiteral("4-composants"));
        QTest::mouseClick(child<QPushButton>(&w, "btnUpdate"), Qt::LeftButton);
        // Transfer, verification and installation all happen before this page, so the wait is 20 s
        // instead of the 5 s that QTRY_COMPARE allows by default.
        QTRY_COMPARE_WITH_TIMEOUT(w.page(), TfrmMiseAJour::Termine, 20000);
        QVERIFY(child<QPushButton>(&w, "btnRelancer")->isVisible());
        shot(&w, QStringLiteral("6-termine"));
        QCOMPARE(child<QProgressBar>(&w, "prbTotal")->value(), 100);
        // Compared in full with the bytes that prepare() published, 153600 of them, so a short or
        // mixed file would show.
        QCOMPARE(readBytes(s.program + QStringLiteral("/olmu")), QByteArray(150 * 1024, 'n'));
        QCOMPARE(readBytes(s.program + QStringLiteral("/olmu-cli")), QByteArray("outil"));
        // Former files kept until the new program has started.
        QCOMPARE(net::UpdateInstaller(s.program).pendingVersion(), QStringLiteral("3.1.0"));
        // The remembered entry: date and replacement address.
        const MiseAJourMemoire m = MiseAJourMemoire::load(s.config.memoryFile);
        QVERIFY(!m.date.isEmpty());
        QCOMPARE(m.address, QStringLiteral("https://maj.olmu.fr/Olmu/Olmu.INF"));
        // The installation also leaves a trace in a log inside the program folder, naming the
        // version.
        QVERIFY(readBytes(s.program + QStringLiteral("/WUPDATE.LOG")).contains("3.1.0"));

        // The spy has to be connected before the click, as it records only the signals emitted
        // after its creation. The first argument of the signal is the program to start.
        QSignalSpy relaunch(&w, &TfrmMiseAJour::relaunchRequested);
        QTest::mouseClick(child<QPushButton>(&w, "btnRelancer"), Qt::LeftButton);
        QCOMPARE(relaunch.count(), 1);
        QCOMPARE(relaunch.at(0).at(0).toString(), s.config.programFile);

        // The new program cannot be started (here it is no program at all):
        // the former version is put back.
        QVERIFY(!relancePrevue());
        // The relaunch goes through three steps: nothing planned, planned by this call, then
        // consumed by relanceEnAttente(). It returns false here because 150 KB of the letter n
        // cannot be executed, and the flag is cleared even so.
        prevoitRelance(s.config.programFile, s.program);
        QVERIFY(relancePrevue());
        QVERIFY(!relanceEnAttente());
        QVERIFY(!relancePrevue());
        QCOMPARE(readBytes(s.program + QStringLiteral("/olmu")), QByteArray("ancien"));
        // olmu-cli had no former version, so putting things back means deleting it.
        QVERIFY(!QFile::exists(s.program + QStringLiteral("/olmu-cli")));
        // With the rollback done, no version is left waiting for confirmation.
        QVERIFY(net::UpdateInstaller(s.program).pendingVersion().isEmpty());
    }

    void refusedOrFailedUpdateChangesNothing_data()
    {
        // "mode" picks what is damaged, "status" is the beginning of the message expected, and
        // "canGoOn" tells when the trouble appears: false if the check itself finds it, true if
        // the control file is good and only the download fails.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("canGoOn");
        QTest::newRow("tampered control file")
            << "tampered"
            << "La signature du fichier de mise à jour n'est pas valable : la mise à jour est "
               "refusée."
            << false;
        QTest::newRow("nothing on the server")
            << "nothing" << "pas trouvé de version nouvelle sur serveur ..." << false;
        QTest::newRow("interrupted download")
            << "cut" << "Failed to download updates" << true;
        QTest::newRow("tampered package") << "package" << "Failed to download updates" << true;
    }
    void refusedOrFailedUpdateChangesNothing()
    {
        QFETCH(QString, mode);
        QFETCH(QString, status);
        QFETCH(bool, canGoOn);
        Setup s = prepare(QString()); // no licence page
        const QString inf = s.www + QStringLiteral("/Olmu/Olmu.INF");
        QStringList args {QStringLiteral("--root"), s.www};
        if (mode == QLatin1String("tampered")) {
            QByteArray text = readBytes(inf);
            // The announced size changes from 5 to 6 while the signature file stays as it was. The
            // signature covers the whole text, so one altered digit is enough for a refusal.
            text.replace("olmu-cli;5;", "olmu-cli;6;");
            writeBytes(inf, text);
        } else if (mode == QLatin1String("nothing")) {
            // The signature stays on the server; without the control file it counts as no new
            // version.
            QFile::remove(inf);
        } else if (mode == QLatin1String("cut")) {
            args << QStringLiteral("--cut") << QStringLiteral("olmu");
        } else if (mode == QLatin1String("package")) {
            // Same length as "outil", so the size still agrees and only the SHA-256 in the control
            // file can tell the difference.
            writeBytes(s.www + QStringLiteral("/Olmu/olmu-cli"), "outiL");
        }
        PythonServer server;
        QVERIFY(server.start(QStringLiteral("http_server.py"), args));
        s.config.controlUrl = QStringLiteral("http://127.0.0.1:%1/Olmu/Olmu.INF").arg(server.port());
        TfrmMiseAJour w(s.config);
        w.show();
        QTRY_COMPARE(w.page(), TfrmMiseAJour::Versions);
        // Decides the path of the test: with the button disabled the window stays on its first
        // page, and the block below is skipped.
        QCOMPARE(child<QPushButton>(&w, "btnSuivant")->isEnabled(), canGoOn);
        if (canGoOn) {
            QTest::mouseClick(child<QPushButton>(&w, "btnSuivant"), Qt::LeftButton); // what's new
            QTest::mouseClick(child<QPushButton>(&w, "btnSuivant"), Qt::LeftButton); // components
            QCOMPARE(w.page(), TfrmMiseAJour::Composants);
            QTest::mouseClick(child<QPushButton>(&w, "btnUpdate"), Qt::LeftButton);
            // A failed download stays on the same page, so there is no page change to wait for.
            // The end is recognised by the Quit button, disabled during the transfer, being
            // enabled again with a status text.
            QTRY_VERIFY_WITH_TIMEOUT(child<QPushButton>(&w, "btnQuitter")->isEnabled()
                                         && !child<QLabel>(&w, "labStatut")->text().isEmpty(),
                                     20000);
            QCOMPARE(w.page(), TfrmMiseAJour::Telechargement);
            shot(&w, QStringLiteral("5-echec-") + mode);
        }
        // Only the beginning is compared, which leaves room for details after it. On failure the
        // text really displayed is printed.
        QVERIFY2(child<QLabel>(&w, "labStatut")->text().startsWith(status),
                 qPrintable(child<QLabel>(&w, "labStatut")->text()));
        // Holds for the damaged olmu-cli row too, where olmu itself is good: one bad file keeps
        // the whole release out.
        QCOMPARE(readBytes(s.program + QStringLiteral("/olmu")), QByteArray("ancien"));
        QVERIFY(!QFile::exists(s.program + QStringLiteral("/olmu-cli")));
        // A refused or failed update must not be remembered as done.
        QVERIFY(MiseAJourMemoire::load(s.config.memoryFile).date.isEmpty());
        QTest::mouseClick(child<QPushButton>(&w, "btnQuitter"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
    }

    void unreachableServer()
    {
        Setup s = prepare();
        // closedPort() stands in for the server's port, so the connection fails instead of getting
        // an answer.
        s.config.controlUrl = QStringLiteral("http://127.0.0.1:%1/Olmu/Olmu.INF").arg(closedPort());
        TfrmMiseAJour w(s.config);
        w.show();
        QTRY_COMPARE(w.page(), TfrmMiseAJour::Versions);
        QVERIFY(
            child<QLabel>(&w, "labStatut")
                ->text()
                .startsWith(QStringLiteral("Pas possible de faire connection avec serveur ou")));
        // "Lancer" checks again.
        QVERIFY(child<QPushButton>(&w, "btnLancer")->isVisible());
    }

    // The check of a program start: a question only when a newer, signed
    // version is there; the window only on Yes.
    void startupCheck_data()
    {
        // "answer" is the scripted reply and "asked" whether the question must appear. Rows that
        // expect no question still answer Yes, so a question asked by mistake would open the
        // window and show up twice in the checks.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::newRow("newer version, No") << "newer" << false << true;
        QTest::newRow("newer version, Yes") << "newer" << true << true;
        QTest::newRow("same version") << "same" << true << false;
        QTest::newRow("tampered control file") << "tampered" << true << false;
        QTest::newRow("no server") << "refused" << true << false;
        QTest::newRow("server too slow") << "slow" << true << false;
    }
    void startupCheck()
    {
        QFETCH(QString, mode);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        Setup s = prepare();
        if (mode == QLatin1String("same"))
            s.config.currentVersion = QStringLiteral("3.1.0");
        if (mode == QLatin1String("tampered")) {
            const QString inf = s.www + QStringLiteral("/Olmu/Olmu.INF");
            QByteArray text = readBytes(inf);
            // The text now announces a higher version than the one signed. The version alone would
            // justify a question; the broken signature must prevent it.
            text.replace("3.1.0", "3.2.0");
            writeBytes(inf, text);
        }
        PythonServer server;
        // The "refused" row keeps this port, the others replace it by the one of the server they
        // start.
        int port = closedPort();
        if (mode != QLatin1String("refused")) {
            QStringList args {QStringLiteral("--root"), s.www};
            if (mode == QLatin1String("slow"))
                args << QStringLiteral("--delay") << QStringLiteral("3");
            QVERIFY(server.start(QStringLiteral("http_server.py"), args));
            port = server.port();
        }
        s.config.controlUrl = QStringLiteral("http://127.0.0.1:%1/Olmu/Olmu.INF").arg(port);
        // In place before the check starts, so its question is answered by the script and recorded
        // instead of waiting for a user.
        ScriptedPromptsGuard scripted;
        scripted->questionAnswers = {answer};
        bool windowShown = false;
        // The update window is modal: close it once it has shown its check.
        QTimer poll;
        // The check blocks until the window is closed, and this timer still fires inside the
        // window's own event loop. The cast gives null while no modal window is open or another
        // kind is, and the next tick tries again.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto *w = qobject_cast<TfrmMiseAJour *>(QApplication::activeModalWidget())) {
                if (w->page() == TfrmMiseAJour::Versions) {
                    windowShown = true;
                    child<QPushButton>(w, "btnQuitter")->click();
                }
            }
        });
        poll.start(50);
        // Gives the check 1000 ms. The "slow" server waits 3 s, well beyond that, so the start of
        // the program goes on without a question.
        RechercheMajAuDemarrageUi(nullptr, s.config, 1000);
        QCOMPARE(scripted->asked.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(scripted->asked.at(0).text,
                     QStringLiteral("Une nouvelle version du programme Olmu est disponible, "
                                    "voulez-vous la télécharger ?"));
        // True in the "newer version, Yes" row only: false && true for the rows without a
        // question, true && false for No.
        QCOMPARE(windowShown, asked && answer);
        QCOMPARE(readBytes(s.program + QStringLiteral("/olmu")), QByteArray("ancien"));
    }

    // Installed by the system's package manager: the newer version is told,
    // with the way to update, and no file of the program is replaced.
    void systemInstallOnlyAnnounces()
    {
        Setup s = prepare();
        // The sole difference from an ordinary setup: the server still offers the same signed
        // release.
        s.config.systemInstall = true;
        PythonServer server;
        QVERIFY(server.start(QStringLiteral("http_server.py"), {QStringLiteral("--root"), s.www}));
        s.config.controlUrl = QStringLiteral("http://127.0.0.1:%1/Olmu/Olmu.INF").arg(server.port());
        {
            // Limited to this block, so the scripted prompts are gone before the window is opened
            // directly.
            ScriptedPromptsGuard scripted;
            RechercheMajAuDemarrageUi(nullptr, s.config, 5000);
            QCOMPARE(scripted->asked.size(), 1);
            // An information needs no answer, which is why no reply is scripted here.
            QCOMPARE(scripted->asked.at(0).kind, QStringLiteral("information"));
            QCOMPARE(scripted->asked.at(0).text,
                     storage::messageMiseAJourSysteme(QStringLiteral("3.1.0")));
        }
        TfrmMiseAJour w(s.config);
        w.show();
        QTRY_COMPARE(w.page(), TfrmMiseAJour::Versions);
        QCOMPARE(child<QLabel>(&w, "labStatut")->text(),
                 storage::messageMiseAJourSysteme(QStringLiteral("3.1.0")));
        QCOMPARE(child<QLabel>(&w, "labVersionNouvelle")->text(), QStringLiteral("3.1.0"));
        // The new version is displayed, but the way to the download is closed.
        QVERIFY(!child<QPushButton>(&w, "btnSuivant")->isEnabled());
        shot(&w, QStringLiteral("7-systeme"));
        w.close();
        QCOMPARE(readBytes(s.program + QStringLiteral("/olmu")), QByteArray("ancien"));
        QVERIFY(!QFile::exists(s.program + QStringLiteral("/olmu-cli")));
    }

    // The remembered entry of earlier versions (user settings) moves into
    // the settings file once; an entry already in the file wins.
    void memoryMovesIntoSettingsFile_data()
    {
        // "inFile" is the date already held by the settings file, empty for none. The former
        // settings hold 14/12/2026 in both rows, so 20/12/2026 in the second one proves that the
        // file's entry won.
        QTest::addColumn<QString>("inFile");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file without entry") << QString() << "14/12/2026";
        QTest::newRow("file with its own entry") << "20/12/2026" << "20/12/2026";
    }
    void memoryMovesIntoSettingsFile()
    {
        QFETCH(QString, inFile);
        QFETCH(QString, expected);
        // No release is needed here, so the folder number is taken directly instead of through
        // prepare().
        const QString base = m_tmp.filePath(QString::number(++m_run));
        QDir().mkpath(base);
        const QString ini = base + QStringLiteral("/olmu.ini");
        // Another setting of the same section, read again afterwards to show that the move leaves
        // it alone.
        QVERIFY(writeIniValue(ini, QStringLiteral("Mise à jour"),
                              QStringLiteral("Recherche au démarrage"), QStringLiteral("1")));
        if (!inFile.isEmpty()) {
            MiseAJourMemoire own;
            own.date = inFile;
            own.save(ini);
        }
        // An INI file in the test folder plays the former user settings, so the real ones of the
        // account are not touched.
        QSettings former(base + QStringLiteral("/ancien.conf"), QSettings::IniFormat);
        former.setValue(QStringLiteral("DateMaj/Date"), QStringLiteral("14/12/2026"));
        former.setValue(QStringLiteral("DateMaj/Adresse"),
                        QStringLiteral("https://maj.olmu.fr/Olmu/Olmu.INF"));
        // A key outside the moved group: it must survive, while the DateMaj entry is removed.
        former.setValue(QStringLiteral("Autre/Cle"), 1);

        // True in both rows, even when the file's own date is kept, because the former entry is
        // cleared in either case.
        QVERIFY(migreMemoireMiseAJour(former, ini));
        QCOMPARE(MiseAJourMemoire::load(ini).date, expected);
        QCOMPARE(readIniValue(ini, QStringLiteral("Mise à jour"),
                              QStringLiteral("Recherche au démarrage")),
                 QStringLiteral("1"));
        QVERIFY(!former.contains(QStringLiteral("DateMaj/Date")));
        QVERIFY(former.contains(QStringLiteral("Autre/Cle")));
        // Once only.
        QVERIFY(!migreMemoireMiseAJour(former, ini));
        QCOMPARE(MiseAJourMemoire::load(ini).date, expected);
    }

    // Closing the window while it downloads stops the transfer and installs nothing.
    void closingDuringDownload()
    {
        Setup s = prepare(QString());
        PythonServer server;
        // The server's delay of 0.5 keeps the transfer running long enough for the window to be
        // closed in the middle of it.
        QVERIFY(server.start(QStringLiteral("http_server.py"),
                             {QStringLiteral("--root"), s.www, QStringLiteral("--delay"),
                              QStringLiteral("0.5")}));
        s.config.controlUrl = QStringLiteral("http://127.0.0.1:%1/Olmu/Olmu.INF").arg(server.port());
        {
            // The window lives in an inner block, so it is destroyed before the program file is
            // read: the check covers the destructor as well as close().
            TfrmMiseAJour w(s.config);
            w.show();
            QTRY_COMPARE_WITH_TIMEOUT(w.page(), TfrmMiseAJour::Versions, 10000);
            QTest::mouseClick(child<QPushButton>(&w, "btnSuivant"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(&w, "btnSuivant"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(&w, "btnUpdate"), Qt::LeftButton);
            QCOMPARE(w.page(), TfrmMiseAJour::Telechargement);
            QVERIFY(!child<QPushButton>(&w, "btnQuitter")
                         ->isEnabled()); // a second transfer cannot start
            QTest::mouseClick(child<QPushButton>(&w, "btnUpdate"), Qt::LeftButton);
            w.close();
        }
        QCOMPARE(readBytes(s.program + QStringLiteral("/olmu")), QByteArray("ancien"));
    }
};

// Creates the QApplication that widgets need. The moc file is included because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(TstUpdateWindow)
#include "tst_update_window.moc"
