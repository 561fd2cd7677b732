// Runs olmu-cli on a data folder and collects what it prints.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace olmu::test {

struct Sortie
{
    int code = -1;
    QByteArray out;
    QString err;
};

inline Sortie olmuCli(const QString &dataDir, const QStringList &args)
{
    QProcess p;
    p.setProgram(QStringLiteral(OLMU_CLI));
    p.setArguments(QStringList {QStringLiteral("--data"), dataDir} + args);
    p.start();
    Sortie s;
    // A process that cannot start or does not finish within 60 seconds returns the default Sortie:
    // code -1 and no output.
    if (!p.waitForFinished(60000))
        return s;
    // A crash gives -1 too, since exitCode() is only meaningful after a normal exit.
    s.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.out = p.readAllStandardOutput();
    s.err = QString::fromUtf8(p.readAllStandardError());
    return s;
}

} // namespace olmu::test
