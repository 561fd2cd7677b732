// olmu-cli check: the engine's full integrity check of both files, through
// read-only connections of its own; exits 1 when a file is damaged, missing
// or could not be checked.
#include "cli/Cli.h"
#include "cli/CliJson.h"
#include "cli/CliServeur.h"
#include "storage/Moteur.h"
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
    // The unverified state leaves the switch and shares the final return, so a path that matches
    // no case still returns a text.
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

// The check of both schemas on a PostgreSQL server (storage/Moteur.h).
int verifieServeur(Context &ctx, const pg::Parametres &p, bool json)
{
    // Each schema is checked even when the one before it failed, so the output covers both.
    bool sain = true;
    QList<QByteArray> schemas;
    for (const char *schema : {pg::SchemaPrincipal, pg::SchemaQualite}) {
        const QString nom = QString::fromLatin1(schema);
        const QString connexion = QStringLiteral("olmu-verification-") + nom;
        QString detail;
        bool verifie = false;
        {
            // A null pointer stands where main.cpp passes its password prompt: the command has no
            // question to ask. When the connection fails, detail receives the reason and verifie
            // stays false.
            if (pg::ouvreConnexion(connexion, p, pg::motDePasse(p, nullptr), nom, &detail)) {
                QSqlDatabase db = QSqlDatabase::database(connexion, false);
                // An empty text from the engine means that nothing was found; otherwise the text
                // lists the problems, one per line.
                detail = moteurDe(db).verifie(db);
                verifie = true;
                db.close();
            }
        }
        // Qt wants no QSqlDatabase object in use when its connection is removed, so db must have
        // left its scope before this call.
        QSqlDatabase::removeDatabase(connexion);
        // The two flags give three outcomes: checked with an empty text is intact, checked with a
        // text is damaged, and not checked is unverified, with the connection error as detail.
        const bool intact = verifie && detail.isEmpty();
        sain = sain && intact;
        const QString etat = intact ? QStringLiteral("intact")
            : verifie               ? (json ? QStringLiteral("endommage") : QStringLiteral("endommagé"))
                                    : (json ? QStringLiteral("non-verifie") : QStringLiteral("non vérifié"));
        if (json) {
            schemas << Json::objet({{"schema", Json::texte(nom)},
                                    {"etat", Json::texte(etat)},
                                    {"detail", Json::texte(detail)}},
                                   2);
        } else {
            ctx.out << nom << " : " << etat << '\n';
            for (const QString &line : detail.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                ctx.out << "  " << line << '\n';
        }
    }
    if (json)
        ctx.out << Json::objet({{"intact", Json::booleen(sain)},
                                {"serveur", Json::texte(p.description())},
                                {"schemas", Json::tableau(schemas, 1)}},
                               0)
                << '\n';
    return sain ? 0 : 1;
}

} // namespace

// Chooses between server and files first, as the two checks share only their output style. For
// files, both states are gathered before printing, because the JSON result carries a verdict on
// the two together.
int runCheck(Context &ctx)
{
    const bool json = ctx.args.contains(QStringLiteral("--json"));
    {
        // The service options are looked for in a copy, so ctx.args keeps the command line as
        // given.
        QStringList args = ctx.args;
        pg::Parametres p;
        QString error;
        if (!serveurDemande(prendService(args), &error, &p)) {
            ctx.err << error << '\n';
            return 1;
        }
        // A server check ends here and takes no lock on the data folder.
        if (p.postgres)
            return verifieServeur(ctx, p, json);
    }
    // Held while the files are read: a restore waits for no one.
    const std::unique_ptr<QLockFile> running = storage::verrouilleCommande(ctx.dataDir);
    QList<storage::EtatFichier> etats;
    for (storage::TypeFichier type : {storage::TypeFichier::Principal, storage::TypeFichier::Qualite}) {
        const QString path = QDir(ctx.dataDir).filePath(storage::nomFichier(type));
        storage::EtatFichier e;
        if (QFileInfo::exists(path)) {
            e = storage::verifieFichier(path, storage::Controle::Complet);
        } else {
            // A missing file is never handed to the engine. Its path and the reason are filled in
            // here, so that both output formats can still name it.
            e.chemin = QFileInfo(path).absoluteFilePath();
            e.detail = QStringLiteral("fichier absent");
        }
        etats << e;
    }
    bool sain = true;
    // A single file that is not sound makes the overall verdict and the exit code negative.
    for (const storage::EtatFichier &e : std::as_const(etats))
        sain = sain && e.sain();

    if (json) {
        QList<QByteArray> fichiers;
        for (const storage::EtatFichier &e : std::as_const(etats)) {
            const QFileInfo info(e.chemin);
            // The latest backup is given for each file, sound or not; the text output leaves it
            // out.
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
            // A detail of two lines is printed as two indented lines under the file's state.
            if (!e.sain() && !e.detail.isEmpty())
                for (const QString &line : e.detail.split(QLatin1Char('\n')))
                    ctx.out << "  " << line << '\n';
        }
    }
    // These messages follow either format but go to the error stream, so standard output remains
    // valid JSON. A file that is missing or could not be checked shows only in the output above.
    for (const storage::EtatFichier &e : std::as_const(etats)) {
        if (e.endommage())
            ctx.err << storage::messageEndommage(e) << '\n';
    }
    return sain ? 0 : 1;
}

} // namespace olmu::cli
