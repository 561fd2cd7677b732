/*
 * Passes reads and writes of report settings straight to the INI helper functions, keeping no
 * cache: the file path is worked out afresh on each call.
 */
#include "report/IniSettingsStore.h"

#include "storage/Settings.h"

namespace olmu {

IniSettingsStore::IniSettingsStore(const QString &iniPath) : m_path(iniPath) {}

QString IniSettingsStore::path() const
{
    return m_path.isEmpty() ? settingsFilePath() : m_path;
}

QString IniSettingsStore::value(const QString &section, const QString &key,
                                const QString &defaultValue) const
{
    return readIniValue(path(), section, key, defaultValue);
}

bool IniSettingsStore::setValue(const QString &section, const QString &key, const QString &value)
{
    return writeIniValue(path(), section, key, value);
}

} // namespace olmu
