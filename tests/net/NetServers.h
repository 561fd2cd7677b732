// Test servers on 127.0.0.1 (free ports), run with Debian's /usr/bin/python3.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace olmu::test {

class PythonServer
{
public:
    PythonServer() = default;
    ~PythonServer();
    PythonServer(const PythonServer &) = delete;
    PythonServer &operator=(const PythonServer &) = delete;

    // Starts tests/net/servers/`script` with `arguments`; false (with the
    // server's output in `error`) when it did not announce its port.
    bool start(const QString &script, const QStringList &arguments, QString *error = nullptr);
    void stop();
    int port() const { return m_port; }

private:
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

// A self-signed certificate for 127.0.0.1 made with openssl in `dir`.
bool makeCertificate(const QString &dir, QString *certFile, QString *keyFile);

// A port of 127.0.0.1 on which nothing listens.
int closedPort();

// Writes `data` to `path`.
bool writeBytes(const QString &path, const QByteArray &data);
QByteArray readBytes(const QString &path);

} // namespace olmu::test
