// The network layer against real servers on 127.0.0.1: form post, download,
// FTP upload, with and without TLS, and the failures turned into messages.
#include "NetServers.h"

#include "net/NetworkSettings.h"
#include "net/Transfer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace olmu;
using namespace olmu::test;

// Makes the enum known to Qt's meta-type system, which addColumn() and QFETCH rely on to carry it
// through the data tables.
Q_DECLARE_METATYPE(olmu::net::Failure)

class TstNet : public QObject
{
    Q_OBJECT

private:
    // Shared by all the tests and removed with the test object. Since files stay there from one
    // test to the next, each server root needs a name of its own, such as www, www2 or ftp-lent.
    QTemporaryDir m_dir;
    // Serves two roles: the certificate the TLS servers present and, being self-signed, the
    // authority file that makes a client accept it.
    QString m_cert;
    QString m_key;
    QString m_otherCert; // a second, unrelated authority
    QString m_otherKey;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Gives the server's root, not the upload folder. The folders below it are created in advance
    // because an upload into a missing one is expected to fail, as the "folder" row of
    // ftpFailures() checks.
    QString ftpRoot(const QString &name)
    {
        const QString root = path(name);
        QDir().mkpath(root + QStringLiteral("/public/www/Olmu/Bases"));
        return root;
    }

private slots:
    // QTest runs this before the other tests and skips them if it fails. makeCertificate() writes
    // fixed file names, cert.pem and key.pem, so the second pair needs its own folder or it would
    // overwrite the first.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(makeCertificate(m_dir.path(), &m_cert, &m_key));
        QDir().mkpath(path(QStringLiteral("other")));
        QVERIFY(makeCertificate(path(QStringLiteral("other")), &m_otherCert, &m_otherKey));
    }

    void postForm_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("http") << false;
        QTest::newRow("https, trusted authority") << true;
    }
    void postForm()
    {
        QFETCH(bool, tls);
        // The row's flag is part of the name, so the https row cannot pass on the request recorded
        // by the http row.
        const QString record = path(QStringLiteral("post-%1.txt").arg(tls));
        const QString replyFile = path(QStringLiteral("reply.txt"));
        QVERIFY(writeBytes(replyFile, "12\n"));
        QStringList args {QStringLiteral("--reply-file"), replyFile, QStringLiteral("--record"),
                          record};
        // The certificate options are what turns the same script into a TLS server; without them
        // it answers in plain http.
        if (tls)
            args << QStringLiteral("--cert") << m_cert << QStringLiteral("--key") << m_key;
        PythonServer server;
        QString error;
        QVERIFY2(server.start(QStringLiteral("http_server.py"), args, &error), qPrintable(error));

        net::Transfer t;
        // Set for both rows, but it matters for https alone, where the server's self-signed
        // certificate has to be found in this file.
        t.setCaFile(m_cert);
        const QString url = QStringLiteral("%1://127.0.0.1:%2/Php/olmu_enregistrement.php")
                                .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
                                .arg(server.port());
        const net::Result r = t.postForm(
            url, {{QStringLiteral("AU_ET_NOM"), QStringLiteral("Hôpital Saint-Éloi & Cie")},
                  {QStringLiteral("AU_ET_CP"), QString()},
                  {QStringLiteral("AU_ET_MAIL"), QStringLiteral("a+b=c@x.fr")}});
        QVERIFY2(r.ok, qPrintable(r.error));
        // The literal is a long because QCOMPARE wants both sides to have the same type.
        QCOMPARE(r.status, 200L);
        // The line end is still there: postForm() hands over the body as received, and trimming or
        // parsing it is left to the caller.
        QCOMPARE(r.body, QByteArray("12\n"));
        const QByteArray seen = readBytes(record);
        QVERIFY(seen.contains("PATH /Php/olmu_enregistrement.php\n"));
        QVERIFY(seen.contains("TYPE application/x-www-form-urlencoded"));
        // Values are sent as percent-encoded UTF-8: "ô" becomes %C3%B4, a space %20 and not "+",
        // "&" %26, "+" %2B. Left bare, "&" and "=" would split a value into other fields. The null
        // postcode is still sent, as an empty field, and the fields keep the order they were given
        // in.
        QVERIFY2(seen.contains("BODY AU_ET_NOM=H%C3%B4pital%20Saint-%C3%89loi%20%26%20Cie"
                               "&AU_ET_CP=&AU_ET_MAIL=a%2Bb%3Dc%40x.fr\n"),
                 seen.constData());
    }

    // Each failure gives its own French message, never a crash or a success.
    void httpFailures_data()
    {
        // The mode is a key that httpFailures() turns into server options, scheme, host and time
        // limits. A new row needs its case there, otherwise it runs as a plain http post that
        // succeeds and fails the test.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<net::Failure>("failure");
        QTest::newRow("refused") << "refused" << "Connexion refusée par le serveur 127.0.0.1."
                                 << net::Failure::Refused;
        // ".invalid" never resolves.
        QTest::newRow("host not found")
            << "nohost" << "Serveur introuvable : olmu-test.invalid." << net::Failure::HostNotFound;
        QTest::newRow("error status")
            << "status" << "Le serveur 127.0.0.1 a répondu par une erreur (500)."
            << net::Failure::ErrorStatus;
        QTest::newRow("no answer in time")
            << "timeout" << "Le serveur 127.0.0.1 ne répond pas (délai dépassé)."
            << net::Failure::Timeout;
        QTest::newRow("self-signed certificate")
            << "badcert" << "Certificat du serveur 127.0.0.1 refusé : la connexion n'est pas sûre."
            << net::Failure::Certificate;
        QTest::newRow("certificate of another authority")
            << "othercert"
            << "Certificat du serveur 127.0.0.1 refusé : la connexion n'est pas sûre."
            << net::Failure::Certificate;
        QTest::newRow("plain http on a TLS server")
            << "plainOnTls" << "Transfert interrompu avec le serveur 127.0.0.1."
            << net::Failure::Interrupted;
    }
    // Starts from a plain http post that would work and changes what the mode asks for, so the
    // failure seen can be put down to that one change.
    void httpFailures()
    {
        QFETCH(QString, mode);
        QFETCH(QString, expected);
        QFETCH(net::Failure, failure);
        PythonServer server;
        QStringList args;
        QString scheme = QStringLiteral("http");
        net::Transfer t;
        if (mode == QLatin1String("status"))
            args << QStringLiteral("--status") << QStringLiteral("500");
        if (mode == QLatin1String("timeout")) {
            // The transfer's limit has to run out before the delayed reply comes. It is lowered
            // for this row alone; the other rows must fail for their own reason and not for lack
            // of time.
            args << QStringLiteral("--delay") << QStringLiteral("4");
            t.setTotalTimeout(1000);
        }
        // Three rows share a TLS server and differ on the client's side: "badcert" names no
        // authority file, "othercert" names one that did not sign the certificate, and
        // "plainOnTls" keeps the http scheme.
        if (mode == QLatin1String("badcert") || mode == QLatin1String("othercert")
            || mode == QLatin1String("plainOnTls")) {
            args << QStringLiteral("--cert") << m_cert << QStringLiteral("--key") << m_key;
            if (mode != QLatin1String("plainOnTls"))
                scheme = QStringLiteral("https");
        }
        if (mode == QLatin1String("othercert"))
            t.setCaFile(m_otherCert);
        // Kept as it is by two rows: "refused" needs a port where nothing listens, and "nohost"
        // fails on the name before a port counts.
        int port = closedPort();
        if (mode != QLatin1String("refused") && mode != QLatin1String("nohost")) {
            QString error;
            QVERIFY2(server.start(QStringLiteral("http_server.py"), args, &error),
                     qPrintable(error));
            port = server.port();
        }
        t.setConnectTimeout(5000);
        const QString host = mode == QLatin1String("nohost") ? QStringLiteral("olmu-test.invalid")
                                                             : QStringLiteral("127.0.0.1");
        const net::Result r
            = t.postForm(QStringLiteral("%1://%2:%3/Php/olmu_enregistrement.php")
                             .arg(scheme, host)
                             .arg(port),
                         {{QStringLiteral("A"), QStringLiteral("1")}});
        QVERIFY(!r.ok);
        // The text is what the user reads and the failure code is what calling code can act on, so
        // both are compared: two causes could share one and differ in the other.
        QCOMPARE(r.error, expected);
        QCOMPARE(r.failure, failure);
    }

    void addressesAreChecked_data()
    {
        QTest::addColumn<QString>("address");
        // Chooses the checker: true for checkWebAddress(), false for checkFtpAddress(). The same
        // form of address can be right for one and wrong for the other, as the ftp and https rows
        // show.
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("sound");
        QTest::newRow("https") << "https://www.olmu.fr" << true << true;
        QTest::newRow("http with port") << "http://127.0.0.1:8080" << true << true;
        QTest::newRow("ftp as web address") << "ftp://ftp.olmu.fr" << true << false;
        QTest::newRow("file scheme") << "file:///etc/passwd" << true << false;
        QTest::newRow("no scheme") << "www.olmu.fr" << true << false;
        // The part before the "@" is what this row is about: plain ftp as a scheme is used with
        // success in ftpUpload(). User and password travel in FtpAccount, apart from the address.
        QTest::newRow("password in address") << "ftp://u:p@ftp.olmu.fr" << false << false;
        QTest::newRow("ftps") << "ftps://ftp.olmu.fr:2121" << false << true;
        QTest::newRow("https as FTP server") << "https://ftp.olmu.fr" << false << false;
    }
    void addressesAreChecked()
    {
        QFETCH(QString, address);
        QFETCH(bool, web);
        QFETCH(bool, sound);
        // The checkers return an error text, so an empty string means the address is accepted.
        const QString error = web ? net::checkWebAddress(address) : net::checkFtpAddress(address);
        QCOMPARE(error.isEmpty(), sound);
    }

    void downloadWithProgress()
    {
        const QString root = path(QStringLiteral("www"));
        QDir().mkpath(root + QStringLiteral("/Olmu"));
        // As 7 and 256 have no common factor, i * 7 cut to a byte goes through all 256 values
        // before repeating: 0, 7, 14 and so on. Zero bytes and line ends are thus included, and a
        // download treated as text would not compare equal.
        QByteArray data(300 * 1024, '\0');
        for (int i = 0; i < data.size(); ++i)
            data[i] = char(i * 7);
        QVERIFY(writeBytes(root + QStringLiteral("/Olmu/gros.bin"), data));
        QVERIFY(writeBytes(root + QStringLiteral("/Olmu/coupe.bin"), data));
        PythonServer server;
        // Both files hold the same bytes, so the cut the server makes in coupe.bin is the sole
        // difference between the download that works and the one that must fail.
        QVERIFY(server.start(QStringLiteral("http_server.py"),
                             {QStringLiteral("--root"), root, QStringLiteral("--cut"),
                              QStringLiteral("coupe.bin")}));
        const QString base = QStringLiteral("http://127.0.0.1:%1/Olmu/").arg(server.port());

        net::Transfer t;
        // Starts below zero so that a first report of 0 bytes does not count as a step backwards.
        qint64 last = -1;
        qint64 total = 0;
        bool backwards = false;
        // The callback stays set for the later downloads too, which is why last, total and
        // backwards are checked right after the first one. backwards keeps its value once true, so
        // a single drop anywhere is noticed at the end.
        t.setProgress([&](qint64 done, qint64 all) {
            backwards = backwards || done < last;
            last = done;
            total = all;
        });
        const QString target = path(QStringLiteral("gros.bin"));
        net::Result r = t.download(base + QStringLiteral("gros.bin"), target);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(readBytes(target), data);
        QCOMPARE(last, qint64(data.size()));
        QCOMPARE(total, qint64(data.size()));
        QVERIFY(!backwards);

        // A download cut half-way fails and leaves no file behind.
        const QString cut = path(QStringLiteral("coupe.bin"));
        // The same Transfer is used again on purpose: the success before must not leak into this
        // result, nor this failure into the next one.
        r = t.download(base + QStringLiteral("coupe.bin"), cut);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QStringLiteral("Transfert interrompu avec le serveur 127.0.0.1."));
        QVERIFY(!QFile::exists(cut));

        // A missing file is an error status.
        r = t.download(base + QStringLiteral("absent.bin"), cut);
        QVERIFY(!r.ok);
        // The server did answer here, so the status is available beside the failure, and the body
        // of the error page must not end up in the target file.
        QCOMPARE(r.status, 404L);
        QVERIFY(!QFile::exists(cut));
    }

    void cancellation()
    {
        const QString root = path(QStringLiteral("www2"));
        QDir().mkpath(root);
        // At 2 MiB the file is large enough for the transfer to be still under way when the first
        // progress report cancels it.
        QVERIFY(writeBytes(root + QStringLiteral("/f.bin"), QByteArray(2 * 1024 * 1024, 'x')));
        PythonServer server;
        QVERIFY(server.start(QStringLiteral("http_server.py"), {QStringLiteral("--root"), root}));
        net::Transfer t;
        // Cancelled from the progress callback, as a window's "Annuler" would.
        t.setProgress([&t](qint64 done, qint64) {
            // Waits for the first bytes, so that a download already begun is stopped and not one
            // that has yet to connect.
            if (done > 0)
                t.cancel();
        });
        const net::Result r = t.download(
            QStringLiteral("http://127.0.0.1:%1/f.bin").arg(server.port()), path("f.bin"));
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QStringLiteral("Transfert annulé."));
        // The target lies directly in m_dir while the served file is in www2, so this looks at the
        // download and not at its source.
        QVERIFY(!QFile::exists(path("f.bin")));
    }

    void ftpUpload_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("ftp") << false;
        QTest::newRow("ftps, explicit TLS") << true;
    }
    void ftpUpload()
    {
        QFETCH(bool, tls);
        // A root for each row, so the ftps upload cannot be judged on the file the ftp row left.
        const QString root = ftpRoot(QStringLiteral("ftp-%1").arg(tls));
        QStringList args {QStringLiteral("--root"), root, QStringLiteral("--user"),
                          QStringLiteral("olmu.test"), QStringLiteral("--password"),
                          QStringLiteral("s3cr3tpass")};
        if (tls)
            args << QStringLiteral("--cert") << m_cert << QStringLiteral("--key") << m_key;
        PythonServer server;
        QString error;
        QVERIFY2(server.start(QStringLiteral("ftp_server.py"), args, &error), qPrintable(error));

        QByteArray data(200 * 1024, 'a');
        // Bytes that a wrong transfer would damage: a zero would end a C string after 10 bytes,
        // and a CR LF pair may be rewritten in FTP's text mode.
        data[10] = '\0';
        data[20] = '\r';
        data[21] = '\n';
        const QString local = path(QStringLiteral("local.bin"));
        QVERIFY(writeBytes(local, data));
        const QString remote = root + QStringLiteral("/public/www/Olmu/Bases/Datas_57.abs");
        // The remote file exists beforehand with other, shorter content, which shows that an
        // upload replaces it and neither appends to it nor refuses.
        QVERIFY(writeBytes(remote, "ancien contenu"));

        net::Transfer t;
        t.setCaFile(m_cert);
        qint64 last = 0;
        qint64 total = 0;
        t.setProgress([&](qint64 done, qint64 all) {
            last = done;
            total = all;
        });
        // The scheme alone asks for TLS; the user, the password and the rest of the call are the
        // same in both rows.
        const net::FtpAccount account {
            QStringLiteral("%1://127.0.0.1:%2")
                .arg(tls ? QStringLiteral("ftps") : QStringLiteral("ftp"))
                .arg(server.port()),
            QStringLiteral("olmu.test"), QStringLiteral("s3cr3tpass")};
        const net::Result r = t.ftpUpload(account, QString::fromLatin1(net::DossierBases),
                                          QStringLiteral("Datas_57.abs"), local);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(readBytes(remote), data); // binary, replaced
        // The last report must reach the full size, or a progress bar would stop short of its end
        // after a successful upload.
        QCOMPARE(last, qint64(data.size()));
        QCOMPARE(total, qint64(data.size()));
    }

    // Over a slow link the bar follows what the server has received: it
    // does not show the whole file as sent while most of it is still on
    // its way, and shows it all only once the server has taken it.
    void uploadProgressFollowsTheBytesSent()
    {
        const QString root = ftpRoot(QStringLiteral("ftp-lent"));
        constexpr int parSeconde = 256 * 1024;
        PythonServer server;
        QString error;
        QVERIFY2(server.start(QStringLiteral("ftp_server.py"),
                              {QStringLiteral("--root"), root, QStringLiteral("--user"),
                               QStringLiteral("olmu.test"), QStringLiteral("--password"),
                               QStringLiteral("s3cr3tpass"), QStringLiteral("--read-limit"),
                               QString::number(parSeconde)},
                              &error),
                 qPrintable(error));
        // Three times the read limit: at 262144 bytes a second, the 786432 bytes take about 3 s,
        // long enough for the shares of time checked below to stand out from the start-up and
        // login.
        const QByteArray data(3 * parSeconde, 'b');
        const QString local = path(QStringLiteral("lent.bin"));
        QVERIFY(writeBytes(local, data));

        net::Transfer t;
        QElapsedTimer horloge;
        // -1 means "not seen yet", since 0 ms is a possible reading. It also makes the checks at
        // the end fail if the mark is never reached.
        qint64 toutEnvoye = -1; // when the bar first showed the whole file
        qint64 moitie = -1;     // when it first showed half of it
        qint64 dernier = 0;
        t.setProgress([&](qint64 done, qint64 all) {
            // A failed QCOMPARE in here leaves the lambda and not the test: the failure is
            // recorded and the upload goes on.
            QCOMPARE(all, qint64(data.size()));
            if (done >= all / 2 && moitie < 0)
                moitie = horloge.elapsed();
            if (done >= all && toutEnvoye < 0)
                toutEnvoye = horloge.elapsed();
            dernier = done;
        });
        const net::FtpAccount account {QStringLiteral("ftp://127.0.0.1:%1").arg(server.port()),
                                       QStringLiteral("olmu.test"),
                                       QStringLiteral("s3cr3tpass")};
        // Started right before the upload because the callback reads this clock, and because login
        // and closing then count in duree as they do in the marks.
        horloge.start();
        const net::Result r = t.ftpUpload(account, QString::fromLatin1(net::DossierBases),
                                          QStringLiteral("Datas_57.abs"), local);
        const qint64 duree = horloge.elapsed();
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(readBytes(root + QStringLiteral("/public/www/Olmu/Bases/Datas_57.abs")), data);
        QCOMPARE(dernier, qint64(data.size()));
        // Half the file shown once a good part of the time has passed, the
        // whole file only at the end.
        QVERIFY2(moitie >= duree / 4, qPrintable(QStringLiteral("moitié à %1 ms sur %2 ms")
                                                      .arg(moitie)
                                                      .arg(duree)));
        // With duree at 3200 ms, half the file may not show before 800 ms, nor the whole before
        // 2400 ms. An even pace shows half near 1600 ms, which leaves room for a slow machine.
        // Counting bytes once they are handed to the system's buffers would reach both marks far
        // too early.
        QVERIFY2(toutEnvoye >= duree * 3 / 4,
                 qPrintable(QStringLiteral("tout à %1 ms sur %2 ms").arg(toutEnvoye).arg(duree)));
    }

    void ftpFailures_data()
    {
        // As in httpFailures_data(), the mode is a key that ftpFailures() turns into a set-up; the
        // strings must match on both sides.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<net::Failure>("failure");
        QTest::newRow("refused connection")
            << "refused" << "Connexion refusée par le serveur 127.0.0.1." << net::Failure::Refused;
        QTest::newRow("refused login")
            << "login"
            << "Connexion refusée par le serveur 127.0.0.1 : utilisateur ou mot de passe "
               "incorrect."
            << net::Failure::LoginRefused;
        QTest::newRow("missing remote folder")
            << "folder" << "Dossier distant introuvable sur le serveur 127.0.0.1."
            << net::Failure::MissingFolder;
        QTest::newRow("certificate not trusted")
            << "badcert" << "Certificat du serveur 127.0.0.1 refusé : la connexion n'est pas sûre."
            << net::Failure::Certificate;
        // Told as a TLS requirement, not as a wrong password (which would
        // drop a stored password).
        QTest::newRow("plain ftp where TLS is required")
            << "plainOnTls"
            << "Le serveur 127.0.0.1 n'accepte qu'une connexion chiffrée : indiquez ftps:// au "
               "lieu de ftp:// dans l'adresse du serveur FTP (section [Réseau] du fichier "
               "olmu.ini)."
            << net::Failure::TlsRequired;
    }
    // One account and one small file are used throughout, and the mode changes a single thing: the
    // port, the password, the remote folder or the use of TLS.
    void ftpFailures()
    {
        QFETCH(QString, mode);
        QFETCH(QString, expected);
        QFETCH(net::Failure, failure);
        const QString root = ftpRoot(QStringLiteral("ftp-") + mode);
        // Removes the last folder alone, so connection and login still succeed and the failure
        // comes from changing to the folder.
        if (mode == QLatin1String("folder"))
            QDir(root + QStringLiteral("/public/www/Olmu/Bases")).removeRecursively();
        QStringList args {QStringLiteral("--root"), root, QStringLiteral("--user"),
                          QStringLiteral("olmu.test"), QStringLiteral("--password"),
                          QStringLiteral("s3cr3tpass")};
        // Both rows talk to a TLS server. "badcert" uses ftps and must stop at the certificate;
        // "plainOnTls" uses ftp and must be told to encrypt.
        const bool tlsServer = mode == QLatin1String("badcert") || mode == QLatin1String("plainOnTls");
        if (tlsServer)
            args << QStringLiteral("--cert") << m_cert << QStringLiteral("--key") << m_key;
        PythonServer server;
        int port = closedPort();
        if (mode != QLatin1String("refused")) {
            QString error;
            QVERIFY2(server.start(QStringLiteral("ftp_server.py"), args, &error),
                     qPrintable(error));
            port = server.port();
        }
        const QString local = path(QStringLiteral("petit.bin"));
        QVERIFY(writeBytes(local, "contenu"));
        net::FtpAccount account {QStringLiteral("%1://127.0.0.1:%2")
                                     .arg(mode == QLatin1String("badcert") ? QStringLiteral("ftps")
                                                                           : QStringLiteral("ftp"))
                                     .arg(port),
                                 QStringLiteral("olmu.test"), QStringLiteral("s3cr3tpass")};
        // The server was started with the right password, so the account is changed after it has
        // been filled in.
        if (mode == QLatin1String("login"))
            account.password = QStringLiteral("mauvais");
        net::Transfer t;
        // An authority that did not sign the server's certificate. It can be set for all rows
        // because "badcert" is the one that connects with ftps.
        t.setCaFile(m_otherCert);
        const net::Result r = t.ftpUpload(account, QString::fromLatin1(net::DossierBases),
                                          QStringLiteral("Datas_1.abs"), local);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, expected);
        QCOMPARE(r.failure, failure);
        // Whatever the step that failed, no file may appear under the final name. The root belongs
        // to this mode, so nothing from another row can be there.
        QVERIFY(!QFile::exists(root + QStringLiteral("/public/www/Olmu/Bases/Datas_1.abs")));
    }

    void settingsFile()
    {
        const QString ini = path(QStringLiteral("olmu.ini"));
        // Missing file: the defaults, all verified transports.
        net::NetworkSettings s = net::NetworkSettings::load(ini);
        // Just the schemes are compared, so the default hosts can change without touching this
        // test, but a default that drops encryption fails it.
        QVERIFY(s.webAddress.startsWith(QLatin1String("https://")));
        QVERIFY(s.ftpServer.startsWith(QLatin1String("ftps://")));
        QVERIFY(!s.ftpUser.isEmpty());
        // The section and key names carry accents and are written as UTF-8, so this also checks
        // that the reader finds them in that encoding. The first section belongs to another
        // feature and must not disturb the reading.
        QVERIFY(writeBytes(ini, "[Mise à jour]\nRecherche au démarrage=1\n"
                                "[Réseau]\nAdresse web=http://127.0.0.1:8080/\n"
                                "Serveur FTP=ftp://127.0.0.1:2121\nUtilisateur FTP=moi\n"
                                "Certificats=ca.pem\n"));
        s = net::NetworkSettings::load(ini);
        // The address ends in a slash in the file, yet the built URL has a single one before
        // "Php": the joining must cope with it.
        QCOMPARE(s.registrationUrl(),
                 QStringLiteral("http://127.0.0.1:8080/Php/olmu_enregistrement.php"));
        QCOMPARE(s.controlFileUrl(), QStringLiteral("http://127.0.0.1:8080/Olmu/Olmu.INF"));
        // A plain ftp address chosen in the file is kept as written; the encrypted scheme is a
        // default and is not forced.
        QCOMPARE(s.ftpServer, QStringLiteral("ftp://127.0.0.1:2121"));
        QCOMPARE(s.ftpUser, QStringLiteral("moi"));
        // A relative certificate path is taken from the folder of olmu.ini and not from the
        // current directory, which depends on how the program was started.
        QCOMPARE(s.caFile, path(QStringLiteral("ca.pem")));
    }
};

// Runs the tests with a QCoreApplication and no GUI, so no display is needed. The moc file is
// included below because a class with Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(TstNet)
#include "tst_net.moc"
