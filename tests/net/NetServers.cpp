/*
 * Runs the Python test servers as child processes and prepares what the tests need around them: a
 * certificate, a closed port, small files. start() launches a script and reads its output until a
 * "PORT" line gives the number that port() returns until stop(). A server lives no longer than its
 * PythonServer, since the destructor stops it.
 */
#include "NetServers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>

namespace olmu::test {

PythonServer::~PythonServer()
{
    stop();
}

bool PythonServer::start(const QString &script, const QStringList &arguments, QString *error)
{
    stop();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(QStringLiteral("/usr/bin/python3"),
                     QStringList {QDir(QStringLiteral(OLMU_TEST_SERVERS_DIR)).filePath(script)}
                         + arguments);
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    while (clock.elapsed() < 20000) {
        // waitForReadyRead() is also false after 200 ms of silence, so a process that is still
        // running gets more time, up to 20 s in all.
        if (!m_process->waitForReadyRead(200) && m_process->state() == QProcess::NotRunning)
            break;
        out += m_process->readAllStandardOutput();
        const qsizetype at = out.indexOf("PORT ");
        const qsizetype end = out.indexOf('\n', at);
        // The line may arrive in pieces, so its end is awaited: "PORT 8080\n" gives at 0, end 9
        // and the 4 characters "8080".
        if (at >= 0 && end > at) {
            m_port = out.mid(at + 5, end - at - 5).trimmed().toInt();
            return m_port > 0;
        }
    }
    if (error)
        *error = QString::fromLocal8Bit(out + m_process->readAllStandardError());
    stop();
    return false;
}

void PythonServer::stop()
{
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished(5000);
    m_process.reset();
    m_port = 0;
}

bool makeCertificate(const QString &dir, QString *certFile, QString *keyFile)
{
    *certFile = QDir(dir).filePath(QStringLiteral("cert.pem"));
    *keyFile = QDir(dir).filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    // The key is left without a passphrase (-nodes), as nobody is there to type one. The address
    // stands in subjectAltName because clients match an IP address there.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), *keyFile, QStringLiteral("-out"), *certFile,
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    return openssl.waitForFinished(30000) && openssl.exitCode() == 0
        && QFile::exists(*certFile);
}

int closedPort()
{
    QTcpServer server;
    // Port 0 lets the system pick a free port; once closed, it refuses connections.
    server.listen(QHostAddress::LocalHost, 0);
    const int port = server.serverPort();
    server.close();
    return port;
}

bool writeBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace olmu::test
