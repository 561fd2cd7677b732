// olmu-sign: prepares and signs a release's update control file.
//
//   olmu-sign keygen SECRET_KEY_FILE PUBLIC_KEY_FILE
//   olmu-sign control VERSION NEWS_FILE LICENCE_FILE FILE... > Olmu.INF
//   olmu-sign sign SECRET_KEY_FILE Olmu.INF          (writes Olmu.INF.sig)
//   olmu-sign verify PUBLIC_KEY_FILE Olmu.INF        (checks Olmu.INF.sig)
//
// Keys are hexadecimal text. The secret key must stay outside the
// repository; the public key is the one built into the program
// (src/net/ControlFile.cpp).
#include "net/ControlFile.h"
#include "net/Update.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

using namespace olmu::net;

namespace {

QTextStream &err()
{
    // Built at the first call and kept until the program exits, so messages from main() and
    // usage() go through one stream and one buffer.
    static QTextStream s(stderr);
    return s;
}

// `ok` is written unconditionally and must not be null. An empty file gives empty bytes with `ok`
// true, so callers test the flag, not the data.
QByteArray readFile(const QString &path, bool *ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data, bool secret = false)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Narrowed to the owner before the write, so the key's bytes go into a file whose permissions
    // are already set.
    if (secret)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return f.write(data) == data.size();
}

// Returns the exit code 1, so that main() can end with `return usage()`.
int usage()
{
    err() << "Usage : olmu-sign keygen SECRETE PUBLIQUE\n"
             "        olmu-sign control VERSION NOUVEAUTES LICENCE FICHIER...\n"
             "        olmu-sign sign SECRETE Olmu.INF\n"
             "        olmu-sign verify PUBLIQUE Olmu.INF\n";
    return 1;
}

} // namespace

// Each command's block returns by itself; the counts include the command word, so "keygen SECRET
// PUBLIC" makes 3. The exit code is 0 on success and 1 otherwise.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.first();
    bool ok = false;
    if (command == QLatin1String("keygen") && args.size() == 3) {
        // An existing secret key is never overwritten: signatures made with a new one would not
        // match the public key already built into the program. The public file has no such check.
        if (QFileInfo::exists(args.at(1))) {
            err() << "La clé " << args.at(1) << " existe déjà.\n";
            return 1;
        }
        QByteArray pk;
        QByteArray sk;
        makeKeyPair(&pk, &sk);
        if (!writeFile(args.at(1), sk.toHex() + '\n', true) || !writeFile(args.at(2), pk.toHex() + '\n'))
            return 1;
        QTextStream(stdout) << pk.toHex() << '\n';
        return 0;
    }
    if (command == QLatin1String("control") && args.size() >= 5) {
        ControlFile c;
        c.version = args.at(1);
        c.date = QDateTime::currentDateTime();
        c.news = QString::fromUtf8(readFile(args.at(2), &ok)).trimmed();
        if (!ok)
            return usage();
        c.licence = QString::fromUtf8(readFile(args.at(3), &ok)).trimmed();
        if (!ok)
            return usage();
        // Arguments 0 to 3 are the command, version, news and licence; the files start at 4. One
        // bad file ends the run before anything reaches stdout.
        for (const QString &path : args.mid(4)) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                err() << "Fichier illisible : " << path << '\n';
                return 1;
            }
            UpdateFile u;
            u.name = QFileInfo(path).fileName();
            if (!isInstallableName(u.name)) {
                err() << "Nom de fichier refusé : " << u.name << '\n';
                return 1;
            }
            u.size = f.size();
            QCryptographicHash h(QCryptographicHash::Sha256);
            // Reads the open device to its end, so a large file need not be held in memory whole.
            h.addData(&f);
            u.sha256 = h.result();
            c.files << u;
        }
        QFile out;
        out.open(stdout, QIODevice::WriteOnly);
        out.write(c.format());
        return 0;
    }
    if (command == QLatin1String("sign") && args.size() == 3) {
        // The trim drops the newline that keygen adds. fromHex() skips characters that are not
        // hexadecimal, so the size test is what rejects a wrong or cut file.
        const QByteArray sk = QByteArray::fromHex(readFile(args.at(1), &ok).trimmed());
        if (!ok || sk.size() != SecretKeySize) {
            err() << "Clé secrète illisible.\n";
            return 1;
        }
        const QByteArray message = readFile(args.at(2), &ok);
        ControlFile c;
        QString error;
        // Parsed only as a check: the signature covers the bytes as read, not a reformatted `c`,
        // so any later edit of the file, even of a blank, calls for signing again.
        if (!ok || !ControlFile::parse(message, &c, &error)) {
            err() << error << '\n';
            return 1;
        }
        // The signature is stored as raw bytes, unlike the keys; verify reads it back without
        // trimming or decoding.
        return writeFile(args.at(2) + QStringLiteral(".sig"), signMessage(message, sk)) ? 0 : 1;
    }
    if (command == QLatin1String("verify") && args.size() == 3) {
        const QByteArray pk = QByteArray::fromHex(readFile(args.at(1), &ok).trimmed());
        // One flag per file, since each readFile() overwrites the flag it is given.
        bool ok2 = false;
        bool ok3 = false;
        const QByteArray message = readFile(args.at(2), &ok2);
        const QByteArray signature = readFile(args.at(2) + QStringLiteral(".sig"), &ok3);
        if (ok && ok2 && ok3 && verifySignature(message, signature, pk)) {
            QTextStream(stdout) << "Signature valable.\n";
            return 0;
        }
        err() << "Signature non valable.\n";
        return 1;
    }
    // Reached by an unknown command or a wrong count, such as "sign KEY" with 2 arguments instead
    // of 3.
    return usage();
}
