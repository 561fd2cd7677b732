/*
 * Reads and writes the signed text that describes a new version, and checks or makes its
 * signature. parse() turns the bytes into a ControlFile and format() does the reverse; the
 * signature functions work on the raw bytes, so text that was changed or formatted differently
 * needs a new signature. Dates, version numbers and file names each have a helper that fixes what
 * is accepted.
 */
#include "net/ControlFile.h"

#include <QRegularExpression>
#include <QStringList>

#include <sodium.h>

namespace olmu::net {

namespace {

const QString SectionOlmu = QStringLiteral("[Olmu]");
const QString SectionNews = QStringLiteral("[Nouveautés]");
const QString SectionLicence = QStringLiteral("[Licence]");

// libsodium wants sodium_init() before its other functions. The static local makes it run once,
// even if two threads arrive together, so each signature function can simply call this first.
void initSodium()
{
    static const int ready = sodium_init();
    (void)ready;
}

// Hexadecimal text of the maker's release public key.
constexpr const char *ReleasePublicKeyHex
    = "c95f3f7cd6c04520663ba55bb6730fd7c6cb0bbede8a64bbc9d10a89e9b0580f";

} // namespace

QString formatUpdateDate(const QDateTime &date)
{
    // Seconds are not written, so a date read back by parseUpdateDate() is cut to the minute.
    return date.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QDateTime parseUpdateDate(const QString &text)
{
    // Text in another form gives an invalid date, which callers have to test with isValid().
    return QDateTime::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Compares part by part as numbers, not as text: "1.10" is above "1.9" because 10 > 9. Missing
// parts count as 0, so "2" equals "2.0", and so does a part that isn't a number.
int compareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.trimmed().split(QLatin1Char('.'));
    const QStringList pb = b.trimmed().split(QLatin1Char('.'));
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const qlonglong x = i < pa.size() ? pa.at(i).toLongLong() : 0;
        const qlonglong y = i < pb.size() ? pb.at(i).toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool isInstallableName(const QString &name)
{
    // Only what an installation of the program holds in its folder: the two
    // programs and the libraries beside them. Anything else (the data files,
    // their journals, the settings, the lock, the backup and update folders)
    // can never be named, whatever its case; a name ending in a dot or a
    // blank, which Windows reads without them, cannot match either.
    static const QRegularExpression allowed(
        QStringLiteral("^(?:olmu|olmu-cli)(?:\\.exe)?$"
                       "|^[a-z0-9_+-]+(?:\\.[a-z0-9_+-]+)*\\.dll$"),
        QRegularExpression::CaseInsensitiveOption);
    // Plain ASCII only: caseless matching would take letters such as the
    // Kelvin sign for a "k".
    for (const QChar c : name) {
        if (c.unicode() > 0x7e)
            return false;
    }
    if (name.size() > 100 || !allowed.match(name).hasMatch())
        return false;
    // Device names stay devices on Windows, whatever their extension.
    static const QRegularExpression device(
        QStringLiteral("^(?:con|prn|aux|nul|clock\\$|com[0-9]|lpt[0-9])(?:\\.|$)"),
        QRegularExpression::CaseInsensitiveOption);
    // Needed besides the first pattern: "con.dll" matches that one and is refused here, while
    // "console.dll" passes because "con" must be followed by a dot or the end.
    return !device.match(name).hasMatch();
}

// All or nothing: one bad line refuses the whole file, and *out is written only at the very end,
// so on failure the caller keeps what it had. Both `out` and `error` may be null.
bool ControlFile::parse(const QByteArray &text, ControlFile *out, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = QStringLiteral("Fichier de contrôle de mise à jour non valable : %1")
                         .arg(message);
        return false;
    };
    ControlFile c;
    QString section;
    QStringList news;
    QStringList licence;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // Headers are tested first, in the text sections too: a news line made up of just
        // "[Licence]" starts the licence.
        if (trimmed == SectionOlmu || trimmed == SectionNews || trimmed == SectionLicence) {
            section = trimmed;
            continue;
        }
        if (section == SectionNews) {
            // The untrimmed line is kept, so that indentation and blank lines of the text survive.
            news << line;
            continue;
        }
        if (section == SectionLicence) {
            licence << line;
            continue;
        }
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (section != SectionOlmu)
            return fail(QStringLiteral("ligne hors section « %1 »").arg(trimmed));
        // Split at the first "=", so a value may contain others: "Adresse=x?a=b" gives the key
        // "Adresse" and the value "x?a=b".
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (eq < 0)
            return fail(QStringLiteral("ligne « %1 »").arg(trimmed));
        const QString key = trimmed.left(eq).trimmed();
        const QString value = trimmed.mid(eq + 1).trimmed();
        if (key == QLatin1String("Version")) {
            static const QRegularExpression version(QStringLiteral("^\\d+(\\.\\d+){0,3}$"));
            if (!version.match(value).hasMatch())
                return fail(QStringLiteral("version « %1 »").arg(value));
            c.version = value;
        } else if (key == QLatin1String("Date")) {
            c.date = parseUpdateDate(value);
            if (!c.date.isValid())
                return fail(QStringLiteral("date « %1 »").arg(value));
        } else if (key == QLatin1String("Adresse")) {
            c.address = value;
        } else if (key == QLatin1String("Fichier")) {
            const QStringList parts = value.split(QLatin1Char(';'));
            bool sizeOk = false;
            UpdateFile f;
            if (parts.size() == 3) {
                f.name = parts.at(0).trimmed();
                f.size = parts.at(1).trimmed().toLongLong(&sizeOk);
                f.sha256 = QByteArray::fromHex(parts.at(2).trimmed().toLatin1());
            }
            // With a wrong number of parts sizeOk is still false, so parts.at(2) is not reached.
            // Both lengths are tested because fromHex() skips foreign characters: 64 digits with
            // two separators still give 32 bytes, but the text is 66 long and is refused.
            if (!sizeOk || f.size < 0 || f.sha256.size() != 32
                || parts.at(2).trimmed().size() != 64 || !isInstallableName(f.name))
                return fail(QStringLiteral("fichier « %1 »").arg(value));
            c.files << f;
        }
        // Unknown keys are left for later versions.
    }
    // The version is the one required entry; date, address, files and texts may all be missing.
    if (c.version.isEmpty())
        return fail(QStringLiteral("pas de version"));
    // Drops blank lines at both ends, such as the one before the next header, and keeps those
    // inside the text.
    auto joinText = [](QStringList t) {
        while (!t.isEmpty() && t.last().trimmed().isEmpty())
            t.removeLast();
        while (!t.isEmpty() && t.first().trimmed().isEmpty())
            t.removeFirst();
        return t.join(QLatin1Char('\n'));
    };
    c.news = joinText(news);
    c.licence = joinText(licence);
    if (out)
        *out = c;
    return true;
}

QByteArray ControlFile::format() const
{
    QStringList lines;
    lines << SectionOlmu << QStringLiteral("Version=") + version;
    if (date.isValid())
        lines << QStringLiteral("Date=") + formatUpdateDate(date);
    if (!address.isEmpty())
        lines << QStringLiteral("Adresse=") + address;
    for (const UpdateFile &f : files)
        lines << QStringLiteral("Fichier=%1;%2;%3")
                     .arg(f.name)
                     .arg(f.size)
                     .arg(QString::fromLatin1(f.sha256.toHex()));
    // The texts come last, because everything after their headers is taken as text until another
    // header.
    lines << SectionNews << news << SectionLicence << licence;
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

bool verifySignature(const QByteArray &message, const QByteArray &signatureFile,
                     const QByteArray &publicKey)
{
    initSodium();
    // The trimming takes off the line end that signMessage() adds. With the abort option a foreign
    // character gives an empty result, which the size test below refuses.
    const QByteArray signature = QByteArray::fromBase64(
        signatureFile.trimmed(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // libsodium reads fixed lengths from bare pointers, so shorter arrays must be stopped here.
    if (signature.size() != SignatureSize || publicKey.size() != PublicKeySize)
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char *>(signature.constData()),
               reinterpret_cast<const unsigned char *>(message.constData()),
               size_t(message.size()),
               reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}

// Returns an empty array when the key has the wrong size; otherwise one line of Base64, the form
// verifySignature() reads.
QByteArray signMessage(const QByteArray &message, const QByteArray &secretKey)
{
    initSodium();
    if (secretKey.size() != SecretKeySize)
        return {};
    QByteArray signature(SignatureSize, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         size_t(message.size()),
                         reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return signature.toBase64() + '\n';
}

// Either pointer may be null when that half isn't wanted.
void makeKeyPair(QByteArray *publicKey, QByteArray *secretKey)
{
    initSodium();
    QByteArray pk(PublicKeySize, '\0');
    QByteArray sk(SecretKeySize, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(pk.data()),
                        reinterpret_cast<unsigned char *>(sk.data()));
    if (publicKey)
        *publicKey = pk;
    if (secretKey)
        *secretKey = sk;
}

QByteArray builtInPublicKey()
{
    return QByteArray::fromHex(QByteArray(ReleasePublicKeyHex));
}

} // namespace olmu::net
