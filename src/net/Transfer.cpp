/*
 * Runs web requests, downloads to a file and FTP uploads through libcurl, each as one blocking
 * call that ends in a Result. The transfer methods check the address, set up a curl handle and a
 * Job saying where the bytes come from or go, then hand both to TransferAccess::perform. perform
 * adds the common options, runs the transfer and turns curl's code and the HTTP status into a
 * failure kind and a French message. While curl runs, its callbacks reach the transfer's state
 * only through the Job pointer, so the Job and the files and buffers it points to must live until
 * perform returns. Cancelling works through a flag of the Transfer that the progress callback
 * polls.
 */
#include "net/Transfer.h"
#include "Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

#include <memory>
#include <mutex>

namespace olmu::net {

namespace {

void initCurl()
{
    // curl_global_init must run before any handle is made and is not thread-safe in every libcurl
    // build, so call_once lets Transfer objects be created on several threads.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;

struct SlistDeleter
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

// State shared with the callbacks of one transfer.
struct Job
{
    // perform fills `progress`, `cancelled` and `limit`; the calling method sets the fields that
    // say where the bytes come from or go.
    Transfer *owner = nullptr;
    const Transfer::Progress *progress = nullptr;
    const std::atomic<bool> *cancelled = nullptr;
    QByteArray *memory = nullptr; // GET/POST body
    QFile *out = nullptr; // download
    QFile *in = nullptr; // upload
    // These two flags tell perform why writeCallback stopped, since curl reports the same
    // CURLE_WRITE_ERROR for a full disk and for an overlong reply.
    bool writeFailed = false;
    bool tooLong = false;
    qint64 limit = 0; // most bytes of the body, 0 for none
    qint64 received = 0;
    bool upload = false;
    qint64 uploadSize = 0;
    QByteArray lastReply; // the server's last reply line (FTP)
};

// Keeps the server's last reply line, to tell why a login was refused.
int debugCallback(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    // Only received lines are kept. What is sent, the PASS command with the password included,
    // arrives under another type and is ignored.
    if (type == CURLINFO_HEADER_IN) {
        auto *job = static_cast<Job *>(user);
        // `data` is not null-terminated, so the length must be given. Each line replaces the one
        // before, so after a refused login the refusal is what remains.
        job->lastReply = QByteArray(data, qsizetype(qMin<size_t>(size, 512))).trimmed();
    }
    return 0;
}

// A refusal of the login that says the server wants an encrypted session
// ("534 Policy requires SSL", "550 SSL/TLS required", "530 Non-anonymous
// sessions must use encryption", "530 Sorry, cleartext sessions ... are not
// accepted").
bool demandeChiffrement(const QByteArray &reply)
{
    // Matching is done in lower case on the code 534 or on a telling word: "550 SSL/TLS required"
    // matches, "530 Login incorrect" does not.
    const QByteArray lower = reply.toLower();
    return lower.startsWith("534") || lower.contains("tls") || lower.contains("ssl")
        || lower.contains("encrypt") || lower.contains("cleartext");
}

size_t writeCallback(char *data, size_t size, size_t count, void *user)
{
    auto *job = static_cast<Job *>(user);
    // curl gives the block's length as size * count, and any return value other than that length
    // makes it stop with CURLE_WRITE_ERROR.
    const qint64 n = qint64(size * count);
    // The block that would pass the limit is refused whole. With a limit of 1048576 and 1040000
    // bytes received, a block of 16384 would make 1056384 and ends the transfer; a body of exactly
    // 1048576 bytes is accepted.
    if (job->limit > 0 && job->received + n > job->limit) {
        job->writeFailed = true;
        job->tooLong = true;
        return 0;
    }
    job->received += n;
    if (job->out) {
        if (job->out->write(data, n) != n) {
            job->writeFailed = true;
            return 0;
        }
    } else if (job->memory) {
        job->memory->append(data, n);
    }
    return size_t(n);
}

size_t readCallback(char *buffer, size_t size, size_t count, void *user)
{
    auto *job = static_cast<Job *>(user);
    // A short read is fine, and 0 at the end of the file tells curl that the upload's data is
    // complete.
    const qint64 n = job->in->read(buffer, qint64(size * count));
    // A negative count must not reach the cast below: as size_t, -1 would become a huge length.
    if (n < 0)
        return CURL_READFUNC_ABORT;
    return size_t(n);
}

int progressCallback(void *user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                     curl_off_t ulnow)
{
    auto *job = static_cast<Job *>(user);
    // curl calls this regularly even when no data moves, so a cancel is also noticed during a
    // silent wait. Returning non-zero ends the transfer with CURLE_ABORTED_BY_CALLBACK, which
    // becomes Failure::Cancelled.
    if (job->cancelled->load())
        return 1;
    // The caller's function runs inside curl_easy_perform, on the thread that started the
    // transfer; a slow one holds up the transfer itself.
    if (job->progress && *job->progress) {
        // An upload is held one byte short of its end: with a total of 1000, 1000 bytes handed
        // over are shown as 999. ftpUpload reports 1000 of 1000 after success. For an empty file
        // the total is 0 and the count passes through unchanged, which avoids showing -1.
        if (job->upload) {
            // The whole file is shown as sent once the server has taken it,
            // not when its last bytes are handed to the system.
            const qint64 total = ultotal > 0 ? qint64(ultotal) : job->uploadSize;
            (*job->progress)(total > 0 ? qMin(qint64(ulnow), total - 1) : qint64(ulnow), total);
        }
        else
            (*job->progress)(qint64(dlnow), qint64(dltotal));
    }
    return 0;
}

// Bytes an upload may leave in the system's send buffer: small, so that the
// bytes counted as sent are those on their way to the server, not a copy of
// the whole file waiting in memory.
constexpr int TamponEnvoi = 64 * 1024;

int socketOptions(void *, curl_socket_t socket, curlsocktype purpose)
{
    // Applies to connections curl opens itself, after the socket is created and before it
    // connects. The result of setsockopt is not checked, because a refusal only makes the upload
    // progress less exact, not the transfer wrong.
    if (purpose == CURLSOCKTYPE_IPCXN) {
        const int taille = TamponEnvoi;
        setsockopt(socket, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char *>(&taille),
                   sizeof taille);
    }
    return CURL_SOCKOPT_OK;
}

QString hostOf(const QString &address)
{
    const QUrl url(address);
    // Used for messages only; an address without a recognisable host is shown as it stands.
    return url.host().isEmpty() ? address : url.host();
}

QString checkAddress(const QString &address, const QStringList &schemes, const QString &what)
{
    // StrictMode makes QUrl reject malformed addresses instead of repairing them, so the user sees
    // the mistake. An empty return value means that the address is accepted.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (address.trimmed().isEmpty())
        return QStringLiteral("%1 n'est pas renseignée dans les paramètres.").arg(what);
    if (!url.isValid() || url.host().isEmpty() || !schemes.contains(url.scheme().toLower()))
        return QStringLiteral("%1 « %2 » n'est pas valable : elle doit commencer par %3.")
            .arg(what, address, schemes.join(QStringLiteral(":// ou ")) + QStringLiteral("://"));
    if (!url.userInfo().isEmpty())
        return QStringLiteral("%1 ne doit contenir ni utilisateur ni mot de passe.").arg(what);
    return {};
}

} // namespace

QString checkWebAddress(const QString &address)
{
    return checkAddress(address, {QStringLiteral("https"), QStringLiteral("http")},
                        QStringLiteral("L'adresse web"));
}

QString checkFtpAddress(const QString &address)
{
    return checkAddress(address, {QStringLiteral("ftps"), QStringLiteral("ftp")},
                        QStringLiteral("L'adresse du serveur FTP"));
}

Transfer::Transfer()
{
    initCurl();
}

Transfer::~Transfer() = default;

QByteArray Transfer::encodeForm(const QList<QPair<QString, QString>> &fields)
{
    QByteArray body;
    for (const auto &field : fields) {
        // The separator goes before each field but the first. The fields ("a", "x y") and ("b",
        // "é&") give "a=x%20y&b=%C3%A9%26": a "&" inside a value is encoded, so it cannot be taken
        // for a separator.
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(field.first);
        body += '=';
        body += QUrl::toPercentEncoding(field.second);
    }
    return body;
}

namespace {

// Settings common to every transfer.
void setCommon(CURL *c, int connectMs, int stallSeconds, int totalMs,
               const QString &caFile, char *errorBuffer, Job *job)
{
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L); // usable off the main thread
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(connectMs));
    // The two low-speed options work together: less than 1 byte per second during `stallSeconds`
    // ends the transfer as a time-out. A slow but living transfer goes on.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(stallSeconds));
    // Without a positive value curl keeps its default, which is no limit on the whole duration.
    if (totalMs > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(totalMs));
    // The peer check validates the certificate chain, and the value 2 below also requires the
    // certificate to bear the server's name. A failure of either gives Failure::Certificate.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(caFile).constData());
    }
    // A redirection is not followed, so its 3xx status reaches perform, which refuses it. The
    // request thus goes only to the address that was checked.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_PROXY, ""); // no proxy, whatever the environment says
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Olmu/" OLMU_FILE_VERSION);
    // curl turns progress calls off by default; without this line progressCallback would not run
    // and a transfer under way could not be cancelled.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progressCallback);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, job);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeCallback);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, job);
}

QString messageFor(CURLcode code, const QString &host, long status, const char *detail)
{
    // The groups of codes here and in failureOf describe the same events, so a code added to one
    // usually belongs in the other. `status` serves only the HTTP error case and `detail` only
    // codes without a message of their own.
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Serveur introuvable : %1.").arg(host);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Connexion refusée par le serveur %1.").arg(host);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Le serveur %1 ne répond pas (délai dépassé).").arg(host);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("Connexion refusée par le serveur %1 : utilisateur ou mot de passe "
                              "incorrect.")
            .arg(host);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return QStringLiteral("Certificat du serveur %1 refusé : la connexion n'est pas sûre.")
            .arg(host);
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("Échec de la connexion sécurisée avec le serveur %1.").arg(host);
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("Le serveur %1 n'accepte pas la connexion chiffrée.").arg(host);
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("Dossier distant introuvable sur le serveur %1.").arg(host);
    case CURLE_UPLOAD_FAILED:
        return QStringLiteral("Le serveur %1 a refusé l'envoi du fichier.").arg(host);
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("Transfert annulé.");
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return QStringLiteral("Transfert interrompu avec le serveur %1.").arg(host);
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("Adresse de serveur non valable : %1.").arg(host);
    // curl is not asked to fail on HTTP errors, so perform passes this code itself after reading
    // the status.
    case CURLE_HTTP_RETURNED_ERROR:
        return QStringLiteral("Le serveur %1 a répondu par une erreur (%2).").arg(host).arg(status);
    default:
        break;
    }
    // curl's error buffer is more precise than the general text for the code, but it can be empty.
    QString text = detail && *detail ? QString::fromUtf8(detail)
                                     : QString::fromUtf8(curl_easy_strerror(code));
    return QStringLiteral("Erreur réseau avec le serveur %1 : %2").arg(host, text);
}

Failure failureOf(CURLcode code)
{
    // Codes that end in Other still get their own sentence from messageFor where it has one, such
    // as a failed TLS handshake.
    switch (code) {
    case CURLE_OK:
        return Failure::None;
    case CURLE_COULDNT_RESOLVE_HOST:
        return Failure::HostNotFound;
    case CURLE_COULDNT_CONNECT:
        return Failure::Refused;
    case CURLE_OPERATION_TIMEDOUT:
        return Failure::Timeout;
    case CURLE_LOGIN_DENIED:
        return Failure::LoginRefused;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return Failure::Certificate;
    case CURLE_REMOTE_ACCESS_DENIED:
        return Failure::MissingFolder;
    case CURLE_ABORTED_BY_CALLBACK:
        return Failure::Cancelled;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return Failure::Interrupted;
    case CURLE_HTTP_RETURNED_ERROR:
        return Failure::ErrorStatus;
    default:
        return Failure::Other;
    }
}

} // namespace

// Most bytes of a reply kept in memory unless the caller says otherwise.
constexpr qint64 DefaultMemoryLimit = 1024 * 1024;

struct TransferAccess
{
    static Result perform(Transfer &t, CURL *c, Job &job, const QString &host, bool http,
                          bool tls = false)
    {
        // Zeroed so that messageFor can recognise an empty buffer when curl writes nothing into
        // it.
        char errorBuffer[CURL_ERROR_SIZE] = {0};
        setCommon(c, t.m_connectTimeoutMs, t.m_stallSeconds, t.m_totalTimeoutMs, t.m_caFile,
                  errorBuffer, &job);
        // These pointers must be set before curl_easy_perform: progressCallback reads `cancelled`
        // without testing it for null.
        job.progress = &t.m_progress;
        job.cancelled = &t.m_cancelled;
        // A reply in memory is never more than a control file; a file is
        // bounded by what its caller announces.
        job.limit = t.m_replyLimit > 0 ? t.m_replyLimit : job.memory ? DefaultMemoryLimit : 0;
        // Lets curl refuse a body whose announced length is over the limit before reading it.
        // writeCallback counts the bytes as well, for servers that announce no length.
        if (job.limit > 0 && !job.upload)
            curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(job.limit));
        Result r;
        // A cancel made before the start ends here without contacting the server. The flag is not
        // cleared here, so it also stops later calls on this Transfer for as long as it stays set.
        if (t.m_cancelled) {
            r.failure = Failure::Cancelled;
            r.error = messageFor(CURLE_ABORTED_BY_CALLBACK, host, 0, nullptr);
            return r;
        }
        const CURLcode code = curl_easy_perform(c);
        // Read even after a failure; the status stays 0 when no reply came. For FTP it holds the
        // last FTP reply code.
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
        // Must come before the general write error below, because writeCallback sets both flags
        // for an overlong reply.
        if (code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && job.tooLong)) {
            r.failure = Failure::TooLong;
            r.error = QStringLiteral("Réponse trop longue du serveur %1 : elle a été "
                                     "abandonnée.")
                          .arg(host);
            return r;
        }
        if (code == CURLE_WRITE_ERROR && job.writeFailed) {
            r.failure = Failure::Other;
            r.error = job.out ? QStringLiteral("Impossible d'écrire le fichier %1.")
                                    .arg(QDir::toNativeSeparators(job.out->fileName()))
                              : QStringLiteral("Réponse trop longue du serveur %1.").arg(host);
            return r;
        }
        if (code != CURLE_OK) {
            r.failure = failureOf(code);
            r.error = messageFor(code, host, r.status, errorBuffer);
            if (code == CURLE_LOGIN_DENIED && !http && !tls && demandeChiffrement(job.lastReply)) {
                r.failure = Failure::TlsRequired;
                r.error = QStringLiteral("Le serveur %1 n'accepte qu'une connexion chiffrée : "
                                         "indiquez ftps:// au lieu de ftp:// dans l'adresse du "
                                         "serveur FTP (section [Réseau] du fichier olmu.ini).")
                              .arg(host);
            }
            return r;
        }
        // For curl a 404 is a completed transfer, so the status is checked here. Only 200 passes:
        // even 204 or 206 is a failure. FTP is left out because its success codes differ, for
        // example 226.
        if (http && r.status != 200) {
            r.failure = Failure::ErrorStatus;
            r.error = r.status >= 300 && r.status < 400
                ? QStringLiteral("Le serveur %1 a répondu par une redirection (%2) : sa réponse "
                                 "n'a pas été prise en compte.")
                      .arg(host)
                      .arg(r.status)
                : messageFor(CURLE_HTTP_RETURNED_ERROR, host, r.status, nullptr);
            return r;
        }
        r.ok = true;
        return r;
    }
};

namespace {

void restrictProtocols(CURL *c, bool http)
{
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, http ? "http,https" : "ftp");
}

} // namespace

Result Transfer::postForm(const QString &url, const QList<QPair<QString, QString>> &fields)
{
    Result bad;
    bad.failure = Failure::Other;
    if (QString e = checkWebAddress(url); !e.isEmpty()) {
        bad.error = e;
        return bad;
    }
    CurlPtr c(curl_easy_init());
    const QByteArray u = url.toUtf8();
    const QByteArray body = encodeForm(fields);
    curl_easy_setopt(c.get(), CURLOPT_URL, u.constData());
    restrictProtocols(c.get(), true);
    curl_easy_setopt(c.get(), CURLOPT_POST, 1L);
    // curl keeps this pointer and does not copy the data, so `body` must stay alive and unchanged
    // until perform returns. The explicit size below spares curl from measuring it.
    curl_easy_setopt(c.get(), CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(c.get(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    std::unique_ptr<curl_slist, SlistDeleter> headers(curl_slist_append(
        nullptr, "Content-Type: application/x-www-form-urlencoded; charset=UTF-8"));
    // The header list is not copied either; `headers` owns it until the function ends, after the
    // transfer.
    curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, headers.get());
    QByteArray reply;
    Job job;
    job.memory = &reply;
    Result r = TransferAccess::perform(*this, c.get(), job, hostOf(url), true);
    // The body is handed over on failure too, where it may be an error page or cut short, so
    // callers must look at `ok` first.
    r.body = reply;
    return r;
}

Result Transfer::get(const QString &url)
{
    Result bad;
    bad.failure = Failure::Other;
    if (QString e = checkWebAddress(url); !e.isEmpty()) {
        bad.error = e;
        return bad;
    }
    CurlPtr c(curl_easy_init());
    const QByteArray u = url.toUtf8();
    curl_easy_setopt(c.get(), CURLOPT_URL, u.constData());
    restrictProtocols(c.get(), true);
    QByteArray reply;
    Job job;
    // Having a memory target and no reply limit of the Transfer's own makes perform apply
    // DefaultMemoryLimit, 1048576 bytes.
    job.memory = &reply;
    Result r = TransferAccess::perform(*this, c.get(), job, hostOf(url), true);
    r.body = reply;
    return r;
}

Result Transfer::download(const QString &url, const QString &filePath)
{
    Result bad;
    bad.failure = Failure::Other;
    if (QString e = checkWebAddress(url); !e.isEmpty()) {
        bad.error = e;
        return bad;
    }
    QFile file(filePath);
    // Opening comes before any network access, so an unwritable path fails at once. It also
    // empties an existing file: its old content is lost even when the download then fails.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        bad.error = QStringLiteral("Impossible de créer le fichier %1.")
                        .arg(QDir::toNativeSeparators(filePath));
        return bad;
    }
    CurlPtr c(curl_easy_init());
    const QByteArray u = url.toUtf8();
    curl_easy_setopt(c.get(), CURLOPT_URL, u.constData());
    restrictProtocols(c.get(), true);
    Job job;
    job.out = &file;
    Result r = TransferAccess::perform(*this, c.get(), job, hostOf(url), true);
    file.close();
    // No partial file is left behind, since it could be mistaken for a complete one.
    if (!r.ok)
        file.remove();
    return r;
}

Result Transfer::ftpUpload(const FtpAccount &account, const QString &remoteDir,
                           const QString &remoteName, const QString &localFile)
{
    Result bad;
    bad.failure = Failure::Other;
    if (QString e = checkFtpAddress(account.server); !e.isEmpty()) {
        bad.error = e;
        return bad;
    }
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly)) {
        bad.error = QStringLiteral("Impossible de lire le fichier %1.")
                        .arg(QDir::toNativeSeparators(localFile));
        return bad;
    }
    const QUrl server(account.server.trimmed());
    // Only scheme, host and port of the server address are used; a path in it is ignored, because
    // the folder comes from `remoteDir`.
    const bool tls = server.scheme().toLower() == QLatin1String("ftps");
    // "ftps://" stands for explicit TLS (AUTH TLS on the usual port 21), the
    // form hosting providers offer; libcurl spells it ftp:// + USE_SSL.
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(server.host());
    // QUrl gives -1 when the address names no port; curl then uses the usual one.
    if (server.port() > 0)
        url.setPort(server.port());
    QStringList segments;
    for (const QString &s : remoteDir.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments << QString::fromLatin1(QUrl::toPercentEncoding(s));
    segments << QString::fromLatin1(QUrl::toPercentEncoding(remoteName));
    const QByteArray u = (url.toString(QUrl::FullyEncoded) + QLatin1Char('/')
                          + segments.join(QLatin1Char('/')))
                             .toUtf8();

    CurlPtr c(curl_easy_init());
    curl_easy_setopt(c.get(), CURLOPT_URL, u.constData());
    restrictProtocols(c.get(), false);
    const QByteArray user = account.user.toUtf8();
    QByteArray password = account.password.toUtf8();
    curl_easy_setopt(c.get(), CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c.get(), CURLOPT_PASSWORD, password.constData());
    // CURLUSESSL_ALL requires TLS for commands and data alike: a server that declines it ends the
    // transfer with CURLE_USE_SSL_FAILED instead of going on in clear.
    curl_easy_setopt(c.get(), CURLOPT_USE_SSL, tls ? long(CURLUSESSL_ALL) : long(CURLUSESSL_NONE));
    curl_easy_setopt(c.get(), CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
    // A wrong folder name is reported as Failure::MissingFolder instead of creating a new folder
    // on the server.
    curl_easy_setopt(c.get(), CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
    // Enters the folders one at a time, with one CWD command for each.
    curl_easy_setopt(c.get(), CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_MULTICWD));
    curl_easy_setopt(c.get(), CURLOPT_UPLOAD, 1L);
    // Binary mode: a text transfer could change line ends and damage the file.
    curl_easy_setopt(c.get(), CURLOPT_TRANSFERTEXT, 0L);
    // Gives curl the expected length, which comes back as `ultotal` in progressCallback.
    curl_easy_setopt(c.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    curl_easy_setopt(c.get(), CURLOPT_READFUNCTION, readCallback);
    Job job;
    job.in = &file;
    job.upload = true;
    job.uploadSize = file.size();
    curl_easy_setopt(c.get(), CURLOPT_READDATA, &job);
    curl_easy_setopt(c.get(), CURLOPT_DEBUGFUNCTION, debugCallback);
    curl_easy_setopt(c.get(), CURLOPT_DEBUGDATA, &job);
    // debugCallback is called only in verbose mode. As it is installed, curl sends the trace there
    // and not to stderr.
    curl_easy_setopt(c.get(), CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c.get(), CURLOPT_SOCKOPTFUNCTION, socketOptions);
    // The same size as the socket's send buffer, so curl reads the file in small steps and the
    // progress count follows what is really leaving.
    curl_easy_setopt(c.get(), CURLOPT_UPLOAD_BUFFERSIZE, long(TamponEnvoi));
    Result r = TransferAccess::perform(*this, c.get(), job, server.host(), false, tls);
    // Overwrites this function's UTF-8 copy of the password before its memory is released.
    password.fill('\0');
    // The one place where an upload reaches its full size, once the server has confirmed the file.
    if (r.ok && m_progress)
        m_progress(job.uploadSize, job.uploadSize);
    return r;
}

} // namespace olmu::net
