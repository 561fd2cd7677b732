// olmu-cli check: the engine's full integrity check of both files, through
// read-only connections of its own; exits 1 when a file is damaged, missing
// or could not be checked.
#include "cli/Cli.h"
#include "cli/CliJson.h"
#include "storage/Integrite.h"
#include "storage/Sauvegardes.h"
#include "storage/SqliteFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace olmu::cli {

namespace {

// The state of a file as printed: "intact", "endommagé", "non vérifié"; in
// JSON without accents or blanks.
QString etatTexte(const storage::EtatFichier &e, bool json)
{
    switch (e.etat) {
    case storage::EtatFichier::Sain:
        return QStringLiteral("intact");
    case storage::EtatFichier::Endommage:
        return json ? QStringLiteral("endommage") : QStringLiteral("endommagé");
    case storage::EtatFichier::NonVerifie:
        break;
    }
    return json ? QStringLiteral("non-verifie") : QStringLiteral("non vérifié");
}

} // namespace

int runCheck(Context &ctx)
{
    const bool json = ctx.args.contains(QStringLiteral("--json"));
    // Held while the files are read: a restore waits for no one.
    const std::unique_ptr<QLockFile> running = storage::verrouilleCommande(ctx.dataDir);
    QList<storage::EtatFichier> etats;
    for (storage::TypeFichier type : {storage::TypeFichier::Principal, storage::TypeFichier::Qualite}) {
        const QString path = QDir(ctx.dataDir).filePath(storage::nomFichier(type));
        storage::EtatFichier e;
        if (QFileInfo::exists(path)) {
            e = storage::verifieFichier(path, storage::Controle::Complet);
        } else {
            e.chemin = QFileInfo(path).absoluteFilePath();
            e.detail = QStringLiteral("fichier absent");
        }
        etats << e;
    }
    bool sain = true;
    for (const storage::EtatFichier &e : std::as_const(etats))
        sain = sain && e.sain();

    if (json) {
        QList<QByteArray> fichiers;
        for (const storage::EtatFichier &e : std::as_const(etats)) {
            const QFileInfo info(e.chemin);
            fichiers << Json::objet(
                {{"fichier", Json::texte(info.fileName())},
                 {"chemin", Json::texte(QDir::toNativeSeparators(e.chemin))},
                 {"etat", Json::texte(etatTexte(e, true))},
                 {"detail", Json::texte(e.detail)},
                 {"derniereSauvegarde",
                  Json::texte(QDir::toNativeSeparators(
                      storage::derniereSauvegarde(ctx.dataDir, info.fileName())))}},
                2);
        }
        ctx.out << Json::objet({{"intact", Json::booleen(sain)},
                                {"fichiers", Json::tableau(fichiers, 1)}},
                               0)
                << '\n';
    } else {
        for (const storage::EtatFichier &e : std::as_const(etats)) {
            ctx.out << QFileInfo(e.chemin).fileName() << " : " << etatTexte(e, false) << '\n';
            if (!e.sain() && !e.detail.isEmpty())
                for (const QString &line : e.detail.split(QLatin1Char('\n')))
                    ctx.out << "  " << line << '\n';
        }
    }
    for (const storage::EtatFichier &e : std::as_const(etats)) {
        if (e.endommage())
            ctx.err << storage::messageEndommage(e) << '\n';
    }
    return sain ? 0 : 1;
}

} // namespace olmu::cli
