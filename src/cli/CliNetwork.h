// What the network commands of olmu-cli share: the settings file and the
// FTP password.
#pragma once

#include "net/NetworkSettings.h"

#include <QString>
#include <QTextStream>

namespace olmu::cli {

// "olmu.ini" in the data folder (the program's folder unless --data).
QString cliSettingsFile(const QString &dataDir);

// The FTP password: from the keychain, else from the environment variable
// OLMU_FTP_PASSWORD, else one line of standard input. False when none.
bool cliFtpPassword(const net::NetworkSettings &settings, QTextStream &err, QString *password);

} // namespace olmu::cli
