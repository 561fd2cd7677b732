/*
 * Holds the one settings store in use and reads the printed notices through it. A notice is looked
 * up at each call, so a newly installed store or a changed value takes effect at once.
 */
#include "report/ReportSettings.h"

#include <QHash>

namespace olmu::report {

namespace {

// Built on first use, so a store exists even before one is installed.
std::unique_ptr<SettingsStore> &current()
{
    static std::unique_ptr<SettingsStore> store = std::make_unique<MemorySettingsStore>();
    return store;
}

// Turns the two characters "\n" of a stored value into a real line break.
QString lignes(const QString &stored)
{
    QString s = stored;
    return s.replace(QLatin1String("\\n"), QLatin1String("\n"));
}

} // namespace

SettingsStore &settingsStore()
{
    return *current();
}

std::unique_ptr<SettingsStore> installSettingsStore(std::unique_ptr<SettingsStore> store)
{
    std::unique_ptr<SettingsStore> previous = std::move(current());
    // Null brings back an empty in-memory store, so settingsStore() has one to return. References
    // obtained earlier belong to the previous store and die with it.
    current() = store ? std::move(store) : std::make_unique<MemorySettingsStore>();
    return previous;
}

QString MemorySettingsStore::value(const QString &section, const QString &key,
                                   const QString &defaultValue) const
{
    return m_values.value(section + QLatin1Char('/') + key, defaultValue);
}

bool MemorySettingsStore::setValue(const QString &section, const QString &key, const QString &value)
{
    m_values.insert(section + QLatin1Char('/') + key, value);
    return true;
}

QString defautMentionResultats()
{
    return QStringLiteral("Document établi avec Olmu\n"
                          "Coût de revient d'une préparation injectable de cytotoxiques");
}

QString defautMentionFiche()
{
    return QStringLiteral("Document établi avec Olmu\n"
                          "Registre des non-conformités de l'unité de préparation des cytotoxiques");
}

QString texteMentionResultats()
{
    const QString v = settingsStore().value(QString::fromUtf8(SectionImpression),
                                            QString::fromUtf8(CleMentionResultats));
    // A blank value counts as unset, so the notice cannot be emptied. The default already has real
    // line breaks.
    return v.trimmed().isEmpty() ? defautMentionResultats() : lignes(v);
}

QString texteMentionFiche()
{
    const QString v = settingsStore().value(QString::fromUtf8(SectionImpression),
                                            QString::fromUtf8(CleMentionFiche));
    return v.trimmed().isEmpty() ? defautMentionFiche() : lignes(v);
}

} // namespace olmu::report
