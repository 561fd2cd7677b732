// Fuzz target: the update control file and its signature, whatever the
// server sends.
#include "net/ControlFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    olmu::net::ControlFile control;
    QString error;
    if (olmu::net::ControlFile::parse(text, &control, &error)) {
        // What was read is written again and read back.
        olmu::net::ControlFile again;
        olmu::net::ControlFile::parse(control.format(), &again, &error);
        for (const olmu::net::UpdateFile &f : control.files)
            olmu::net::isInstallableName(f.name);
    }
    // Nothing unsigned is trusted: the text is no signature of itself.
    if (olmu::net::verifySignature(text, text, olmu::net::builtInPublicKey()))
        std::abort();
    olmu::net::parseUpdateDate(QString::fromUtf8(text));
    olmu::net::compareVersions(QString::fromUtf8(text), QStringLiteral("3.0.4.11"));
    return 0;
}
