#include "cli/CliNetwork.h"

#include "net/FtpPassword.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace olmu::cli {

QString cliSettingsFile(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("olmu.ini"));
}

bool cliFtpPassword(const net::NetworkSettings &settings, QTextStream &err, QString *password)
{
    if (net::FtpPassword::read(settings, password) == net::FtpPassword::Status::Found)
        return true;
    const QByteArray env = qgetenv("OLMU_FTP_PASSWORD");
    if (!env.isEmpty()) {
        *password = QString::fromLocal8Bit(env);
        return true;
    }
    err << "Mot de passe FTP de " << settings.ftpUser << " : ";
    err.flush();
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return false;
    QByteArray line = in.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    err << '\n';
    err.flush();
    if (line.isEmpty())
        return false;
    *password = QString::fromLocal8Bit(line);
    line.fill('\0');
    return true;
}

} // namespace olmu::cli
