// The remote services from the windows: registration from the
// "Identification" tab, the upload button with its progress bar, and
// "Maj. Date", against servers on 127.0.0.1. Dialogs are answered through
// the scripted prompts.
#include "NetServers.h"
#include "support/FindChild.h"
#include "support/TestSupport.h"

#include "common/Prompts.h"
#include "establishment/EnregistrementUi.h"
#include "establishment/EnvoiBaseUi.h"
#include "establishment/IdentificationPage.h"
#include "reference/MajDateUi.h"
#include "reference/ParametreProduction_frm.h"
#include "common/DataWidgets.h"
#include "storage/DataTable.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace olmu;
using namespace olmu::test;

namespace {
// Shared by the FTP server's arguments and writeSettings(), so the login the program reads matches
// the one the server was started with.
const QString FtpUser = QStringLiteral("olmu.test");
// Given to the server on its command line and to the program only as a scripted prompt answer. It
// never goes into the settings file.
const QString FtpPassword = QStringLiteral("z9y8x7w6v5");
} // namespace

// Each test works in a fresh folder with its own settings file and local Python servers, so
// neither databases nor uploaded files pass from one test or data row to the next. The windows are
// driven by simulated keys and clicks; requests run in the event loop, so tests check the state
// right after a click, then wait for the finished signal.
class TstRemoteWindows : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    // Raised before use, so the first folder is "1". Data rows of one test get separate folders
    // too.
    int m_run = 0;

    QString newDir()
    {
        const QString dir = m_tmp.filePath(QString::number(++m_run));
        QDir().mkpath(dir);
        return dir;
    }

    // Clears the box with select-all and Delete before typing. An empty text therefore leaves the
    // box empty, which emptyBoxGetsTheFocus() relies on.
    static void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

    // Writes the addresses of both services. A test that needs only one passes 1 as the port of
    // the other. The file holds no password, so an upload has to ask for it.
    void writeSettings(const QString &ini, int webPort, int ftpPort)
    {
        QVERIFY(writeBytes(ini, QStringLiteral("[Réseau]\nAdresse web=http://127.0.0.1:%1\n"
                                               "Serveur FTP=ftp://127.0.0.1:%2\n"
                                               "Utilisateur FTP=%3\n")
                                    .arg(webPort)
                                    .arg(ftpPort)
                                    .arg(FtpUser)
                                    .toUtf8()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // No keychain in the tests: the password is asked for.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // The expected number is 41 when registration must fail, because the test stores 41
    // beforehand: 12 means the reply was taken, 41 that the old number survived.
    void registrationFromTheTab_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("number");
        QTest::newRow("number and line break") << QByteArray("12\n") << 200 << 12;
        QTest::newRow("message of the site") << QByteArray("Erreur SQL") << 200 << 41;
        QTest::newRow("error status") << QByteArray("") << 503 << 41;
    }
    // Registers through the real page and a server that gives the row's reply and status, then
    // checks the database, the boxes, the status label and the messages together.
    void registrationFromTheTab()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(int, number);
        const QString dir = newDir();
        auto dm = openDeliveredCopy(dir);
        QVERIFY(dm);
        DataTable *et = dm->tblEtablissement;
        et->edit();
        // A known starting number, different from the 12 in the successful reply, so that an
        // unchanged record can be told from an updated one.
        et->setValue(QStringLiteral("ET_ID"), 41);
        QVERIFY(et->post());
        const QString replyFile = dir + QStringLiteral("/reply.txt");
        QVERIFY(writeBytes(replyFile, reply));
        PythonServer web;
        QVERIFY(web.start(QStringLiteral("http_server.py"),
                          {QStringLiteral("--reply-file"), replyFile, QStringLiteral("--status"),
                           QString::number(status), QStringLiteral("--record"),
                           dir + QStringLiteral("/record.txt")}));
        writeSettings(dir + QStringLiteral("/olmu.ini"), web.port(), 1);

        // Has to exist before the first click: a real message box would wait for a user and block
        // the test.
        ScriptedPromptsGuard scripted;
        IdentificationPage page(dm.get());
        // Declared after the page it points to, so it is destroyed first.
        EnregistrementUi ui(dm.get(), &page, dir + QStringLiteral("/olmu.ini"));
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        type(child<QLineEdit>(&page, "edtET_NOM"), QStringLiteral("CHU de Rouen"));
        type(child<QLineEdit>(&page, "edtET_CP"), QStringLiteral("76000"));
        type(child<QLineEdit>(&page, "edtET_VILLE"), QStringLiteral("Rouen"));
        type(child<QLineEdit>(&page, "edtET_REFERENT"), QStringLiteral("Dr Martin"));
        type(child<QLineEdit>(&page, "edtET_MAIL"), QStringLiteral("ucpc@chu-rouen.fr"));
        // Attached before the click so that no emission can be missed.
        QSignalSpy done(&ui, &EnregistrementUi::finished);
        QTest::mouseClick(child<QPushButton>(&page, "btnEnregistrer"), Qt::LeftButton);
        // Checked with no wait after the click: the reply can only be handled once the event loop
        // runs, so the label still shows the connection text here.
        QCOMPARE(child<QLabel>(&page, "labStatut")->text(),
                 QStringLiteral("Connexion sur la base de données..."));
        QVERIFY(!child<QPushButton>(&page, "btnEnregistrer")
                     ->isEnabled()); // no second request meanwhile
        // Runs the event loop until the signal arrives or the timeout ends. Exactly one emission
        // is expected, for failures as well.
        QTRY_COMPARE(done.count(), 1);
        QVERIFY(child<QPushButton>(&page, "btnEnregistrer")->isEnabled());
        // For the reply "12\n" the line break must not spoil the number. The other two rows must
        // leave 41 in place, including the 503 with its empty body.
        QCOMPARE(et->integer(QStringLiteral("ET_ID")), number);
        QCOMPARE(child<QLineEdit>(&page, "edtET_ID")->text(), QString::number(number));
        // What was typed is what was sent and stored.
        QVERIFY(readBytes(dir + QStringLiteral("/record.txt"))
                    .contains("AU_ET_COMPTEUR=41&AU_ET_NOM=CHU%20de%20Rouen&AU_ET_TYPE="));
        QCOMPARE(et->text(QStringLiteral("ET_MAIL")), QStringLiteral("ucpc@chu-rouen.fr"));
        // Only the successful row expects 12, so the number also selects which messages to check.
        if (number == 12) {
            QCOMPARE(child<QLabel>(&page, "labStatut")->text(),
                     QStringLiteral("Enregistrement / Mise à jour effectué"));
            // The reply box keeps the raw text, line break included, while ET_ID got the bare
            // number.
            QCOMPARE(child<QPlainTextEdit>(&page, "memReponse")->toPlainText(),
                     QStringLiteral("12\n"));
            QVERIFY(scripted->messages().isEmpty());
        } else {
            QVERIFY(child<QLabel>(&page, "labStatut")->text()
                    != QStringLiteral("Enregistrement / Mise à jour effectué"));
            QCOMPARE(scripted->messages().size(), 1);
            QVERIFY(scripted->messages().at(0).startsWith(
                QStringLiteral("L'enregistrement a échoué : ")));
            // The site's own text stays readable after a failure; for the 503 row it is empty.
            QCOMPARE(child<QPlainTextEdit>(&page, "memReponse")->toPlainText(),
                     QString::fromUtf8(reply));
        }
    }

    // Each row names the one box left empty and the exact message it must raise.
    void emptyBoxGetsTheFocus_data()
    {
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QString>("message");
        QTest::newRow("name") << "edtET_NOM" << "Veuillez saisir le nom de l'établissement";
        QTest::newRow("postal code") << "edtET_CP" << "Veuillez saisir le code postal";
        QTest::newRow("city") << "edtET_VILLE" << "Veuillez saisir la ville";
        QTest::newRow("pharmacist")
            << "edtET_REFERENT" << "Veuillez saisir le pharmacien responsable de l'activité";
        QTest::newRow("e-mail") << "edtET_MAIL" << "Veuillez saisir l'adresse mail";
    }
    void emptyBoxGetsTheFocus()
    {
        QFETCH(QString, empty);
        QFETCH(QString, message);
        const QString dir = newDir();
        auto dm = openDeliveredCopy(dir);
        QVERIFY(dm);
        const QString record = dir + QStringLiteral("/record.txt");
        PythonServer web;
        QVERIFY(web.start(QStringLiteral("http_server.py"), {QStringLiteral("--record"), record}));
        writeSettings(dir + QStringLiteral("/olmu.ini"), web.port(), 1);
        ScriptedPromptsGuard scripted;
        IdentificationPage page(dm.get());
        EnregistrementUi ui(dm.get(), &page, dir + QStringLiteral("/olmu.ini"));
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        // All boxes but one get "x", so only the missing one can be the cause of the message. In
        // the city row, for example, the postal code is "x" and must raise no message of its own.
        for (QLineEdit *box :
             {child<QLineEdit>(&page, "edtET_NOM"), child<QLineEdit>(&page, "edtET_CP"),
              child<QLineEdit>(&page, "edtET_VILLE"), child<QLineEdit>(&page, "edtET_REFERENT"),
              child<QLineEdit>(&page, "edtET_MAIL")})
            type(box, box->objectName() == empty ? QString() : QStringLiteral("x"));
        QTest::mouseClick(child<QPushButton>(&page, "btnEnregistrer"), Qt::LeftButton);
        // Comparing the whole list also proves that no second message followed.
        QCOMPARE(scripted->messages(), QStringList {message});
        QCOMPARE(QApplication::focusWidget()->objectName(), empty);
        // Gives a request sent by mistake the time to reach the server, which would then write the
        // record file.
        QTest::qWait(200);
        QVERIFY(!QFile::exists(record));
        // A started request would have changed this label to the connection text.
        QCOMPARE(child<QLabel>(&page, "labStatut")->text(), QStringLiteral("-"));
    }

    // Four clicks on one window: not registered, refused, accepted, wrong password. They build on
    // each other, since the number stored after the first lets the later ones reach the question,
    // and the signal count keeps adding up.
    void uploadButton()
    {
        const QString dir = newDir();
        auto dm = openDeliveredCopy(dir);
        QVERIFY(dm);
        const QString root = dir + QStringLiteral("/ftp");
        // The target folders are laid out under the server's root before the upload.
        QDir().mkpath(root + QStringLiteral("/public/www/Olmu/Bases"));
        PythonServer ftp;
        QVERIFY(ftp.start(QStringLiteral("ftp_server.py"),
                          {QStringLiteral("--root"), root, QStringLiteral("--user"), FtpUser,
                           QStringLiteral("--password"), FtpPassword}));
        writeSettings(dir + QStringLiteral("/olmu.ini"), 1, ftp.port());

        ScriptedPromptsGuard scripted;
        QWidget window;
        auto *button = new QToolButton(&window);
        auto *bar = new QProgressBar(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        layout->addWidget(bar);
        EnvoiBaseUi ui(dm.get(), button, bar, &window, dir + QStringLiteral("/olmu.ini"));
        window.show();
        // Checked after show(), since a child of a window not yet shown is never visible and the
        // test would prove nothing.
        QVERIFY(!bar->isVisible());
        const QString bases = root + QStringLiteral("/public/www/Olmu/Bases/");

        // Not registered: the message, no question.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(scripted->messages(),
                 QStringList {QStringLiteral("Veuillez vous enregistrer afin de pouvoir "
                                             "transférer votre base de donnée !")});
        // The list of everything asked holds just that message, so no question came with it.
        QCOMPARE(scripted->asked.size(), 1);

        DataTable *et = dm->tblEtablissement;
        et->edit();
        // This number returns in the names of the uploaded files, such as Datas_57.abs.
        et->setValue(QStringLiteral("ET_ID"), 57);
        QVERIFY(et->post());

        // Answer No: nothing sent.
        scripted->clear();
        scripted->questionAnswers = {false};
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(scripted->asked.size(), 1);
        QCOMPARE(scripted->asked.at(0).text,
                 QStringLiteral("Voullez-vous envoyer votre base de données au développeur ?"));
        QVERIFY(QDir(bases).isEmpty());

        // Yes, and the password.
        scripted->clear();
        scripted->questionAnswers = {true};
        scripted->inputAnswers = {FtpPassword};
        // Collected during the transfer because the bar is hidden again by the time the signal has
        // been seen.
        int highest = 0;
        int shownWhileMoving = 0;
        connect(bar, &QProgressBar::valueChanged, this, [&](int v) {
            highest = qMax(highest, v);
            if (bar->isVisible())
                ++shownWhileMoving;
        });
        QSignalSpy done(&ui, &EnvoiBaseUi::finished);
        QTest::mouseClick(button, Qt::LeftButton);
        // The prompts are answered inside the click, but the transfer goes on after it returns, so
        // the bar is visible and the button locked at this point.
        QVERIFY(bar->isVisible());
        QVERIFY(!button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton); // a second click starts nothing
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toBool(), true);
        // A second upload started by the extra click would have added its own prompts to these
        // three.
        QCOMPARE(scripted->asked.size(), 3); // question, password, end message
        QCOMPARE(scripted->asked.at(1).kind, QStringLiteral("input"));
        QCOMPARE(scripted->messages(),
                 QStringList {QStringLiteral("Votre base a été envoyée au développeur !")});
        QCOMPARE(highest, 100);
        QVERIFY(shownWhileMoving > 0);
        QVERIFY(!bar->isVisible());
        QVERIFY(button->isEnabled());
        QVERIFY(QFile::exists(bases + QStringLiteral("Datas_57.abs")));
        QVERIFY(QFile::exists(bases + QStringLiteral("Qualite_57.abs")));
        // The program went on with its files open.
        QVERIFY(dm->dbMain().isOpen());
        QCOMPARE(et->integer(QStringLiteral("ET_ID")), 57);

        // Wrong password: "Erreur de connexion !" and its reason.
        scripted->clear();
        scripted->questionAnswers = {true};
        scripted->inputAnswers = {QStringLiteral("mauvais")};
        QTest::mouseClick(button, Qt::LeftButton);
        // The spy was not cleared, so this failed attempt is the second emission.
        QTRY_COMPARE(done.count(), 2);
        QCOMPARE(scripted->messages().size(), 1);
        QVERIFY(scripted->messages().at(0).startsWith(QStringLiteral("Erreur de connexion !")));
        QVERIFY(!bar->isVisible());
    }

    // "Maj. Date" of the production lists shows only after Ctrl+Alt+Z, exactly.
    void majDateRevealedByTheDeveloperKey()
    {
        const QString dir = newDir();
        auto dm = openDeliveredCopy(dir);
        QVERIFY(dm);
        QWidget host;
        // Owned by the host window, which deletes it.
        auto *frm = new TfrmParametreProduction(dm.get(), &host);
        host.resize(900, 500);
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        QVERIFY(child<QPushButton>(frm, "btnMajDate"));
        QCOMPARE(child<QPushButton>(frm, "btnMajDate")->text(), QStringLiteral("Maj. Date"));
        QCOMPARE(child<QPushButton>(frm, "btnMajDate")->statusTip(),
                 QStringLiteral("Met à jour la date sur le serveur"));
        QVERIFY(!child<QPushButton>(frm, "btnMajDate")->isVisible());
        child<DataGrid>(frm, "dbgSalaire")->setFocus();
        // The combination with Shift has to come first: once the button is revealed, a later check
        // could not show that this one is ignored.
        QTest::keyClick(child<DataGrid>(frm, "dbgSalaire"), Qt::Key_Z,
                        Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        QVERIFY(!child<QPushButton>(frm, "btnMajDate")->isVisible());
        QTest::keyClick(child<DataGrid>(frm, "dbgSalaire"), Qt::Key_Z,
                        Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(child<QPushButton>(frm, "btnMajDate")->isVisible());
    }

    // Three clicks: password cancelled, password given, server stopped. Each one asks for the
    // password again.
    void majDateButton()
    {
        const QString dir = newDir();
        const QString root = dir + QStringLiteral("/ftp");
        QDir().mkpath(root + QStringLiteral("/public/www/Olmu"));
        PythonServer ftp;
        QVERIFY(ftp.start(QStringLiteral("ftp_server.py"),
                          {QStringLiteral("--root"), root, QStringLiteral("--user"), FtpUser,
                           QStringLiteral("--password"), FtpPassword}));
        writeSettings(dir + QStringLiteral("/olmu.ini"), 1, ftp.port());
        ScriptedPromptsGuard scripted;
        QWidget window;
        auto *button = new QPushButton(QStringLiteral("Maj. Date"), &window);
        // The folder passed here is where the local Majs.txt appears before its copy reaches the
        // server.
        MajDateUi ui(button, &window, dir, dir + QStringLiteral("/olmu.ini"));
        window.show();
        QSignalSpy done(&ui, &MajDateUi::finished);

        // Cancelling the password sends nothing.
        QTest::mouseClick(button, Qt::LeftButton);
        // No input answer was scripted, and the prompt then counts as cancelled.
        QCOMPARE(done.count(), 0);
        QVERIFY(!QFile::exists(dir + QStringLiteral("/Majs.txt")));

        scripted->inputAnswers = {FtpPassword};
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toBool(), true);
        // Success is silent here, unlike the database upload, which ends with a message.
        QVERIFY(scripted->messages().isEmpty());
        QCOMPARE(readBytes(root + QStringLiteral("/public/www/Olmu/Majs.txt")),
                 readBytes(dir + QStringLiteral("/Majs.txt")));
        // Two empty files would also pass the comparison above, so the content is checked
        // separately.
        QVERIFY(!readBytes(dir + QStringLiteral("/Majs.txt")).isEmpty());

        // The settings still name this port, so the next click gets as far as the connection and
        // fails there.
        ftp.stop();
        scripted->inputAnswers = {FtpPassword};
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(done.count(), 2);
        QCOMPARE(scripted->messages().size(), 1);
        QVERIFY(scripted->messages().at(0).startsWith(QStringLiteral("Erreur de connexion !")));
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstRemoteWindows)
#include "tst_remote_windows.moc"
