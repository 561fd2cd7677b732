// olmu-cli where: the data folder the program uses, its settings file and its
// backup folder, and why that folder was chosen. Creates nothing.
#include "cli/Cli.h"
#include "cli/CliJson.h"
#include "storage/DossierDonnees.h"
#include "storage/Sauvegardes.h"

#include <QDir>

namespace olmu::cli {

namespace {

// The user's folder is the fallback: its case leaves the switch, and a value outside the listed
// ones would get the same text.
QString origine(storage::OrigineDonnees o)
{
    switch (o) {
    case storage::OrigineDonnees::Option:
        return QStringLiteral("option --data");
    case storage::OrigineDonnees::Environnement:
        return QStringLiteral("variable OLMU_DATA");
    case storage::OrigineDonnees::Portable:
        return QStringLiteral("dossier du programme");
    case storage::OrigineDonnees::Utilisateur:
        break;
    }
    return QStringLiteral("dossier de l'utilisateur");
}

} // namespace

// choix comes from the caller because the folder path alone does not tell how it was chosen. The
// paths are worked out from ctx.dataDir without using ctx.dm.
int runWhere(Context &ctx, storage::OrigineDonnees choix)
{
    const QString dossier = QDir::toNativeSeparators(ctx.dataDir);
    // Only a path is composed: the settings file is neither opened nor tested, so the line appears
    // even if it does not exist.
    const QString reglages = QDir::toNativeSeparators(
        QDir(ctx.dataDir).filePath(QString::fromLatin1(storage::NomFichierReglages)));
    const QString sauvegardes
        = QDir::toNativeSeparators(storage::dossierSauvegardes(ctx.dataDir));
    // The option is found at any position. Both forms print the same four facts, so a new one
    // belongs in each.
    if (ctx.args.contains(QLatin1String("--json"))) {
        ctx.out << Json::objet({{"dossierDonnees", Json::texte(dossier)},
                                {"origine", Json::texte(origine(choix))},
                                {"reglages", Json::texte(reglages)},
                                {"sauvegardes", Json::texte(sauvegardes)}},
                               0)
                << '\n';
        return 0;
    }
    ctx.out << "Dossier de données : " << dossier << " (" << origine(choix) << ")\n"
            << "Fichier de réglages : " << reglages << '\n'
            << "Dossier des sauvegardes : " << sauvegardes << '\n';
    return 0;
}

} // namespace olmu::cli
