// Reads the command line, picks the command, opens the files it needs, runs
// the command.
#include "cli/Cli.h"
#include "Version.h"
#include "cli/CliArgs.h"
#include "cli/CliServeur.h"
#include "storage/DossierDonnees.h"
#include "storage/Sauvegardes.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace olmu::cli {

namespace {

using Command = int (*)(Context &);
using Table = DataTable *TdmdDatas::*;

// The files a command opens; each is locked, checked and upgraded as the
// program does, but only the table objects the command reads are opened.
enum Files { None = 0, Main = 1, Quality = 2, Both = Main | Quality };

struct Entry
{
    const char *name;
    Command run;
    int files; // None: the command opens nothing itself
    Table tables[2]; // table objects the command reads (null: none)
};

// Every command of the tool; add a line here (and one in CliArgs.cpp) for a
// new one.
const Entry Commands[] = {
    {"open", runOpen, Both, {}},
    {"cost", runCost, Main, {}},
    {"periods", runPeriods, Quality, {&TdmdDatas::tblPeriodeQualite}},
    {"backup", runBackup, Both, {}},
    {"restore", runRestore, None, {}},
    {"register", runRegister, Main, {&TdmdDatas::tblEtablissement}},
    {"upload", runUpload, Both, {&TdmdDatas::tblEtablissement}},
    {"update", runUpdate, None, {}},
    {"report", runReport, Both, {}},
    {"export", runExport, Quality, {}},
    {"analyse", runAnalyse, Quality, {}},
    {"import", runImport, Quality, {}},
    {"compare", runCompare, Main, {}},
    {"sensitivity", runSensitivity, Main, {}},
    {"rates", runRates, Quality, {&TdmdDatas::tblPeriodeQualite}},
    {"pareto", runPareto, Quality, {}},
    {"criticality", runCriticality, Quality, {}},
    {"check", runCheck, None, {}},
    {"pg-init", runPgInit, None, {}},
    {"pg-upgrade", runPgUpgrade, None, {}},
    {"pg-import", runPgImport, Both, {}},
};

// Opens what `entry` needs; false with the message in `error`.
bool openFor(const Entry &entry, TdmdDatas &dm, QString *error)
{
    // The main file first: when both are missing, only its message shows.
    if ((entry.files & Main)
        && !dm.OuvreBaseDonnees(error, TdmdDatas::Ouverture::FichierSeul))
        return false;
    if ((entry.files & Quality)
        && !dm.OuvreBaseQualite(error, TdmdDatas::Ouverture::FichierSeul))
        return false;
    for (Table table : entry.tables) {
        if (table && !dm.ouvreTable(dm.*table, error))
            return false;
    }
    return true;
}

} // namespace

int dispatch(QStringList args, const QString &defaultDataDir, QTextStream &out, QTextStream &err)
{
    const CliArgs line = lisArguments(args);
    if (line.version && !line.help) {
        out << "olmu-cli " << OLMU_FILE_VERSION << '\n';
        out.flush();
        return 0;
    }
    if (line.help) {
        out << (line.command == QLatin1String("analyse") ? aideAnalyse() : usage());
        out.flush();
        return 0;
    }
    if (!line.ok()) {
        err << line.error << '\n' << usage();
        err.flush();
        return 1;
    }
    const Entry *entry = nullptr;
    for (const Entry &e : Commands) {
        if (line.command == QLatin1String(e.name))
            entry = &e;
    }
    const bool where = line.command == QLatin1String("where");
    if (!entry && !where) {
        err << usage();
        err.flush();
        return 1;
    }
    // The data folder: --data, OLMU_DATA, the program's folder when it holds
    // the files, else the user's own (storage/DossierDonnees.h).
    const storage::ChoixDonnees choix = storage::choisitDossierDonnees(
        line.dataDir, qEnvironmentVariable(storage::VariableDonnees), defaultDataDir,
        storage::dossierUtilisateur());
    storage::setDossierDonneesCourant(choix.dossier);
    const QString dataDir = choix.dossier;
    QStringList commandArgs = line.arguments;
    if (line.json)
        commandArgs << QStringLiteral("--json");
    commandArgs << line.options;
    // The server's commands read the server themselves; pg-import reads the
    // files of the data folder.
    const bool commandeServeur = line.command.startsWith(QLatin1String("pg-"));
    if ((commandeServeur || line.command == QLatin1String("check")) && !line.pgService.isEmpty())
        commandArgs << QStringLiteral("--pg=") + line.pgService;
    if (where) {
        Context ctx {nullptr, out, err, commandArgs, dataDir};
        const int done = runWhere(ctx, choix.origine);
        out.flush();
        return done;
    }
    QString unready;
    if (!storage::prepareDossierDonnees(choix, storage::dossierLivre(defaultDataDir), &unready)) {
        err << unready << '\n';
        err.flush();
        return 1;
    }

    int rc = 1;
    if (entry->files == None) {
        Context ctx {nullptr, out, err, commandArgs, dataDir};
        rc = entry->run(ctx);
    } else {
        // Held while the files are open: a restore waits for no one.
        const std::unique_ptr<QLockFile> running = storage::verrouilleCommande(dataDir);
        TdmdDatas dm;
        dm.setDataDir(dataDir);
        dm.setVerificationAOuverture(line.verify);
        QString error;
        pg::Parametres serveur;
        if (!serveurDemande(line.pgService, &error, &serveur)) {
            err << error << '\n';
            err.flush();
            return 1;
        }
        if (serveur.postgres && !commandeServeur)
            dm.setServeur(serveur, pg::motDePasse(serveur, nullptr));
        if (!openFor(*entry, dm, &error)) {
            err << error << '\n';
            err.flush();
            return 1;
        }
        Context ctx {&dm, out, err, commandArgs, dataDir};
        rc = entry->run(ctx);
    }
    out.flush();
    err.flush();
    return rc;
}

} // namespace olmu::cli
