// Fuzz target: the update control file and its signature, whatever the
// server sends.
#include "net/ControlFile.h"

#include <QRegularExpression>
#include <QStringList>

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
    // Whatever name a manifest gives, an accepted one is never one of the
    // installation's protected files or folders, read as Windows reads it
    // (case ignored, trailing dots and blanks dropped).
    for (const QString &line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        if (!olmu::net::isInstallableName(line))
            continue;
        QString windows = line.toLower();
        while (windows.endsWith(QLatin1Char('.')) || windows.endsWith(QLatin1Char(' ')))
            windows.chop(1);
        static const QStringList prot = {
            QStringLiteral("olmu.ini"),    QStringLiteral("olmu.lock"),
            QStringLiteral("sauvegardes"), QStringLiteral("majancien"),
            QStringLiteral("majtemp"),     QStringLiteral("majs.txt"),
            QStringLiteral("wupdate.log")};
        static const QRegularExpression fichiersDonnees(
            QStringLiteral("^(datas|qualite)\\.abs(\\.bak-[0-9-]*|-journal|-wal|-shm|\\.restauration)?$"
                           "|\\.tmp(-journal)?$|^olmu-cli-.*\\.lock$"));
        if (windows != line.toLower() || windows.contains(QLatin1Char('/'))
            || windows.contains(QLatin1Char('\\')) || windows.contains(QLatin1Char(':'))
            || prot.contains(windows) || fichiersDonnees.match(windows).hasMatch())
            std::abort();
    }
    // Nothing unsigned is trusted: the text is no signature of itself.
    if (olmu::net::verifySignature(text, text, olmu::net::builtInPublicKey()))
        std::abort();
    olmu::net::parseUpdateDate(QString::fromUtf8(text));
    olmu::net::compareVersions(QString::fromUtf8(text), QStringLiteral("3.0.4.11"));
    return 0;
}
