// Where the data lives: the one folder that holds the two database files, the
// settings file (olmu.ini), the lock (olmu.lock), the backups (Sauvegardes/)
// and every file the program writes for itself. Chosen in this order:
//
//   1. the option --data DOSSIER, else the environment variable OLMU_DATA;
//   2. the program's own folder when it holds the data files and can be
//      written ("portable" use: the build folder, a copied folder);
//   3. the user's data folder (~/.local/share/Olmu, %LOCALAPPDATA%\Olmu),
//      created at the first start from the delivered files installed with
//      the program (../share/olmu beside the program's folder, on Linux
//      /usr/share/olmu).
#pragma once

#include <QString>
#include <QStringList>

namespace olmu::storage {

inline constexpr const char *VariableDonnees = "OLMU_DATA";
inline constexpr const char *NomFichierReglages = "olmu.ini";
// The delivered files' folder, relative to the program's folder.
inline constexpr const char *DossierLivreRelatif = "../share/olmu";
// Present in the delivered files' folder when the system's package manager
// installed the program: it, not the program, replaces the files.
inline constexpr const char *MarqueInstallationSysteme = "installation-systeme";

enum class OrigineDonnees {
    Option, // --data
    Environnement, // OLMU_DATA
    Portable, // the program's own folder
    Utilisateur, // the user's data folder
};

struct ChoixDonnees
{
    QString dossier; // absolute path
    OrigineDonnees origine = OrigineDonnees::Utilisateur;
};

// The names of the delivered data files ("Datas.ABS", "Qualite.ABS").
QStringList fichiersDonnees();
// True when `dir` holds at least one of the data files.
bool contientDonnees(const QString &dir);
// True when a file can be created in `dir` (tried, then removed).
bool dossierInscriptible(const QString &dir);

// The choice, without creating anything. `option`: the value of --data (empty
// when not given); `variable`: the value of OLMU_DATA; `userDir`: the user's
// data folder.
ChoixDonnees choisitDossierDonnees(const QString &option, const QString &variable,
                                   const QString &programDir, const QString &userDir);
// The user's data folder of this system (…/share/Olmu, %LOCALAPPDATA%\Olmu).
QString dossierUtilisateur();
// The delivered files of the program in `programDir`: ../share/olmu when it
// holds them, else the program's folder itself when it does (a copied folder
// that cannot be written); empty when there are none.
QString dossierLivre(const QString &programDir);

// Makes the chosen folder ready: the user's folder is created (readable by
// its owner only) and receives a copy of each delivered file it lacks;
// a folder given by --data or OLMU_DATA must exist. False with the French
// reason in `error`.
bool prepareDossierDonnees(const ChoixDonnees &choix, const QString &livres, QString *error);

// The choice of a program start: reads OLMU_DATA, chooses, prepares, and
// makes the folder the running program's (dossierDonneesCourant). False with
// the reason in `error` (the folder is still set, so that it can be named).
bool etablitDossierDonnees(const QString &option, const QString &programDir, ChoixDonnees *choix,
                           QString *error);

// The running program's data folder: set by etablitDossierDonnees (or a test);
// until then the program's own folder.
QString dossierDonneesCourant();
void setDossierDonneesCourant(const QString &dir);
// True once a data folder was set for this run.
bool dossierDonneesEtabli();
// True when the system's package manager installed the program in
// `programDir` (its delivered files' folder carries the mark): the program
// then never replaces its own files; updates go through the system.
bool installationSysteme(const QString &programDir);
// The user guide's folder (index.html): "guide" beside the program (build
// folder, copied folder), else ../share/olmu/guide; empty when neither has it.
QString dossierGuide(const QString &programDir);

// What a newer version's check says when the system installed the program.
QString messageMiseAJourSysteme(const QString &version);

} // namespace olmu::storage
