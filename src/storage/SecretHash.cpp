/*
 * Turns secrets into argon2 strings through libsodium and checks them, refusing before any hashing
 * a stored string that costs more than the limits used here to create one.
 */
#include "storage/SecretHash.h"

#include <QByteArray>
#include <QRegularExpression>
#include <sodium.h>

namespace olmu::storage {

namespace {

bool initSodium()
{
    // The static runs sodium_init once per process; it returns 1 if the library was already set
    // up, so only a negative result is a failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

constexpr unsigned long long OpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t MemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

} // namespace

QString hacheSecret(const QString &secret)
{
    if (secret.isEmpty() || !initSodium())
        return {};
    const QByteArray clear = secret.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, clear.constData(), quint64(clear.size()), OpsLimit, MemLimit) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool estHache(const QString &text)
{
    // Matches argon2i and argon2id alike, and looks at the prefix alone.
    return text.startsWith(QLatin1String("$argon2"));
}

bool coutAcceptable(const QString &hash)
{
    // $argon2id$v=19$m=65536,t=2,p=1$salt$hash
    static const QRegularExpression form(
        QStringLiteral("^\\$argon2id?\\$v=\\d{1,3}\\$m=(\\d{1,10}),t=(\\d{1,10}),p=(\\d{1,3})\\$"
                       "[A-Za-z0-9+/]+\\$[A-Za-z0-9+/]+$"));
    const QRegularExpressionMatch m = form.match(hash);
    if (!m.hasMatch())
        return false;
    bool okM = false, okT = false, okP = false;
    const qulonglong kib = m.captured(1).toULongLong(&okM);
    const qulonglong passes = m.captured(2).toULongLong(&okT);
    const qulonglong lanes = m.captured(3).toULongLong(&okP);
    // The m field counts KiB while MemLimit is in bytes: m=65536 gives 65536 * 1024 = 67108864.
    // Ten digits at most, so the product fits in 64 bits.
    return okM && okT && okP && kib * 1024 <= MemLimit && passes <= OpsLimit && lanes == 1;
}

bool verifieSecret(const QString &hash, const QString &secret)
{
    if (!coutAcceptable(hash) || !initSodium())
        return false;
    const QByteArray stored = hash.toLatin1();
    const QByteArray clear = secret.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), clear.constData(), quint64(clear.size()))
        == 0;
}

} // namespace olmu::storage
