// Network transfers on libcurl: an HTTP form post, an HTTP download and an
// FTP upload, each with a timeout, a progress callback and cancellation.
//
// A Transfer object runs one transfer at a time and may be used from any
// thread; cancel() may be called from another thread while it runs. Errors
// come back as French messages ready to be shown.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <atomic>
#include <functional>

namespace olmu::net {

// Why a transfer failed.
enum class Failure {
    None,
    HostNotFound,
    Refused,
    Timeout,
    LoginRefused,
    TlsRequired, // the FTP server accepts only an encrypted session (ftps://)
    Certificate,
    MissingFolder,
    Cancelled,
    Interrupted,
    ErrorStatus,
    TooLong, // the reply is longer than allowed
    Other,
};

struct Result
{
    bool ok = false;
    Failure failure = Failure::None;
    QString error; // French message when !ok
    long status = 0; // HTTP status, or last FTP reply code
    QByteArray body; // HTTP reply body (post and get)
};

// Where and as whom an FTP upload logs in.
struct FtpAccount
{
    QString server; // "ftp://host[:port]" or "ftps://host[:port]" (explicit TLS)
    QString user;
    QString password;
};

class Transfer
{
public:
    using Progress = std::function<void(qint64 done, qint64 total)>;

    Transfer();
    ~Transfer();
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;

    // Time allowed to connect, in milliseconds (default 15 s).
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
    // Whole-transfer limit in milliseconds, 0 for none (default).
    void setTotalTimeout(int ms) { m_totalTimeoutMs = ms; }
    // Most bytes of a reply body (in memory or in a file) before the
    // transfer is given up; 0 for the default (1 MB in memory, no limit for
    // a file). A reply announcing more is refused before its body is read.
    void setReplyLimit(qint64 bytes) { m_replyLimit = bytes; }
    // Extra certificate authorities (PEM file) trusted besides the system's.
    void setCaFile(const QString &path) { m_caFile = path; }
    // Called from the transferring thread as bytes move.
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // Stops the running transfer (thread-safe); it ends with "Transfert annulé".
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }

    // POST of a form (application/x-www-form-urlencoded, UTF-8, fields in
    // the given order). Over HTTP only a 200 reply counts: any other status
    // (an error, a redirection) is a failure.
    Result postForm(const QString &url, const QList<QPair<QString, QString>> &fields);
    // GET into memory.
    Result get(const QString &url);
    // GET into a file (created or replaced; removed when the transfer fails).
    Result download(const QString &url, const QString &filePath);
    // Sends `localFile` as `remoteName` into `remoteDir` (a path from the
    // account's root, e.g. "public/www/Olmu/Bases"), replacing a file of the
    // same name. The folder must exist.
    Result ftpUpload(const FtpAccount &account, const QString &remoteDir,
                     const QString &remoteName, const QString &localFile);

    // Form body as sent by postForm: name=value pairs joined by "&", values
    // percent-encoded from UTF-8.
    static QByteArray encodeForm(const QList<QPair<QString, QString>> &fields);

private:
    friend struct TransferAccess;

    int m_connectTimeoutMs = 15000;
    int m_stallSeconds = 30; // a transfer that moves no byte for this long is given up
    int m_totalTimeoutMs = 0;
    qint64 m_replyLimit = 0;
    QString m_caFile;
    Progress m_progress;
    std::atomic<bool> m_cancelled {false};
};

// Checks an address of the settings: http:// or https:// for the web
// address, ftp:// or ftps:// for the FTP server. Empty when sound, else the
// French message.
QString checkWebAddress(const QString &address);
QString checkFtpAddress(const QString &address);

} // namespace olmu::net
