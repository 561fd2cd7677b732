/*
 * Turns a date into text in the user's regional format, writes it to a small local file and
 * uploads that file by FTP. The upload starts only once the local file is written.
 */
#include "reference/MajDate.h"

#include "storage/GCode.h"
#include "net/NetworkSettings.h"

#include <QDir>
#include <QRegularExpression>

namespace olmu {

QString texteMajDate(const QDateTime &when, const QLocale &locale)
{
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    if (when.time() == QTime(0, 0))
        return date;
    // The long format may name the time zone ("t"); the file holds a time only.
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Removes the zone letters with the spaces and brackets around them: "HH:mm:ss (t)" becomes
    // "HH:mm:ss".
    static const QRegularExpression zone(QStringLiteral("\\s*\\(?t+\\)?"));
    format.remove(zone);
    return date + QLatin1Char(' ') + locale.toString(when.time(), format.trimmed());
}

bool publieMajDate(net::Transfer &transfer, const net::FtpAccount &account,
                   const QString &programDir, const QDateTime &when, QString *error,
                   net::Failure *failure)
{
    // Set in advance so that a failed local write, which returns before any transfer, is not taken
    // for success. After the upload the transfer's own value replaces it.
    if (failure)
        *failure = net::Failure::Other;
    const QString path = QDir(programDir).filePath(QString::fromLatin1(FichierMajs));
    QString why;
    if (!EcritFichierTexte(texteMajDate(when), path, &why)) {
        if (error)
            *error = why;
        return false;
    }
    const net::Result r = transfer.ftpUpload(account, QString::fromLatin1(net::DossierMajs),
                                             QString::fromLatin1(FichierMajs), path);
    if (!r.ok && error)
        *error = r.error;
    if (failure)
        *failure = r.failure;
    return r.ok;
}

} // namespace olmu
