// "Maj. Date": publishes the date of the reference update as "Majs.txt" in
// the maker's FTP folder.
#pragma once

#include "net/Transfer.h"

#include <QDateTime>
#include <QLocale>

namespace olmu {

constexpr const char *FichierMajs = "Majs.txt";

// The short date, a space and the long time (time zone left out); the date
// alone at exactly midnight.
QString texteMajDate(const QDateTime &when, const QLocale &locale = QLocale::system());

// Writes "Majs.txt" in `programDir` (always), then sends it into the remote
// folder. False with a French message when the file or the transfer fails.
bool publieMajDate(net::Transfer &transfer, const net::FtpAccount &account,
                   const QString &programDir, const QDateTime &when, QString *error,
                   net::Failure *failure = nullptr);

} // namespace olmu
