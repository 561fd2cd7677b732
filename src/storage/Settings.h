// The settings file: an INI text file, olmu.ini in the data folder (before
// the data folder is chosen: beside the program, named after the program
// file with the extension ".ini"), written as UTF-8.
//
//   [Mise à jour]
//   Recherche au démarrage=1
//
// Other sections and keys of the file are kept when a value is written.
#pragma once

#include <QString>

namespace olmu {

// Search for program updates at start. Read by LitConfiguration at start,
// written by EcritConfiguration at the end.
extern bool RechercheMajAuDemarrage;

inline constexpr const char *SectionMiseAJour = "Mise à jour";
inline constexpr const char *CleRechercheAuDemarrage = "Recherche au démarrage";

// Path of the settings file of the running program: olmu.ini in the data
// folder once it is chosen (storage/DossierDonnees.h), else beside the program.
QString settingsFilePath();
// Path of the settings file of a program file: "dir/olmu.exe" -> "dir/olmu.ini".
QString settingsFilePathFor(const QString &programFile);

// Value of `key` in `section`; `defaultValue` when the file, the section or
// the key is missing. Sections and keys are compared without regard to the
// case of ASCII letters.
QString readIniValue(const QString &iniPath, const QString &section, const QString &key,
                     const QString &defaultValue = {});
// Sets `key` in `section` (creating the file or the section when missing),
// keeping the rest of the file; the file is readable by its owner only
// where the platform allows. False when the file cannot be written.
bool writeIniValue(const QString &iniPath, const QString &section, const QString &key,
                   const QString &value);
// A boolean written as an integer: any integer other than 0 is true; a
// missing or non-numeric value is `defaultValue`.
bool readIniBool(const QString &iniPath, const QString &section, const QString &key,
                 bool defaultValue = false);

// An integer setting: written in decimal digits only and within
// [minimum, maximum]; anything else ("1e26", "12abc", a number beyond the
// range) is invalid and reads as `defaultValue`.
qint64 readIniInt(const QString &iniPath, const QString &section, const QString &key,
                  qint64 defaultValue, qint64 minimum, qint64 maximum);

// Sets RechercheMajAuDemarrage from the settings file (false when missing).
// An empty path means settingsFilePath().
void LitConfiguration(const QString &iniPath = {});
// Writes RechercheMajAuDemarrage (1 or 0). False when the file cannot be written.
bool EcritConfiguration(const QString &iniPath = {});

} // namespace olmu
