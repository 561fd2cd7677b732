/*
 * Reads the server settings from an INI file over built-in defaults, and builds the web addresses
 * from them. load starts from defaults(), so its early returns still give complete settings, and a
 * key replaces its field only when it has a non-empty value.
 */
#include "net/NetworkSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace olmu::net {

NetworkSettings NetworkSettings::defaults()
{
    NetworkSettings s;
    s.webAddress = QStringLiteral("https://www.olmu.fr");
    s.ftpServer = QStringLiteral("ftps://ftp.olmu.fr");
    s.ftpUser = QStringLiteral("olmu.fr");
    return s;
}

NetworkSettings NetworkSettings::load(const QString &iniPath)
{
    NetworkSettings s = defaults();
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return s;
    QByteArray data = file.readAll();
    // A file written in an 8-bit character set is read as Latin-1.
    QStringDecoder utf8(QStringConverter::Utf8);
    (void)utf8.decode(data);
    // The conversion lets the accented section name match: "é" is the byte E9 in Latin-1 but C3 A9
    // in UTF-8.
    if (utf8.hasError())
        data = QString::fromLatin1(data).toUtf8();
    CSimpleIniA ini;
    ini.SetUnicode(true);
    ini.SetMultiKey(false);
    if (ini.LoadData(data.constData(), size_t(data.size())) < 0)
        return s;
    auto value = [&ini](const char *key, QString &target) {
        const char *v = ini.GetValue(SectionReseau, key, nullptr);
        if (v && *v)
            target = QString::fromUtf8(v).trimmed();
    };
    value(CleAdresseWeb, s.webAddress);
    value(CleServeurFtp, s.ftpServer);
    value(CleUtilisateurFtp, s.ftpUser);
    value(CleCertificats, s.caFile);
    // Resolved against the settings file, not the working directory: "ca.pem" named in
    // "/opt/olmu/olmu.ini" becomes "/opt/olmu/ca.pem".
    if (!s.caFile.isEmpty() && QFileInfo(s.caFile).isRelative())
        s.caFile = QFileInfo(iniPath).dir().filePath(s.caFile);
    return s;
}

namespace {
QString joinPath(QString base, const char *path)
{
    // `path` brings its own leading slash, so "host//" and "/Olmu/Olmu.INF" give
    // "host/Olmu/Olmu.INF".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QString::fromLatin1(path);
}
} // namespace

QString NetworkSettings::registrationUrl() const
{
    return joinPath(webAddress, "/Php/olmu_enregistrement.php");
}

QString NetworkSettings::controlFileUrl() const
{
    return joinPath(webAddress, "/Olmu/Olmu.INF");
}

} // namespace olmu::net
