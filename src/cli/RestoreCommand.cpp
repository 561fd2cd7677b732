// olmu-cli restore FILE: puts the snapshot FILE back in place of the file of
// its kind, after checking it; the current file is kept aside first. Opens
// nothing else (the file it replaces may be damaged) and is refused while
// the program runs on the folder.
#include "cli/Cli.h"
#include "storage/Sauvegardes.h"

#include <QDir>
#include <QLockFile>

namespace olmu::cli {

int runRestore(Context &ctx)
{
    QLockFile lock(QDir(ctx.dataDir).filePath(QString::fromLatin1(storage::NomFichierVerrou)));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        ctx.err << "Olmu est ouvert sur le dossier « " << QDir::toNativeSeparators(ctx.dataDir)
                << " » : fermez-le avant de remettre une sauvegarde en place.\n";
        return 1;
    }
    if (storage::commandeEnCours(ctx.dataDir)) {
        ctx.err << "Une commande olmu-cli travaille sur le dossier « "
                << QDir::toNativeSeparators(ctx.dataDir)
                << " » : attendez qu'elle se termine avant de remettre une sauvegarde en place.\n";
        return 1;
    }
    QString replaced, aside, error;
    if (!storage::restaureSauvegarde(ctx.dataDir, ctx.args.value(0), &replaced, &aside, &error)) {
        ctx.err << error << '\n';
        return 1;
    }
    if (!aside.isEmpty())
        ctx.out << "Fichier remplacé conservé : " << QDir::toNativeSeparators(aside) << '\n';
    ctx.out << "Sauvegarde remise en place : " << QDir::toNativeSeparators(replaced) << '\n';
    return 0;
}

} // namespace olmu::cli
