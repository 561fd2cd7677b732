/*
 * Runs the two snapshot commands on top of the storage layer and turns its results into printed
 * paths and an exit code of 0 or 1. Backup works through the data object it is given, whereas
 * restore takes the folder's lock itself and holds it until it returns.
 */
#include "cli/CliSauvegarde.h"

#include "storage/Datas_dmd.h"
#include "storage/Sauvegardes.h"

#include <QDir>
#include <QLockFile>

namespace olmu::cli {

int runBackup(TdmdDatas &dm, QTextStream &out, QTextStream &err)
{
    QStringList written;
    QString error;
    if (!dm.sauvegarde(false, &written, &error)) {
        err << error << '\n';
        return 1;
    }
    for (const QString &path : written)
        out << "Sauvegarde : " << QDir::toNativeSeparators(path) << '\n';
    return 0;
}

int runRestore(const QString &dataDir, const QString &file, QTextStream &out, QTextStream &err)
{
    QLockFile lock(QDir(dataDir).filePath(QString::fromLatin1(storage::NomFichierVerrou)));
    // Zero turns off expiry by age, so a lock held for hours by a running program still counts.
    lock.setStaleLockTime(0);
    // Does not wait: a lock held elsewhere is refused at once.
    if (!lock.tryLock(0)) {
        err << "Olmu est ouvert sur le dossier « " << QDir::toNativeSeparators(dataDir)
            << " » : fermez-le avant de remettre une sauvegarde en place.\n";
        return 1;
    }
    QString replaced, aside, error;
    if (!storage::restaureSauvegarde(dataDir, file, &replaced, &aside, &error)) {
        err << error << '\n';
        return 1;
    }
    if (!aside.isEmpty())
        out << "Fichier remplacé conservé : " << QDir::toNativeSeparators(aside) << '\n';
    out << "Sauvegarde remise en place : " << QDir::toNativeSeparators(replaced) << '\n';
    return 0;
}

} // namespace olmu::cli
