// The report texts and the preview's preferences kept in the settings file.
#pragma once

#include "report/ReportSettings.h"

namespace olmu {

class IniSettingsStore : public report::SettingsStore
{
public:
    // An empty path means the running program's settings file.
    explicit IniSettingsStore(const QString &iniPath = {});
    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = {}) const override;
    bool setValue(const QString &section, const QString &key, const QString &value) override;
    QString path() const;

private:
    QString m_path;
};

} // namespace olmu
