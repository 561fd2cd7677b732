// The update control file "Olmu.INF" and its detached signature
// "Olmu.INF.sig".
//
// The control file is UTF-8 text:
//
//   [Olmu]
//   Version=3.0.5.0
//   Date=14/12/2026 16:00
//   Adresse=https://...        (optional: control file to use from now on)
//   Fichier=olmu.exe;1234567;<SHA-256 in hexadecimal>
//   Fichier=...                (one line per file of the new version)
//   [Nouveautés]
//   free text, up to the next section
//   [Licence]
//   free text
//
// The signature is the Ed25519 detached signature of the control file's
// bytes, written in Base64 on one line. A control file is trusted only when
// its signature matches the public key built into the program.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace olmu::net {

struct UpdateFile
{
    QString name; // plain file name in the program's folder
    qint64 size = 0;
    QByteArray sha256; // 32 raw bytes
};

struct ControlFile
{
    QString version;
    QDateTime date;
    QString address;
    QList<UpdateFile> files;
    QString news; // "Nouveautés"
    QString licence; // "Conditions de license"

    // Reads the text; false with a French message when it is malformed.
    static bool parse(const QByteArray &text, ControlFile *out, QString *error);
    QByteArray format() const;
};

// "dd/mm/yyyy hh:nn"
QString formatUpdateDate(const QDateTime &date);
QDateTime parseUpdateDate(const QString &text);

// Compares dotted version numbers ("3.0.10" > "3.0.9"): <0, 0, >0.
int compareVersions(const QString &a, const QString &b);

// A file name that may be installed: one of the files an installation of
// the program holds ("olmu", "olmu-cli", with or without ".exe", and the
// libraries "*.dll" beside them), compared without regard to case; never a
// folder, never a path, never a name ending in a dot or a blank.
bool isInstallableName(const QString &name);

// Ed25519 (libsodium). Keys and signatures are raw bytes.
constexpr int PublicKeySize = 32;
constexpr int SecretKeySize = 64;
constexpr int SignatureSize = 64;
bool verifySignature(const QByteArray &message, const QByteArray &signatureFile,
                     const QByteArray &publicKey);
// The signature file's content (Base64 line) for `message`.
QByteArray signMessage(const QByteArray &message, const QByteArray &secretKey);
// A new key pair.
void makeKeyPair(QByteArray *publicKey, QByteArray *secretKey);

// The maker's release key, built into the program.
QByteArray builtInPublicKey();

} // namespace olmu::net
