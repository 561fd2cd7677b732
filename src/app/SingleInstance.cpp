#include "app/SingleInstance.h"

#include "storage/Sauvegardes.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <memory>

namespace olmu {

namespace {
const QByteArray ActivationMessage = QByteArrayLiteral("activer\n");
const QByteArray AnswerMessage = QByteArrayLiteral("ok\n");
} // namespace

QString SingleInstance::serverName(const QString &programDir)
{
    QFileInfo info(programDir);
    QString folder = info.canonicalFilePath();
    if (folder.isEmpty())
        folder = info.absoluteFilePath();
#ifdef Q_OS_WIN
    folder = folder.toLower(); // the file system ignores case there
#endif
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QDir::homePath().toUtf8());
    hash.addData(QByteArrayView("|"));
    hash.addData(folder.toUtf8());
    return QStringLiteral("olmu-") + QString::fromLatin1(hash.result().toHex().left(24));
}

SingleInstance::SingleInstance(const QString &programDir, QObject *parent)
    : QObject(parent)
    , m_name(serverName(programDir))
{
    // The lock decides who runs: a file beside the database files, so that
    // two users of one shared program folder do not both open them. It is
    // freed by the system when its owner ends, even after a crash (the
    // owner's process id is checked).
    // A lock file still there when the lock is taken was left by a copy
    // that did not end cleanly.
    const QString lockPath
        = QDir(programDir).filePath(QString::fromLatin1(storage::NomFichierVerrou));
    bool left = QFileInfo::exists(lockPath);
    m_lock = std::make_unique<QLockFile>(lockPath);
    m_lock->setStaleLockTime(0);
    m_primary = m_lock->tryLock(0);
    if (!m_primary && m_lock->error() == QLockFile::PermissionError) {
        // A folder that cannot be written: the guard falls back to one
        // copy per user.
        const QString userLock = QDir(QDir::tempPath()).filePath(m_name + QStringLiteral(".lock"));
        left = QFileInfo::exists(userLock);
        m_lock = std::make_unique<QLockFile>(userLock);
        m_lock->setStaleLockTime(0);
        m_primary = m_lock->tryLock(0);
    }
    m_precedenteInterrompue = m_primary && left;
    if (m_primary)
        listen();
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket left under this name belongs to a copy
    // that has ended.
    QLocalServer::removeServer(m_name);
    if (!m_server->listen(m_name)) {
        qWarning("Single-instance server: %s", qPrintable(m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            auto received = std::make_shared<QByteArray>();
            connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
                *received += socket->readAll();
                if (!received->contains(ActivationMessage))
                    return;
                received->clear();
                // Answer first: the new copy waits for it before it ends.
                socket->write(AnswerMessage);
                socket->flush();
                emit activationRequested();
            });
        }
    });
}

bool SingleInstance::activateRunning(int timeoutMs) const
{
    // The running copy may still be starting: try again until the deadline.
    QDeadlineTimer deadline(timeoutMs);
    do {
        QLocalSocket socket;
        socket.connectToServer(m_name);
        if (socket.waitForConnected(250)) {
            socket.write(ActivationMessage);
            socket.flush();
            QByteArray answer;
            while (!answer.contains(AnswerMessage) && socket.waitForReadyRead(2000))
                answer += socket.readAll();
            const bool answered = answer.contains(AnswerMessage);
            socket.disconnectFromServer();
            return answered;
        }
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return false;
}

} // namespace olmu
