// Registration, upload of both files, update check and installer, and the
// reference-date stamp, against servers on 127.0.0.1; from the core and
// from olmu-cli.
#include "NetServers.h"
#include "support/TestSupport.h"

#include "establishment/Enregistrement.h"
#include "establishment/EnvoiBase.h"
#include "net/ControlFile.h"
#include "net/NetworkSettings.h"
#include "net/Update.h"
#include "reference/MajDate.h"
#include "storage/DataTable.h"
#include "storage/Snapshot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace olmu;
using namespace olmu::test;

namespace {

// Given to the FTP server and to the accounts that should be let in. uploadRefusedLogin() keeps
// the name and changes only the password.
const QString FtpUser = QStringLiteral("olmu.test");
const QString FtpPassword = QStringLiteral("k4j8s0q2xw");

// Fills and posts the establishment's row. The accents, the apostrophe and the @ are there to
// exercise the encoding of the registration request. An `id` of 0 stands for an establishment not
// yet registered: olmu-cli refuses its upload.
void fillEstablishment(DataTable *et, qint64 id)
{
    if (!et->isEditing())
        et->edit();
    et->setValue(QStringLiteral("ET_ID"), id);
    et->setValue(QStringLiteral("ET_NOM"), QStringLiteral("Centre hospitalier d'Évreux"));
    et->setValue(QStringLiteral("ET_TYPE"), QStringLiteral("Public"));
    et->setValue(QStringLiteral("ET_CP"), QStringLiteral("27000"));
    et->setValue(QStringLiteral("ET_VILLE"), QStringLiteral("Évreux"));
    et->setValue(QStringLiteral("ET_REFERENT"), QStringLiteral("Dr Durand"));
    et->setValue(QStringLiteral("ET_MAIL"), QStringLiteral("pharma@ch-evreux.fr"));
    QVERIFY(et->post());
}

// Size and hash come from the same bytes that are published, so an entry matches its file until a
// test changes one of the two.
net::UpdateFile describe(const QString &name, const QByteArray &data)
{
    net::UpdateFile f;
    f.name = name;
    f.size = data.size();
    f.sha256 = QCryptographicHash::hash(data, QCryptographicHash::Sha256);
    return f;
}

// Counts through a connection of its own, so it sees what the file holds and not what a DataTable
// has in memory. A result of -1 means that the file could not be opened or the query failed, which
// keeps it apart from an empty table's 0.
int countRows(const QString &file, const QString &table)
{
    int n = -1;
    {
        // The connection object and its query must be gone before removeDatabase(), or Qt warns
        // that the connection is still in use. The inner block sees to that.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("check"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select count(*) from ") + table) && q.next())
                n = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return n;
}

// A data module on the files already in `dir`.
std::unique_ptr<TdmdDatas> openExisting(const QString &dir)
{
    auto dm = std::make_unique<TdmdDatas>();
    dm->setDataDir(dir);
    // Both databases must open, otherwise the caller gets nullptr. The command-line test uses this
    // to read back what olmu-cli has stored.
    if (!dm->OuvreBaseDonnees() || !dm->OuvreBaseQualite())
        return nullptr;
    return dm;
}

} // namespace

// Runs the network services against small Python servers, first by calling the core directly, then
// by starting olmu-cli as a separate process. The test functions work in differently named folders
// under one temporary folder, so the files of one do not disturb another. One key pair, made in
// initTestCase(), ties the update tests together: publish() signs with its secret half and the
// checks are given its public half.
class TstRemoteServices : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    // Both halves are filled by initTestCase(), before the first publish() or update check.
    QByteArray m_publicKey;
    QByteArray m_secretKey;

    QString path(const QString &name) const { return m_tmp.filePath(name); }

    // A web server answering the registration with `reply`.
    bool startRegistrationServer(PythonServer &server, const QByteArray &reply,
                                 const QString &record, const QStringList &more = {})
    {
        // The hash of the reply is part of the file name, so servers with different replies in the
        // same run get different files. The server writes what it receives to `record`, where the
        // tests look for the request body, or for the file's absence.
        const QString replyFile = path(QStringLiteral("reply-%1.txt").arg(qHash(reply)));
        writeBytes(replyFile, reply);
        return server.start(QStringLiteral("http_server.py"),
                            QStringList {QStringLiteral("--reply-file"), replyFile,
                                         QStringLiteral("--record"), record}
                                + more);
    }

    // The Bases folder is made before the server starts, under the server's root, so that the
    // uploads find their target. The tests then read the results straight from the disk.
    bool startFtp(PythonServer &server, const QString &root)
    {
        QDir().mkpath(root + QStringLiteral("/public/www/Olmu/Bases"));
        return server.start(QStringLiteral("ftp_server.py"),
                            {QStringLiteral("--root"), root, QStringLiteral("--user"), FtpUser,
                             QStringLiteral("--password"), FtpPassword});
    }

    // Publishes a signed release in `www`/Olmu: the control file lists `files`.
    void publish(const QString &www, const QString &version,
                 const QList<QPair<QString, QByteArray>> &files)
    {
        // The files are written first, each adding its size and hash to the control file, and the
        // signature comes last. Tests that need a broken release change it after this call, when
        // the signature and the hashes are already fixed.
        QDir().mkpath(www + QStringLiteral("/Olmu"));
        net::ControlFile c;
        c.version = version;
        c.date = QDateTime(QDate(2026, 12, 14), QTime(16, 0));
        c.news = QStringLiteral("Envoi des bases sécurisé.");
        c.licence = QStringLiteral("Licence d'utilisation.");
        for (const auto &f : files) {
            QVERIFY(writeBytes(www + QStringLiteral("/Olmu/") + f.first, f.second));
            c.files << describe(f.first, f.second);
        }
        // Formatted once and kept, because the signature covers bytes: the text written and the
        // text signed have to be identical.
        const QByteArray text = c.format();
        QVERIFY(writeBytes(www + QStringLiteral("/Olmu/Olmu.INF"), text));
        QVERIFY(writeBytes(www + QStringLiteral("/Olmu/Olmu.INF.sig"),
                           net::signMessage(text, m_secretKey)));
    }

    // Runs the built olmu-cli on the data folder `data`.
    int runCli(const QString &data, const QStringList &args, QByteArray *out, QByteArray *err,
               const QByteArray &input = {}, const QString &password = {})
    {
        // Returns the exit code, or -1 when the program has not started within 10 seconds or not
        // finished within 60. In those two cases `out` and `err` keep what they held before.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both variables are removed so that the result does not depend on the machine running the
        // tests. OLMU_FTP_PASSWORD comes back only when the caller passes a password, which lets a
        // test choose between the environment and standard input.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // no keychain here
        env.remove(QStringLiteral("OLMU_FTP_PASSWORD"));
        if (!password.isEmpty())
            env.insert(QStringLiteral("OLMU_FTP_PASSWORD"), password);
        p.setProcessEnvironment(env);
        p.start(QDir(programDir()).filePath(QStringLiteral("olmu-cli")),
                QStringList {QStringLiteral("--data"), data} + args);
        if (!p.waitForStarted(10000))
            return -1;
        // Closing the channel after the input gives olmu-cli an end of file. Without it, a program
        // reading standard input would wait for more until the 60 seconds ran out.
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000))
            return -1;
        *out = p.readAllStandardOutput();
        *err = p.readAllStandardError();
        return p.exitCode();
    }

    // Copies the delivered files without opening them, and returns an empty string if the copy
    // fails.
    QString dataCopy(const QString &name)
    {
        const QString dir = path(name);
        QDir().mkpath(dir);
        if (!copyDeliveredFiles(dir))
            return {};
        return dir;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Made once, since every later publish() signs with this secret key.
        net::makeKeyPair(&m_publicKey, &m_secretKey);
    }

    // ---- registration -------------------------------------------------

    void replyNumber_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("number"); // 0: not a registration number
        QTest::newRow("bare number") << QByteArray("57") << 57;
        QTest::newRow("number and line break") << QByteArray("12\n") << 12;
        // Blanks and line breaks on both sides are dropped, so this reply reads as 8.
        QTest::newRow("blanks around") << QByteArray("  \r\n 8 \r\n") << 8;
        QTest::newRow("error page") << QByteArray("<html>Erreur</html>") << 0;
        // The whole reply has to be a number: the leading 12 does not count when text follows it.
        QTest::newRow("number and text") << QByteArray("12 ok") << 0;
        QTest::newRow("negative") << QByteArray("-3") << 0;
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("empty") << QByteArray("") << 0;
        // Eleven digits are beyond the 2147483647 of a 32-bit integer. The reply has to be
        // rejected, not cut down to some other number.
        QTest::newRow("too large") << QByteArray("99999999999") << 0;
    }
    void replyNumber()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, number);
        // A missing number becomes 0 here, the value the rows use for a reply that is rejected.
        QCOMPARE(numeroEnregistrement(reply).value_or(0), number);
    }

    // Follows a registration from the row to the request and back: the fields are sent as a form,
    // and the number in the reply ends up in ET_ID.
    void registrationStoresTheNumber()
    {
        const QString dir = dataCopy(QStringLiteral("reg"));
        auto dm = openDeliveredCopy(dir);
        QVERIFY(dm);
        DataTable *et = dm->tblEtablissement;
        // The 0 is what the request below carries as AU_ET_COMPTEUR. The second request must carry
        // 12 instead.
        fillEstablishment(et, 0);
        const QString record = path(QStringLiteral("reg.txt"));
        PythonServer server;
        QVERIFY(startRegistrationServer(server, "12\n", record));
        net::NetworkSettings s;
        s.webAddress = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
        net::Transfer t;
        QString reply;
        QString error;
        QVERIFY2(enregistreEtablissement(et, s, t, &reply, &error), qPrintable(error));
        // The reply is handed back as received, line break included, while ET_ID gets the number
        // read from it.
        QCOMPARE(reply, QStringLiteral("12\n"));
        QCOMPARE(et->integer(QStringLiteral("ET_ID")), 12);
        const QByteArray seen = readBytes(record);
        // The system's name depends on the machine, so the expected text is built with the same
        // function and encoded the same way.
        const QByteArray os = QUrl::toPercentEncoding(systemeExploitation());
        // Values are percent-encoded from UTF-8: É becomes %C3%89, the apostrophe %27, the @ %40
        // and a blank %20, not the plus sign some forms use. The order of the fields is part of
        // the comparison too.
        QVERIFY2(seen.contains("BODY AU_ET_COMPTEUR=0&AU_ET_NOM=Centre%20hospitalier%20d%27%C3%89vreux"
                               "&AU_ET_TYPE=Public&AU_ET_REFERENT=Dr%20Durand"
                               "&AU_ET_MAIL=pharma%40ch-evreux.fr&AU_ET_CP=27000"
                               "&AU_ET_VILLE=%C3%89vreux&AU_OS_SYSTEME="
                               + os + "\n"),
                 seen.constData());

        // A second registration sends the stored number back.
        QVERIFY(enregistreEtablissement(et, s, t, &reply, &error));
        QVERIFY(readBytes(record).contains("BODY AU_ET_COMPTEUR=12&"));
    }

    // A failed request never loses the establishment's number.
    void failedRegistrationKeepsTheNumber_data()
    {
        // Each mode makes the request fail in another way: by the content of the reply, its
        // status, its length, or the lack of a server.
        QTest::addColumn<QString>("mode");
        QTest::newRow("reply not a number") << "text";
        QTest::newRow("error status") << "status";
        QTest::newRow("no server") << "refused";
        // Only a 200 reply is a registration number.
        QTest::newRow("number in a redirection") << "redirect";
        // A reply far longer than a number is given up, not read whole.
        QTest::newRow("number after 5000 blanks") << "long";
        QTest::newRow("endless reply") << "endless";
    }
    void failedRegistrationKeepsTheNumber()
    {
        QFETCH(QString, mode);
        const QString dir = dataCopy(QStringLiteral("regfail-") + mode);
        auto dm = openDeliveredCopy(dir);
        QVERIFY(dm);
        DataTable *et = dm->tblEtablissement;
        // None of the servers below sends 41. The redirection and the long reply carry 42, so a
        // number wrongly accepted would show in ET_ID.
        fillEstablishment(et, 41);
        PythonServer server;
        net::NetworkSettings s;
        // A closed port is the starting point, and it is all the "refused" mode needs. The other
        // modes start a server and replace the address.
        s.webAddress = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        if (mode != QLatin1String("refused")) {
            QStringList more;
            QByteArray reply = "Base de données indisponible";
            if (mode == QLatin1String("status"))
                more << QStringLiteral("--status") << QStringLiteral("500");
            if (mode == QLatin1String("redirect")) {
                // The body is a perfectly good number, so the status 302 is the only ground for
                // turning it down.
                more << QStringLiteral("--status") << QStringLiteral("302");
                reply = "42";
            }
            if (mode == QLatin1String("long"))
                reply = QByteArray(5000, ' ') + "42";
            if (mode == QLatin1String("endless"))
                more << QStringLiteral("--endless");
            // By now `reply` and `more` describe the chosen mode. A mode that sets neither, such
            // as "text", keeps the French sentence and the server's default status.
            QVERIFY(startRegistrationServer(server, reply, path(QStringLiteral("f.txt")), more));
            s.webAddress = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
        }
        net::Transfer t;
        QString reply;
        QString error;
        QVERIFY(!enregistreEtablissement(et, s, t, &reply, &error));
        QVERIFY2(error.startsWith(QStringLiteral("L'enregistrement a échoué : ")), qPrintable(error));
        // Even the endless body must leave no more than the limit in `reply`, which bounds both
        // the memory used and what may be shown.
        QVERIFY(reply.size() <= TailleMaxReponseEnregistrement);
        if (mode == QLatin1String("long") || mode == QLatin1String("endless"))
            QVERIFY2(error.contains(QStringLiteral("Réponse trop longue")), qPrintable(error));
        if (mode == QLatin1String("redirect"))
            QVERIFY2(error.contains(QStringLiteral("redirection (302)")), qPrintable(error));
        QCOMPARE(et->integer(QStringLiteral("ET_ID")), 41);
        // and the stored row too
        QSqlQuery q(dm->dbMain());
        // A plain query reads the row from the database, where the check above read the value held
        // by the DataTable.
        QVERIFY(q.exec(QStringLiteral("select ET_ID from Etablissement")) && q.next());
        QCOMPARE(q.value(0).toInt(), 41);
    }

    // A missing field has to be found before the network is used. The server is running and would
    // answer 5, so a request sent by mistake would leave a trace.
    void emptyBoxStopsTheRegistration()
    {
        const QString dir = dataCopy(QStringLiteral("regempty"));
        auto dm = openDeliveredCopy(dir);
        QVERIFY(dm);
        DataTable *et = dm->tblEtablissement;
        fillEstablishment(et, 0);
        // fillEstablishment() has posted its changes, so the row has to be put back into editing
        // before it can be altered.
        et->edit();
        et->setValue(QStringLiteral("ET_MAIL"), QString());
        et->setValue(QStringLiteral("ET_REFERENT"), QStringLiteral(" ")); // blanks are text
        // The server writes this file when a request arrives, so its absence afterwards shows that
        // none was sent.
        const QString record = path(QStringLiteral("empty.txt"));
        PythonServer server;
        QVERIFY(startRegistrationServer(server, "5", record));
        net::NetworkSettings s;
        s.webAddress = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
        net::Transfer t;
        QString error;
        QVERIFY(!enregistreEtablissement(et, s, t, nullptr, &error));
        // The message is about the mail address and not the contact, whose single blank was taken
        // as filled in.
        QCOMPARE(error, QStringLiteral("Veuillez saisir l'adresse mail"));
        QVERIFY(!QFile::exists(record)); // nothing sent
        QCOMPARE(et->integer(QStringLiteral("ET_ID")), 0);
    }

    // ---- upload ---------------------------------------------------------

    void uploadSendsConsistentSnapshots()
    {
        // Uploads both databases while the program has them open, then opens the received files as
        // databases to compare their content.
        const QString dir = dataCopy(QStringLiteral("up"));
        auto dm = openDeliveredCopy(dir);
        QVERIFY(dm);
        fillEstablishment(dm->tblEtablissement, 57);
        // Counted before the upload, to be compared with the copy that arrives. The check on the
        // next line makes sure that a failed count of -1 is not taken as the reference.
        const int nc = countRows(dm->qualityFilePath(), QStringLiteral("NonConformite"));
        QVERIFY(nc >= 0);
        const QString root = path(QStringLiteral("ftp-up"));
        PythonServer ftp;
        QVERIFY(startFtp(ftp, root));
        const net::FtpAccount account {QStringLiteral("ftp://127.0.0.1:%1").arg(ftp.port()),
                                       FtpUser, FtpPassword};
        net::Transfer t;
        // Notes a file number only when it differs from the last one. Calls for 0, 0, 0, 1, 1 give
        // {0, 1}, while a return to the first file, as in 0, 1, 0, would give three entries and
        // fail.
        QList<int> files;
        qint64 lastDone[2] = {0, 0};
        qint64 lastTotal[2] = {0, 0};
        QString error;
        QVERIFY2(envoieBases(t, account, dm->mainFilePath(), dm->qualityFilePath(), 57,
                             [&](int file, qint64 done, qint64 total) {
                                 if (files.isEmpty() || files.last() != file)
                                     files << file;
                                 lastDone[file] = done;
                                 lastTotal[file] = total;
                             },
                             &error),
                 qPrintable(error));
        QCOMPARE(files, QList<int>({0, 1}));
        // The last call for a file has to report it complete. The test for a total above 0 keeps a
        // file that was never reported, still at 0 of 0, from passing.
        QVERIFY(lastTotal[0] > 0 && lastDone[0] == lastTotal[0]);
        QVERIFY(lastTotal[1] > 0 && lastDone[1] == lastTotal[1]);
        const QString bases = root + QStringLiteral("/public/www/Olmu/Bases/");
        // Both copies are whole databases holding what the program holds.
        QCOMPARE(countRows(bases + QStringLiteral("Datas_57.abs"), QStringLiteral("Etablissement")),
                 1);
        QCOMPARE(countRows(bases + QStringLiteral("Qualite_57.abs"),
                           QStringLiteral("NonConformite")),
                 nc);
        // The program's connections stayed open and usable.
        QVERIFY(dm->dbMain().isOpen());
        QVERIFY(dm->dbQualite().isOpen());
        QCOMPARE(dm->tblEtablissement->integer(QStringLiteral("ET_ID")), 57);
        // Exactly the two databases: no journal, temporary name or partial file may stay behind on
        // the server.
        QCOMPARE(QDir(bases).entryList(QDir::Files).size(), 2);
    }

    // A snapshot holds what is committed, even while another connection is
    // in the middle of a write.
    void snapshotDuringAWrite()
    {
        const QString dir = path(QStringLiteral("snap"));
        QDir().mkpath(dir);
        const QString file = dir + QStringLiteral("/base.abs");
        {
            // The writer is a named connection inside a block, so that its objects are gone before
            // removeDatabase() is called with that name.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("writer"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("create table T (A integer)")));
            QVERIFY(q.exec(QStringLiteral("insert into T values (1)")));
            // The first row is already committed, as SQLite commits each statement outside a
            // transaction. The second stays pending while the snapshot is taken. The copy must
            // therefore hold 1 row, and the original 2 once the commit is done.
            QVERIFY(db.transaction());
            QVERIFY(q.exec(QStringLiteral("insert into T values (2)")));
            QString error;
            QVERIFY2(storage::snapshotDatabase(file, dir + QStringLiteral("/copie.abs"), &error),
                     qPrintable(error));
            QVERIFY(db.commit());
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        QCOMPARE(countRows(dir + QStringLiteral("/copie.abs"), QStringLiteral("T")), 1);
        QCOMPARE(countRows(file, QStringLiteral("T")), 2);
        QString error;
        // By default SQLite creates a database file that does not exist. A missing source has to
        // be reported as an error all the same, and not give an empty copy.
        QVERIFY(!storage::snapshotDatabase(dir + QStringLiteral("/absent.abs"),
                                           dir + QStringLiteral("/x.abs"), &error));
        QVERIFY(!error.isEmpty());
    }

    void uploadRefusedLogin()
    {
        const QString dir = dataCopy(QStringLiteral("upfail"));
        auto dm = openDeliveredCopy(dir);
        QVERIFY(dm);
        const QString root = path(QStringLiteral("ftp-upfail"));
        PythonServer ftp;
        QVERIFY(startFtp(ftp, root));
        // The server and the user name are right, so the password alone causes the refusal.
        const net::FtpAccount account {QStringLiteral("ftp://127.0.0.1:%1").arg(ftp.port()),
                                       FtpUser, QStringLiteral("faux")};
        net::Transfer t;
        QString error;
        // The progress function may be left empty, as it is here.
        QVERIFY(!envoieBases(t, account, dm->mainFilePath(), dm->qualityFilePath(), 3, {}, &error));
        QVERIFY2(error.contains(QLatin1String("utilisateur ou mot de passe incorrect")),
                 qPrintable(error));
        // A refused login must not cost the program its own connection to the main database.
        QVERIFY(dm->dbMain().isOpen());
    }

    // An update file is never downloaded beyond the size its control file
    // announces: an endless body stops there.
    void downloadStopsAtTheAnnouncedSize()
    {
        // The limit comes from the control file, not from the server: with 100000 bytes announced,
        // the download has to give up once the body goes past that.
        const QString program = path(QStringLiteral("program-endless"));
        QDir().mkpath(program);
        PythonServer server;
        QVERIFY(server.start(QStringLiteral("http_server.py"), {QStringLiteral("--endless")}));
        net::ControlFile control;
        control.version = QStringLiteral("3.0.9");
        // The hash belongs to another content, but it plays no part in the expected error: the
        // size stops the download before there is a whole file to compare.
        control.files << net::UpdateFile {QStringLiteral("olmu"), 100000,
                                          QCryptographicHash::hash("x", QCryptographicHash::Sha256)};
        net::UpdateInstaller installer(program);
        net::Transfer t;
        t.setTotalTimeout(20000); // a safety net for the test only
        QString error;
        QVERIFY(!installer.download(
            t, QStringLiteral("http://127.0.0.1:%1/Olmu/Olmu.INF").arg(server.port()), control, {},
            &error));
        QVERIFY2(error.contains(QStringLiteral("Réponse trop longue")), qPrintable(error));
        // What had arrived must not remain in the download folder under the program's name.
        QVERIFY(!QFile::exists(installer.stagingDir() + QStringLiteral("/olmu")));
    }

    // The FTP password typed at a terminal is not shown as it is typed.
    void cliPasswordIsNotEchoed()
    {
        const QString data = dataCopy(QStringLiteral("cli-echo"));
        {
            // The block ends the data module before olmu-cli opens the same files.
            auto dm = openDeliveredCopy(data);
            QVERIFY(dm);
            fillEstablishment(dm->tblEtablissement, 57);
        }
        // The port is closed on purpose. The password is asked for first and the connection fails
        // afterwards, so no FTP server is needed.
        QVERIFY(writeBytes(data + QStringLiteral("/olmu.ini"),
                           QStringLiteral("[Réseau]\nServeur FTP=ftp://127.0.0.1:%1\n"
                                          "Utilisateur FTP=%2\n")
                               .arg(closedPort())
                               .arg(FtpUser)
                               .toUtf8()));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // no keychain here
        env.remove(QStringLiteral("OLMU_FTP_PASSWORD"));
        p.setProcessEnvironment(env);
        const QString script
            = QDir(QStringLiteral(OLMU_TEST_SERVERS_DIR)).filePath(QStringLiteral("on_terminal.py"));
        // runCli() gives the program a pipe, and a pipe has no echo to switch off. This script is
        // used instead to run olmu-cli on a terminal; it is handed the prompt, the text to type
        // and the command.
        p.start(QStringLiteral("/usr/bin/python3"),
                {script, QStringLiteral("Mot de passe FTP"),
                 QStringLiteral("s3cr3tMotDePasse"),
                 QDir(programDir()).filePath(QStringLiteral("olmu-cli")), QStringLiteral("--data"),
                 data, QStringLiteral("upload")});
        QVERIFY(p.waitForFinished(90000));
        const QByteArray shown = p.readAllStandardOutput();
        // The prompt and the connection error show that the password was really asked for and
        // used. Without them, its absence from the output would prove nothing.
        QVERIFY2(shown.contains("Mot de passe FTP"), shown.constData());
        QVERIFY2(shown.contains("Erreur de connexion"), shown.constData());
        QVERIFY2(!shown.contains("s3cr3tMotDePasse"), shown.constData());
    }

    // ---- update ---------------------------------------------------------

    void updateCheck_data()
    {
        // The expected state travels as an int, which a data column can hold without registering
        // the enumeration as a type.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("state");
        QTest::newRow("newer version") << "newer" << int(net::UpdateCheck::Newer);
        QTest::newRow("same version") << "same" << int(net::UpdateCheck::UpToDate);
        QTest::newRow("older version") << "older" << int(net::UpdateCheck::UpToDate);
        QTest::newRow("tampered control file") << "tampered" << int(net::UpdateCheck::Refused);
        // Here the signature is well formed and fits the control file, but it comes from another
        // key than the one the check is given.
        QTest::newRow("signed with another key") << "otherkey" << int(net::UpdateCheck::Refused);
        QTest::newRow("no signature") << "nosig" << int(net::UpdateCheck::Refused);
        QTest::newRow("no control file") << "nothing" << int(net::UpdateCheck::NotFound);
        QTest::newRow("no server") << "refused" << int(net::UpdateCheck::Unreachable);
        // The server waits 5 seconds and the check is allowed 1, so a server that is merely slow
        // counts as one that cannot be reached.
        QTest::newRow("slow server, 1 s limit") << "slow" << int(net::UpdateCheck::Unreachable);
    }
    void updateCheck()
    {
        QFETCH(QString, mode);
        QFETCH(int, state);
        const QString www = path(QStringLiteral("www-check-") + mode);
        QDir().mkpath(www);
        const QString version = mode == QLatin1String("same") ? QStringLiteral("3.0.4.11")
            : mode == QLatin1String("older")                 ? QStringLiteral("3.0.4.9")
                                                             : QStringLiteral("3.0.10");
        // In the "nothing" mode the server runs on an empty folder, which must give NotFound and
        // not Unreachable.
        if (mode != QLatin1String("nothing"))
            publish(www, version, {{QStringLiteral("olmu"), QByteArray("programme")}});
        const QString inf = www + QStringLiteral("/Olmu/Olmu.INF");
        if (mode == QLatin1String("tampered")) {
            QByteArray text = readBytes(inf);
            // The changed text is still a valid control file, so the signature is the only thing
            // that can give it away.
            text.replace("Version=3.0.10", "Version=3.0.11");
            QVERIFY(writeBytes(inf, text));
        } else if (mode == QLatin1String("otherkey")) {
            QByteArray pk;
            QByteArray sk;
            net::makeKeyPair(&pk, &sk);
            QVERIFY(writeBytes(inf + QStringLiteral(".sig"), net::signMessage(readBytes(inf), sk)));
        } else if (mode == QLatin1String("nosig")) {
            QVERIFY(QFile::remove(inf + QStringLiteral(".sig")));
        }
        PythonServer server;
        // Stays in place for the "refused" mode, where no server is started.
        int port = closedPort();
        if (mode != QLatin1String("refused")) {
            QStringList args {QStringLiteral("--root"), www};
            if (mode == QLatin1String("slow"))
                args << QStringLiteral("--delay") << QStringLiteral("5");
            QVERIFY(server.start(QStringLiteral("http_server.py"), args));
            port = server.port();
        }
        net::Transfer t;
        // Only the slow mode passes a time limit, in milliseconds. The others pass 0.
        const net::UpdateCheck r = net::checkForUpdate(
            t, QStringLiteral("http://127.0.0.1:%1/Olmu/Olmu.INF").arg(port), m_publicKey,
            QStringLiteral("3.0.4.11"), mode == QLatin1String("slow") ? 1000 : 0);
        QCOMPARE(int(r.state), state);
        // The control file's content is looked at only when a newer version has been found, the
        // case in which it would be offered to the user.
        if (r.state == net::UpdateCheck::Newer) {
            QCOMPARE(r.control.version, QStringLiteral("3.0.10"));
            QCOMPARE(r.control.news, QStringLiteral("Envoi des bases sécurisé."));
            QCOMPARE(r.control.files.size(), 1);
        }
        if (r.state == net::UpdateCheck::Refused)
            QVERIFY(!r.error.isEmpty());
    }

    // Writes a control file and reads it back. The text has to survive exactly, since it is shown
    // to the user, and the hashes have to as well, since the installer relies on them.
    void controlFileRoundTrip()
    {
        net::ControlFile c;
        c.version = QStringLiteral("3.1.0.2");
        c.date = QDateTime(QDate(2027, 1, 5), QTime(9, 30));
        // A blank line and square brackets could be mistaken for the file's own structure, so both
        // are put into the text that must come back unchanged.
        c.news = QStringLiteral("Ligne 1\n\nLigne 3 [entre crochets]");
        c.licence = QStringLiteral("Texte de la licence");
        c.files << describe(QStringLiteral("olmu.exe"), "abc");
        net::ControlFile back;
        QString error;
        QVERIFY2(net::ControlFile::parse(c.format(), &back, &error), qPrintable(error));
        QCOMPARE(back.version, c.version);
        QCOMPARE(back.date, c.date);
        QCOMPARE(back.news, c.news);
        QCOMPARE(back.licence, c.licence);
        QCOMPARE(back.files.size(), 1);
        QCOMPARE(back.files.at(0).sha256, c.files.at(0).sha256);
        // The date is written day first: 5 January 2027 at half past nine gives 05/01/2027 09:30.
        // A day below 13 makes an exchange of day and month visible.
        QVERIFY(c.format().contains("Date=05/01/2027 09:30\n"));
    }

    // Only plain names of programs and libraries may be installed. Paths are turned down because
    // they lead out of the program folder, and the program's own data, settings, logs and working
    // folders because an update would overwrite them.
    void unsafeFileNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("installable");
        QTest::newRow("program") << "olmu.exe" << true;
        QTest::newRow("library") << "Qt6Core.dll" << true;
        QTest::newRow("parent folder") << "../olmu.exe" << false;
        QTest::newRow("sub folder") << "plugins/x.dll" << false;
        QTest::newRow("windows folder") << "C:\\Windows\\x.dll" << false;
        QTest::newRow("main database") << "Datas.ABS" << false;
        // Written in lower case while the file is Qualite.ABS elsewhere: the case of the letters
        // must not get a database past the rule.
        QTest::newRow("quality database") << "qualite.abs" << false;
        QTest::newRow("settings") << "olmu.ini" << false;
        QTest::newRow("hidden") << ".profile" << false;
        QTest::newRow("command-line tool") << "olmu-cli.exe" << true;
        QTest::newRow("program in capitals") << "OLMU.EXE" << true;
        QTest::newRow("backup folder") << "Sauvegardes" << false;
        QTest::newRow("former files folder") << "MajAncien" << false;
        QTest::newRow("download folder") << "MajTemp" << false;
        QTest::newRow("lock") << "olmu.lock" << false;
        // SQLite can play a rollback journal back into its database at the next opening, so
        // installing one would amount to changing the data.
        QTest::newRow("journal") << "Qualite.ABS-journal" << false;
        QTest::newRow("older copy") << "Datas.ABS.bak-20261214-081502" << false;
        // Windows drops dots and blanks at the end of a file name, so this name would reach
        // Datas.ABS itself. The rule covers otherwise acceptable names too, such as "olmu.exe."
        // below.
        QTest::newRow("trailing dot") << "Datas.ABS." << false;
        QTest::newRow("settings, trailing dot") << "olmu.ini." << false;
        QTest::newRow("program, trailing dot") << "olmu.exe." << false;
        QTest::newRow("program, trailing blank") << "olmu.exe " << false;
        QTest::newRow("library, trailing dot") << "Qt6Core.dll." << false;
        QTest::newRow("update log") << "WUPDATE.LOG" << false;
        QTest::newRow("reference date") << "Majs.txt" << false;
        // Windows reserves NUL as a device name, even with an extension after it.
        QTest::newRow("device") << "nul.dll" << false;
        // On NTFS this is another way to write olmu.exe: the suffix names the file's main data
        // stream.
        QTest::newRow("stream") << "olmu.exe::$DATA" << false;
    }
    void unsafeFileNamesAreRefused()
    {
        QFETCH(QString, name);
        QFETCH(bool, installable);
        QCOMPARE(net::isInstallableName(name), installable);
    }

    // Takes a release through its whole life: check, download to a separate folder, installation
    // with the former files set aside, and confirmation once the new version has started.
    void downloadInstallConfirm()
    {
        const QString program = path(QStringLiteral("program"));
        QDir().mkpath(program);
        QVERIFY(writeBytes(program + QStringLiteral("/olmu"), "ancien programme"));
        // Not part of the release, so it has to come through the installation unchanged.
        QVERIFY(writeBytes(program + QStringLiteral("/Datas.ABS"), "données"));
        const QString www = path(QStringLiteral("www-install"));
        publish(www, QStringLiteral("3.0.5"),
                {{QStringLiteral("olmu"), QByteArray("nouveau programme")},
                 {QStringLiteral("olmu-cli"), QByteArray("nouvel outil")}});
        PythonServer server;
        QVERIFY(server.start(QStringLiteral("http_server.py"), {QStringLiteral("--root"), www}));
        const QString url = QStringLiteral("http://127.0.0.1:%1/Olmu/Olmu.INF").arg(server.port());
        net::Transfer t;
        const net::UpdateCheck check
            = net::checkForUpdate(t, url, m_publicKey, QStringLiteral("3.0.4.11"));
        QCOMPARE(int(check.state), int(net::UpdateCheck::Newer));

        net::UpdateInstaller installer(program);
        qint64 allDone = 0;
        qint64 allTotal = 0;
        QString error;
        // The first three arguments concern the current file and are ignored. The last two cover
        // the whole release, and their final values are kept for the checks below.
        QVERIFY2(installer.download(t, url, check.control,
                                    [&](int, qint64, qint64, qint64 done, qint64 total) {
                                        allDone = done;
                                        allTotal = total;
                                    },
                                    &error),
                 qPrintable(error));
        // "nouveau programme" has 17 bytes and "nouvel outil" 12, so the total is 29 for the two
        // files together.
        QCOMPARE(allTotal, qint64(17 + 12));
        QCOMPARE(allDone, allTotal);
        // Downloading touches nothing of the program.
        QCOMPARE(readBytes(program + QStringLiteral("/olmu")), QByteArray("ancien programme"));

        QVERIFY2(installer.install(check.control, &error), qPrintable(error));
        QCOMPARE(readBytes(program + QStringLiteral("/olmu")), QByteArray("nouveau programme"));
        QCOMPARE(readBytes(program + QStringLiteral("/olmu-cli")), QByteArray("nouvel outil"));
        QCOMPARE(readBytes(program + QStringLiteral("/Datas.ABS")), QByteArray("données"));
        // The version stays pending until it is confirmed, and the former olmu waits in the backup
        // folder.
        QCOMPARE(installer.pendingVersion(), QStringLiteral("3.0.5"));
        QVERIFY(QFile::exists(installer.backupDir() + QStringLiteral("/olmu")));

        // The former program is kept until the new one has started.
        installer.confirmStarted(QStringLiteral("3.0.4.11"));
        QVERIFY(QFile::exists(installer.backupDir() + QStringLiteral("/olmu")));
        installer.confirmStarted(QStringLiteral("3.0.5"));
        // The version that has started is the pending one. The backup is no longer needed, and
        // nothing may be left pending.
        QVERIFY(!QFile::exists(installer.backupDir()));
        QVERIFY(installer.pendingVersion().isEmpty());

        // Installation and start are logged separately, so both lines have to be there.
        const QByteArray log = readBytes(program + QStringLiteral("/WUPDATE.LOG"));
        QVERIFY(log.contains("Version 3.0.5 installée"));
        QVERIFY(log.contains("Version 3.0.5 démarrée"));
    }

    // Going back has two sides: olmu gets its former content again, and extra.dll, which the
    // former program did not have, has to disappear.
    void restorePreviousAfterInstall()
    {
        const QString program = path(QStringLiteral("program-restore"));
        QDir().mkpath(program);
        QVERIFY(writeBytes(program + QStringLiteral("/olmu"), "ancien"));
        const QString www = path(QStringLiteral("www-restore"));
        publish(www, QStringLiteral("3.0.6"),
                {{QStringLiteral("olmu"), QByteArray("nouveau")},
                 {QStringLiteral("extra.dll"), QByteArray("ajout")}});
        PythonServer server;
        QVERIFY(server.start(QStringLiteral("http_server.py"), {QStringLiteral("--root"), www}));
        const QString url = QStringLiteral("http://127.0.0.1:%1/Olmu/Olmu.INF").arg(server.port());
        net::Transfer t;
        const net::UpdateCheck check
            = net::checkForUpdate(t, url, m_publicKey, QStringLiteral("3.0.4.11"));
        net::UpdateInstaller installer(program);
        QString error;
        // The installation works from what the download has left in the folder, so the order of
        // these three calls cannot change.
        QVERIFY(installer.download(t, url, check.control, {}, &error));
        QVERIFY(installer.install(check.control, &error));
        QVERIFY(installer.restorePrevious(&error));
        QCOMPARE(readBytes(program + QStringLiteral("/olmu")), QByteArray("ancien"));
        QVERIFY(!QFile::exists(program + QStringLiteral("/extra.dll")));
    }

    // A package that does not match its control file, or that does not
    // arrive whole, is never installed.
    void badPackageIsNeverInstalled_data()
    {
        // "tampered" changes the content, "cut" has the server break off olmu, and "missing"
        // leaves a listed file out.
        QTest::addColumn<QString>("mode");
        QTest::newRow("tampered package") << "tampered";
        QTest::newRow("interrupted download") << "cut";
        QTest::newRow("missing package") << "missing";
    }
    void badPackageIsNeverInstalled()
    {
        QFETCH(QString, mode);
        const QString program = path(QStringLiteral("program-") + mode);
        QDir().mkpath(program);
        QVERIFY(writeBytes(program + QStringLiteral("/olmu"), "ancien"));
        const QString www = path(QStringLiteral("www-") + mode);
        // 102400 bytes of the same letter. One of them is changed later for the tampered case, so
        // the size still fits and only the hash differs.
        QByteArray package(100 * 1024, 'n');
        publish(www, QStringLiteral("3.0.7"),
                {{QStringLiteral("olmu"), package}, {QStringLiteral("b.dll"), QByteArray("b")}});
        if (mode == QLatin1String("tampered")) {
            package[5000] = 'X';
            // Written after publish(), so the control file keeps the hash of the former content
            // and its signature stays valid.
            QVERIFY(writeBytes(www + QStringLiteral("/Olmu/olmu"), package));
        } else if (mode == QLatin1String("missing")) {
            // b.dll is the second file listed, so olmu can arrive whole before the failure. That
            // must not lead to half a release being installed.
            QVERIFY(QFile::remove(www + QStringLiteral("/Olmu/b.dll")));
        }
        PythonServer server;
        QStringList args {QStringLiteral("--root"), www};
        if (mode == QLatin1String("cut"))
            args << QStringLiteral("--cut") << QStringLiteral("olmu");
        QVERIFY(server.start(QStringLiteral("http_server.py"), args));
        const QString url = QStringLiteral("http://127.0.0.1:%1/Olmu/Olmu.INF").arg(server.port());
        net::Transfer t;
        const net::UpdateCheck check
            = net::checkForUpdate(t, url, m_publicKey, QStringLiteral("3.0.4.11"));
        // The check still succeeds, since the signature covers the control file and not the
        // packages. The fault comes to light only when they are downloaded.
        QCOMPARE(int(check.state), int(net::UpdateCheck::Newer));
        net::UpdateInstaller installer(program);
        QString error;
        QVERIFY(!installer.download(t, url, check.control, {}, &error));
        QVERIFY(!error.isEmpty());
        // Even when asked to, the installer checks again and refuses.
        QVERIFY(!installer.install(check.control, &error));
        // Nothing of the program may have changed: olmu is the old one, b.dll was not added, and
        // no version is pending.
        QCOMPARE(readBytes(program + QStringLiteral("/olmu")), QByteArray("ancien"));
        QVERIFY(!QFile::exists(program + QStringLiteral("/b.dll")));
        QVERIFY(installer.pendingVersion().isEmpty());
    }

    // The release script and olmu-sign produce a release the program accepts.
    void releaseScriptSignsARelease()
    {
        // Without bash the function is skipped and not counted as failed.
        if (!QFile::exists(QStringLiteral("/bin/bash")))
            QSKIP("bash is needed by the release script");
        const QString work = path(QStringLiteral("release"));
        QDir().mkpath(work + QStringLiteral("/keys"));
        const QString key = work + QStringLiteral("/keys/release.key");
        const QString pub = work + QStringLiteral("/keys/release.pub");
        QProcess keygen;
        // Writes the secret key to the first path and the public key to the second. Both go into
        // the temporary folder, as the script refuses a secret key kept inside the source tree.
        keygen.start(QStringLiteral(OLMU_SIGN_TOOL), {QStringLiteral("keygen"), key, pub});
        QVERIFY(keygen.waitForFinished(30000));
        QCOMPARE(keygen.exitCode(), 0);
        // The owner must be able to read the secret key and other users must not.
        QVERIFY(QFile(key).permissions().testFlag(QFileDevice::ReadOwner));
        QVERIFY(!QFile(key).permissions().testFlag(QFileDevice::ReadOther));
        QVERIFY(writeBytes(work + QStringLiteral("/news.txt"), "Nouveautés de la 3.2"));
        QVERIFY(writeBytes(work + QStringLiteral("/licence.txt"), "Licence"));
        QVERIFY(writeBytes(work + QStringLiteral("/olmu"), "programme 3.2"));
        const QString www = path(QStringLiteral("release-www"));
        QProcess script;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The script gets the key and the signing tool from the environment. Its arguments are the
        // version, the news, the licence, the target folder and the files to release.
        env.insert(QStringLiteral("OLMU_RELEASE_KEY"), key);
        env.insert(QStringLiteral("OLMU_SIGN"), QStringLiteral(OLMU_SIGN_TOOL));
        script.setProcessEnvironment(env);
        script.start(QStringLiteral("/bin/bash"),
                     {QStringLiteral(OLMU_SOURCE_DIR "/tools/sign-release.sh"),
                      QStringLiteral("3.2.0"), work + QStringLiteral("/news.txt"),
                      work + QStringLiteral("/licence.txt"), www + QStringLiteral("/Olmu"),
                      work + QStringLiteral("/olmu")});
        QVERIFY(script.waitForFinished(30000));
        // The script's own error output is shown when it fails, since the exit code alone would
        // not tell why.
        QVERIFY2(script.exitCode() == 0, script.readAllStandardError().constData());
        QProcess verify;
        // The tool checks the release with the public key file. The program's own check follows
        // below, over HTTP, so that the two are known to agree on the format.
        verify.start(QStringLiteral(OLMU_SIGN_TOOL),
                     {QStringLiteral("verify"), pub, www + QStringLiteral("/Olmu/Olmu.INF")});
        QVERIFY(verify.waitForFinished(30000));
        QCOMPARE(verify.exitCode(), 0);

        PythonServer server;
        QVERIFY(server.start(QStringLiteral("http_server.py"), {QStringLiteral("--root"), www}));
        net::Transfer t;
        // The public key file holds hexadecimal text. Its surrounding blanks are trimmed, and the
        // check gets the raw bytes.
        const QByteArray publicKey = QByteArray::fromHex(readBytes(pub).trimmed());
        const net::UpdateCheck check = net::checkForUpdate(
            t, QStringLiteral("http://127.0.0.1:%1/Olmu/Olmu.INF").arg(server.port()), publicKey,
            QStringLiteral("3.0.4.11"));
        QCOMPARE(int(check.state), int(net::UpdateCheck::Newer));
        QCOMPARE(check.control.version, QStringLiteral("3.2.0"));
        QCOMPARE(check.control.news, QStringLiteral("Nouveautés de la 3.2"));
        QCOMPARE(check.control.files.size(), 1);
        // The hash in the control file must be that of the content handed to the script.
        QCOMPARE(check.control.files.at(0).sha256,
                 QCryptographicHash::hash("programme 3.2", QCryptographicHash::Sha256));

        // A secret key inside the source tree is refused by the script.
        script.setProcessEnvironment([&] {
            // Starts from the environment that has just worked and changes the key's path alone,
            // so the refusal can have no other cause. The script's own path is used because that
            // file surely exists in the tree.
            QProcessEnvironment e = env;
            e.insert(QStringLiteral("OLMU_RELEASE_KEY"),
                     QStringLiteral(OLMU_SOURCE_DIR "/tools/sign-release.sh"));
            return e;
        }());
        // The same QProcess can be started again because the first run has finished.
        script.start(QStringLiteral("/bin/bash"),
                     {QStringLiteral(OLMU_SOURCE_DIR "/tools/sign-release.sh"),
                      QStringLiteral("3.2.1"), work + QStringLiteral("/news.txt"),
                      work + QStringLiteral("/licence.txt"), www + QStringLiteral("/x"),
                      work + QStringLiteral("/olmu")});
        QVERIFY(script.waitForFinished(30000));
        QCOMPARE(script.exitCode(), 1);
    }

    // ---- reference date ("Maj. Date") ----------------------------------

    void majDateText_data()
    {
        // Midnight is the special case: a time of 00:00:00 is left out, and one second later it is
        // written in full.
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        QTest::newRow("afternoon")
            << QDateTime(QDate(2026, 12, 14), QTime(16, 5, 9)) << "14/12/2026 16:05:09";
        QTest::newRow("midnight: date only")
            << QDateTime(QDate(2026, 1, 2), QTime(0, 0)) << "02/01/2026";
        QTest::newRow("one second past midnight")
            << QDateTime(QDate(2026, 1, 2), QTime(0, 0, 1)) << "02/01/2026 00:00:01";
    }
    void majDateText()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        // The French locale is passed in, so the text does not depend on the machine's settings.
        QCOMPARE(texteMajDate(when, QLocale(QLocale::French, QLocale::France)), text);
    }

    // The date goes to two places, Majs.txt in the program folder and the copy on the server, and
    // both must hold the same bytes.
    void majDatePublished()
    {
        const QString program = path(QStringLiteral("maj"));
        QDir().mkpath(program);
        const QString root = path(QStringLiteral("ftp-maj"));
        PythonServer ftp;
        QVERIFY(startFtp(ftp, root));
        net::FtpAccount account {QStringLiteral("ftp://127.0.0.1:%1").arg(ftp.port()), FtpUser,
                                 FtpPassword};
        net::Transfer t;
        const QDateTime when(QDate(2026, 12, 14), QTime(16, 5, 9));
        QString error;
        QVERIFY2(publieMajDate(t, account, program, when, &error), qPrintable(error));
        const QByteArray local = readBytes(program + QStringLiteral("/Majs.txt"));
        // No locale is given here, so the expected text is built the same way as the published
        // one, with the default locale and the local 8-bit encoding.
        QCOMPARE(local, texteMajDate(when).toLocal8Bit());
        // The file is the bare text, with no line break after it.
        QVERIFY(!local.endsWith('\n'));
        QCOMPARE(readBytes(root + QStringLiteral("/public/www/Olmu/Majs.txt")), local);

        // No server: the message, and the local file still written.
        QFile::remove(program + QStringLiteral("/Majs.txt"));
        // The account is reused with only its address changed, to a port where nothing listens.
        account.server = QStringLiteral("ftp://127.0.0.1:%1").arg(closedPort());
        QVERIFY(!publieMajDate(t, account, program, when, &error));
        QVERIFY(QFile::exists(program + QStringLiteral("/Majs.txt")));
    }

    // ---- olmu-cli -------------------------------------------------------

    void cliRegisterUploadUpdate()
    {
        // Plays a user's session with olmu-cli. Each command is a new process, so what one leaves
        // for the next, such as the number 57, must have been stored in the data folder.
        const QString data = dataCopy(QStringLiteral("cli"));
        QVERIFY(!data.isEmpty());
        {
            auto dm = openDeliveredCopy(data);
            QVERIFY(dm);
            // The number 0 makes the first upload fail for want of a registration. The block then
            // ends the data module before olmu-cli opens the same files.
            fillEstablishment(dm->tblEtablissement, 0);
        }
        PythonServer web;
        const QString www = path(QStringLiteral("www-cli"));
        // Signed with the test key, which is why the update check below succeeds only when that
        // key is passed to it.
        publish(www, QStringLiteral("3.0.9"), {{QStringLiteral("olmu"), QByteArray("x")}});
        const QString replyFile = path(QStringLiteral("cli-reply.txt"));
        QVERIFY(writeBytes(replyFile, "57\r\n"));
        QVERIFY(web.start(QStringLiteral("http_server.py"),
                          {QStringLiteral("--root"), www, QStringLiteral("--reply-file"),
                           replyFile}));
        const QString ftpRoot = path(QStringLiteral("ftp-cli"));
        PythonServer ftp;
        QVERIFY(startFtp(ftp, ftpRoot));
        // Written once both servers run, because it needs their ports. runCli() points olmu-cli at
        // this folder through --data.
        QVERIFY(writeBytes(data + QStringLiteral("/olmu.ini"),
                           QStringLiteral("[Réseau]\nAdresse web=http://127.0.0.1:%1\n"
                                          "Serveur FTP=ftp://127.0.0.1:%2\n"
                                          "Utilisateur FTP=%3\n")
                               .arg(web.port())
                               .arg(ftp.port())
                               .arg(FtpUser)
                               .toUtf8()));
        QByteArray out;
        QByteArray err;

        // Upload before registering: refused.
        QCOMPARE(runCli(data, {QStringLiteral("upload")}, &out, &err, {}, FtpPassword), 1);
        // A valid password was supplied, so the missing registration is the only reason left for
        // the refusal.
        QVERIFY(QString::fromUtf8(err).contains(QStringLiteral("Veuillez vous enregistrer")));

        QCOMPARE(runCli(data, {QStringLiteral("register")}, &out, &err), 0);
        QVERIFY2(QString::fromUtf8(out).contains(QStringLiteral("effectué : 57")), out.constData());

        // Password from the environment, then from standard input.
        QCOMPARE(runCli(data, {QStringLiteral("upload")}, &out, &err, {}, FtpPassword), 0);
        QVERIFY(QFile::exists(ftpRoot + QStringLiteral("/public/www/Olmu/Bases/Datas_57.abs")));
        QVERIFY(QFile::exists(ftpRoot + QStringLiteral("/public/www/Olmu/Bases/Qualite_57.abs")));
        // The password must not turn up in the messages.
        QVERIFY(!err.contains(FtpPassword.toUtf8()));
        // Deleted so that finding it again shows that the second upload really took place.
        QFile::remove(ftpRoot + QStringLiteral("/public/www/Olmu/Bases/Qualite_57.abs"));
        // No password is passed to runCli(), so the variable is absent and the one on standard
        // input is used, ended by a line break as if typed.
        QCOMPARE(runCli(data, {QStringLiteral("upload")}, &out, &err, FtpPassword.toUtf8() + '\n'),
                 0);
        QVERIFY(QFile::exists(ftpRoot + QStringLiteral("/public/www/Olmu/Bases/Qualite_57.abs")));
        QCOMPARE(runCli(data, {QStringLiteral("upload")}, &out, &err, "mauvais\n"), 1);
        QVERIFY2(QString::fromUtf8(err).contains(QStringLiteral("Erreur de connexion !")),
                 err.constData());

        // Update check with the test key; the built-in key refuses the test release.
        QCOMPARE(runCli(data,
                        {QStringLiteral("update"), QStringLiteral("--check"),
                         QStringLiteral("--cle-publique"), QString::fromLatin1(m_publicKey.toHex())},
                        &out, &err),
                 0);
        QVERIFY2(out.contains("Version nouvelle : 3.0.9"), out.constData());
        // The same release is refused without --cle-publique, since it is then checked with the
        // program's built-in key.
        QCOMPARE(runCli(data, {QStringLiteral("update"), QStringLiteral("--check")}, &out, &err), 1);
        QVERIFY(QString::fromUtf8(err).contains(QStringLiteral("signature")));

        // A reply that is not a number never reaches the terminal as it is.
        const int webPort = web.port();
        web.stop();
        // The escape sequences would set the terminal's title and clear its screen if they were
        // printed unchanged.
        QVERIFY(writeBytes(replyFile, "\x1b]2;pirate\x07\x1b[2J<html>erreur</html>"));
        QVERIFY(web.start(QStringLiteral("http_server.py"),
                          {QStringLiteral("--root"), www, QStringLiteral("--reply-file"),
                           replyFile, QStringLiteral("--port"), QString::number(webPort)}));
        QCOMPARE(runCli(data, {QStringLiteral("register")}, &out, &err), 1);
        // Neither stream may contain an escape character, and the error text no bell. The readable
        // part of the reply still has to be shown, as the next check requires.
        QVERIFY2(!out.contains('\x1b') && !err.contains('\x1b') && !err.contains('\x07'),
                 err.constData());
        QVERIFY2(QString::fromUtf8(err).contains(QStringLiteral("<html>erreur</html>")),
                 err.constData());

        // A failed registration keeps the number and says so.
        web.stop();
        QCOMPARE(runCli(data, {QStringLiteral("register")}, &out, &err), 1);
        QVERIFY(QString::fromUtf8(err).contains(QStringLiteral("L'enregistrement a échoué")));
        // Opens the files as olmu-cli left them. After two failed registrations, the number must
        // still be the 57 of the successful one.
        auto dm = openExisting(data);
        QVERIFY(dm);
        QCOMPARE(dm->tblEtablissement->integer(QStringLiteral("ET_ID")), 57);
    }
};

// The services need an event loop but no window, so the functions run under a QCoreApplication and
// no display is required.
QTEST_GUILESS_MAIN(TstRemoteServices)
#include "tst_remote_services.moc"
