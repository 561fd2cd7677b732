#include "storage/Settings.h"

#include "storage/DossierDonnees.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

// Header-only use; bytes in, bytes out: the file is UTF-8 and so are the
// names we pass.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <string>

namespace olmu {

bool RechercheMajAuDemarrage = false;

namespace {

enum class LoadResult { Loaded, Missing, Unreadable };

// Reads the file into `ini`. A file written in an 8-bit character set by an
// older version is taken as Latin-1 and converted, so that its accented
// section names still match.
LoadResult loadIni(const QString &iniPath, CSimpleIniA &ini)
{
    ini.SetUnicode(true);
    ini.SetMultiKey(false);
    ini.SetSpaces(false);
    if (!QFileInfo::exists(iniPath))
        return LoadResult::Missing;
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return LoadResult::Unreadable;
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return LoadResult::Unreadable;

    QStringDecoder utf8(QStringConverter::Utf8);
    const QString decoded = utf8.decode(data);
    if (utf8.hasError())
        data = QString::fromLatin1(data).toUtf8();
    if (ini.LoadData(data.constData(), size_t(data.size())) < 0)
        return LoadResult::Unreadable;
    return LoadResult::Loaded;
}

QString programFilePath()
{
    const QString path = QCoreApplication::applicationFilePath();
    return path.isEmpty() ? QDir::current().filePath(QStringLiteral("olmu")) : path;
}

QString effectivePath(const QString &iniPath)
{
    return iniPath.isEmpty() ? settingsFilePath() : iniPath;
}

} // namespace

QString settingsFilePathFor(const QString &programFile)
{
    const QFileInfo info(programFile);
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(base + QStringLiteral(".ini"));
}

QString settingsFilePath()
{
    // Once the data folder is chosen, the settings live there, whichever
    // program (olmu, olmu-cli) reads them.
    if (storage::dossierDonneesEtabli())
        return QDir(storage::dossierDonneesCourant())
            .filePath(QString::fromLatin1(storage::NomFichierReglages));
    return settingsFilePathFor(programFilePath());
}

QString readIniValue(const QString &iniPath, const QString &section, const QString &key,
                     const QString &defaultValue)
{
    CSimpleIniA ini;
    if (loadIni(iniPath, ini) != LoadResult::Loaded)
        return defaultValue;
    const std::string s = section.toStdString();
    const std::string k = key.toStdString();
    const char *value = ini.GetValue(s.c_str(), k.c_str(), nullptr);
    return value ? QString::fromUtf8(value) : defaultValue;
}

bool writeIniValue(const QString &iniPath, const QString &section, const QString &key,
                   const QString &value)
{
    CSimpleIniA ini;
    // A file that exists but cannot be read is not overwritten: its other
    // sections would be lost.
    if (loadIni(iniPath, ini) == LoadResult::Unreadable)
        return false;
    const std::string s = section.toStdString();
    const std::string k = key.toStdString();
    const std::string v = value.toStdString();
    if (ini.SetValue(s.c_str(), k.c_str(), v.c_str()) < 0)
        return false;
    std::string text;
    if (ini.Save(text, false) < 0)
        return false;

    QSaveFile file(iniPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    // The settings hold the administrator code's hash: readable by their
    // owner only, where the platform has such permissions.
    QFile::setPermissions(iniPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool readIniBool(const QString &iniPath, const QString &section, const QString &key,
                 bool defaultValue)
{
    const QString text = readIniValue(iniPath, section, key).trimmed();
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    return ok ? number != 0 : defaultValue;
}

qint64 readIniInt(const QString &iniPath, const QString &section, const QString &key,
                  qint64 defaultValue, qint64 minimum, qint64 maximum)
{
    const QString text = readIniValue(iniPath, section, key).trimmed();
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    return ok && number >= minimum && number <= maximum ? number : defaultValue;
}

void LitConfiguration(const QString &iniPath)
{
    RechercheMajAuDemarrage
        = readIniBool(effectivePath(iniPath), QString::fromUtf8(SectionMiseAJour),
                      QString::fromUtf8(CleRechercheAuDemarrage), false);
}

bool EcritConfiguration(const QString &iniPath)
{
    return writeIniValue(effectivePath(iniPath), QString::fromUtf8(SectionMiseAJour),
                         QString::fromUtf8(CleRechercheAuDemarrage),
                         RechercheMajAuDemarrage ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace olmu
