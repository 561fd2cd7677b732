// Where the printed texts (publisher's notice, sponsor text) and the report
// preview's preferences are kept. The program installs a store backed by its
// settings file at start; until then an in-memory store answers.
#pragma once

#include <QHash>
#include <QString>
#include <memory>

namespace olmu::report {

class SettingsStore
{
public:
    virtual ~SettingsStore() = default;
    virtual QString value(const QString &section, const QString &key,
                          const QString &defaultValue = {}) const = 0;
    virtual bool setValue(const QString &section, const QString &key, const QString &value) = 0;
};

// The store in use.
SettingsStore &settingsStore();
// Replaces the store; returns the previous one.
std::unique_ptr<SettingsStore> installSettingsStore(std::unique_ptr<SettingsStore> store);

// A store that keeps values in memory (the default one, and tests').
class MemorySettingsStore : public SettingsStore
{
public:
    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = {}) const override;
    bool setValue(const QString &section, const QString &key, const QString &value) override;

private:
    QHash<QString, QString> m_values;
};

inline constexpr const char *SectionImpression = "Impression";
// Notice printed along the right edge of the results report.
inline constexpr const char *CleMentionResultats = "Mention résultats";
// Sponsor text printed along the right edge of each page of a non-conformity sheet.
inline constexpr const char *CleMentionFiche = "Mention fiche";

// The texts as stored; a "\n" in the stored value starts a new line.
QString texteMentionResultats();
QString texteMentionFiche();
QString defautMentionResultats();
QString defautMentionFiche();

} // namespace olmu::report
