// The remote services from the main window of a started program, against
// servers on 127.0.0.1: registration, upload with the "Progression" bar,
// the update button and the start-up check.
#include "NetServers.h"
#include "support/FindChild.h"
#include "support/TestSupport.h"

#include "app/MainWindow.h"
#include "app/RemoteServices.h"
#include "common/Prompts.h"
#include "establishment/IdentificationPage.h"
#include "establishment/MiseAJour_frm.h"
#include "net/ControlFile.h"
#include "storage/DataTable.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace olmu;
using namespace olmu::test;

namespace {
// The name goes to the FTP server and into olmu.ini. The password goes only to the server and to
// the scripted answer, so the program can get it in no other way than by asking.
const QString FtpUser = QStringLiteral("olmu.test");
const QString FtpPassword = QStringLiteral("q1w2e3r4t5");

// Replaces the text through key events rather than setText(), because QLineEdit emits textEdited
// only for edits made by the user. Selecting all and deleting first keeps the old content from
// mixing with the new.
void type(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}
} // namespace

// Drives one started program through all the test functions, which run in the order they are
// declared. initTestCase() builds the data folder, the two servers and the window.
// registerThenUpload() then leaves the establishment registered under 57, and the last two
// functions meet the same wrongly signed release.
class TstRemoteMainWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    PythonServer m_web;
    PythonServer m_ftp;
    std::unique_ptr<TdmdDatas> m_dm;
    std::unique_ptr<TfrmMain> m_w;

    QString ftpBases() const { return m_dir.filePath(QStringLiteral("ftp/public/www/Olmu/Bases")); }

private slots:
    // The order matters: olmu.ini needs the ports of both servers, so they start before it is
    // written, and the window is created last, on that file. If a check fails here, Qt Test skips
    // the test functions.
    void initTestCase()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // no keychain: the password is asked
        QVERIFY(m_dir.isValid());
        const QString data = m_dir.filePath(QStringLiteral("program"));
        QDir().mkpath(data);
        QVERIFY(copyDeliveredFiles(data));
        QDir().mkpath(ftpBases());
        // A release that the maker did not sign: signed with another key.
        const QString www = m_dir.filePath(QStringLiteral("www"));
        QDir().mkpath(www + QStringLiteral("/Olmu"));
        net::ControlFile c;
        c.version = QStringLiteral("9.0");
        // The pair lives only in this function. The signature fits the exact bytes of Olmu.INF, so
        // the key is the one thing wrong with the release.
        QByteArray pk;
        QByteArray sk;
        net::makeKeyPair(&pk, &sk);
        QVERIFY(writeBytes(www + QStringLiteral("/Olmu/Olmu.INF"), c.format()));
        QVERIFY(writeBytes(www + QStringLiteral("/Olmu/Olmu.INF.sig"),
                           net::signMessage(c.format(), sk)));
        const QString reply = m_dir.filePath(QStringLiteral("reply.txt"));
        // The web server's answer to a registration. The same 57 comes back in ET_ID and in the
        // names Datas_57.abs and Qualite_57.abs.
        QVERIFY(writeBytes(reply, "57\n"));
        QVERIFY(m_web.start(QStringLiteral("http_server.py"),
                            {QStringLiteral("--root"), www, QStringLiteral("--reply-file"), reply}));
        QVERIFY(m_ftp.start(QStringLiteral("ftp_server.py"),
                            {QStringLiteral("--root"), m_dir.filePath(QStringLiteral("ftp")),
                             QStringLiteral("--user"), FtpUser, QStringLiteral("--password"),
                             FtpPassword}));
        const QString ini = data + QStringLiteral("/olmu.ini");
        // Each arg() fills the lowest marker left: the web port, then the FTP port, then the user
        // name. No password is written here.
        QVERIFY(writeBytes(ini, QStringLiteral("[Mise à jour]\nRecherche au démarrage=1\n"
                                               "[Réseau]\nAdresse web=http://127.0.0.1:%1\n"
                                               "Serveur FTP=ftp://127.0.0.1:%2\n"
                                               "Utilisateur FTP=%3\n")
                                    .arg(m_web.port())
                                    .arg(m_ftp.port())
                                    .arg(FtpUser)
                                    .toUtf8()));
        m_dm = std::make_unique<TdmdDatas>();
        m_dm->setDataDir(data);
        m_w = TfrmMain::create(m_dm.get(), ini);
        QVERIFY(m_w); // the creation handler connects the remote services
        m_w->show();
        // The typing below gives focus to single boxes, which needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
    }

    void cleanupTestCase()
    {
        // The window goes first because it was created on the data module's pointer.
        m_w.reset();
        m_dm.reset();
    }

    // Three stages that depend on each other: an upload refused for want of a number, the
    // registration that brings 57, and the upload under that number.
    void registerThenUpload()
    {
        ScriptedPromptsGuard scripted;
        IdentificationPage *page = m_w->identificationPage();
        // A tab widget can only switch to one of its own pages, so the parent is passed when the
        // identification page sits inside one.
        m_w->pgcMain()->setCurrentIndex(0);
        m_w->pgcPresentation()->setCurrentWidget(page->parentWidget()
                                                     ? page->parentWidget()
                                                     : static_cast<QWidget *>(page));
        QVERIFY(child<QPushButton>(page, "btnEnregistrer")->isEnabled());

        // Not registered yet: the upload refuses.
        QTest::mouseClick(m_w->btnEnvoi(), Qt::LeftButton);
        QCOMPARE(scripted->messages(),
                 QStringList {QStringLiteral("Veuillez vous enregistrer afin de pouvoir "
                                             "transférer votre base de donnée !")});
        // Emptied so that the comparison after the upload, which looks at the whole list, sees
        // that upload's message alone.
        scripted->clear();

        type(child<QLineEdit>(page, "edtET_NOM"), QStringLiteral("Institut Curie"));
        type(child<QLineEdit>(page, "edtET_CP"), QStringLiteral("75005"));
        type(child<QLineEdit>(page, "edtET_VILLE"), QStringLiteral("Paris"));
        type(child<QLineEdit>(page, "edtET_REFERENT"), QStringLiteral("Dr Leroy"));
        type(child<QLineEdit>(page, "edtET_MAIL"), QStringLiteral("ucpc@curie.fr"));
        QTest::mouseClick(child<QPushButton>(page, "btnEnregistrer"), Qt::LeftButton);
        // The reply arrives through the event loop, so the label is polled until the text appears
        // or the time runs out.
        QTRY_COMPARE(child<QLabel>(page, "labStatut")->text(),
                     QStringLiteral("Enregistrement / Mise à jour effectué"));
        QCOMPARE(child<QLineEdit>(page, "edtET_ID")->text(), QStringLiteral("57"));
        QCOMPARE(m_dm->tblEtablissement->integer(QStringLiteral("ET_ID")), 57);

        // One yes for the question and one text for the password box, which is asked for because
        // there is no keychain and olmu.ini holds no password.
        scripted->questionAnswers = {true};
        scripted->inputAnswers = {FtpPassword};
        QProgressBar *bar = m_w->prbProgression();
        bool seen = false;
        // The bar is hidden again at the end, so its progress has to be noticed while it happens.
        // The first positive value on a visible bar sets `seen`, and takes a picture of the window
        // if OLMU_SHOTS names a folder.
        connect(bar, &QProgressBar::valueChanged, this, [&](int v) {
            if (v > 0 && bar->isVisible() && !seen) {
                seen = true;
                const QString dir = qEnvironmentVariable("OLMU_SHOTS");
                if (!dir.isEmpty())
                    m_w->grab().save(QDir(dir).filePath(QStringLiteral("main-upload.png")));
            }
        });
        QTest::mouseClick(m_w->btnEnvoi(), Qt::LeftButton);
        // The click returns while the transfer is still going on: the bar already shows, and the
        // final message has to be waited for.
        QVERIFY(bar->isVisible());
        QTRY_COMPARE(scripted->messages(),
                     QStringList {QStringLiteral("Votre base a été envoyée au développeur !")});
        QVERIFY(seen);
        QVERIFY(!bar->isVisible());
        QVERIFY(QFile::exists(ftpBases() + QStringLiteral("/Datas_57.abs")));
        QVERIFY(QFile::exists(ftpBases() + QStringLiteral("/Qualite_57.abs")));
    }

    // The update button opens the window, which refuses a release that the
    // program's own key did not sign.
    void updateButtonRefusesAForeignRelease()
    {
        QString status;
        // The update window is modal, so the click below does not return until it closes. The
        // timer still fires inside the modal loop, and it is what reads the window and closes it.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto *w = qobject_cast<TfrmMiseAJour *>(QApplication::activeModalWidget())) {
                // Earlier pages are left alone until a later tick finds the version page. The text
                // is copied before Quitter is clicked, since the window cannot be relied on after
                // that.
                if (w->page() == TfrmMiseAJour::Versions) {
                    status = child<QLabel>(w, "labStatut")->text();
                    QVERIFY(!child<QPushButton>(w, "btnSuivant")->isEnabled());
                    child<QPushButton>(w, "btnQuitter")->click();
                }
            }
        });
        poll.start(50);
        QVERIFY(m_w->btnMiseAJour()->isEnabled());
        QTest::mouseClick(m_w->btnMiseAJour(), Qt::LeftButton);
        QCOMPARE(status, QStringLiteral("La signature du fichier de mise à jour n'est pas "
                                        "valable : la mise à jour est refusée."));
    }

    void startupCheckAsksNothingForAForeignRelease()
    {
        ScriptedPromptsGuard scripted;
        // The start-up check meets the release signed in initTestCase(). It has to return true and
        // leave the list of questions empty.
        QVERIFY(rechercheMajDemarrage(m_w.get()));
        QVERIFY(scripted->asked.isEmpty());
    }
};

QTEST_MAIN(TstRemoteMainWindow)
#include "tst_remote_mainwindow.moc"
