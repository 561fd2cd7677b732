// Fuzz target: the settings file reader, on any content of the file.
#include "storage/AdminGate.h"
#include "storage/Settings.h"
#include "storage/SecretHash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = QDir::temp().filePath(
        QStringLiteral("olmu-fuzz-%1.ini").arg(QCoreApplication::applicationPid()));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    olmu::LitConfiguration(path);
    olmu::readIniInt(path, QStringLiteral("Mise à jour"), QStringLiteral("Délai"), 5, 0, 3600);
    // A stored hash is parsed before it is used: whatever it holds, its cost
    // is read without trusting it. (Checking a code against it runs the
    // hash itself, a library's work at a fixed cost: not repeated here.)
    const QString hash = olmu::readIniValue(
        path, QString::fromUtf8(olmu::admin::SectionAdministration),
        QString::fromUtf8(olmu::admin::CleMotDePasse));
    olmu::storage::coutAcceptable(hash);
    olmu::storage::estHache(hash);
    olmu::admin::pressePapierActive(path);
    // Writing keeps the rest of the file.
    olmu::writeIniValue(path, QStringLiteral("Mise à jour"), QStringLiteral("Recherche au démarrage"),
                        QStringLiteral("1"));
    olmu::LitConfiguration(path);
    QFile::remove(path);
    return 0;
}
