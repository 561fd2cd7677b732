// The program's command line and what a start sets up before the window:
//
//   olmu [--data DOSSIER]
//   olmu --version | --help
//
// --version and --help print and end before any window, display, lock or
// data is touched.
#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace olmu {

// Exit codes of the program (documented in its manual page).
inline constexpr int SortieNormale = 0;
inline constexpr int SortieEchec = 1; // a data file missing, refused or not created
inline constexpr int SortieLigneCommande = 2; // an unknown option or a missing value

// Before the application object: when the command line asks for the version
// or the help, prints it on the standard output and returns 0 (an error in
// the line: its message on the error output, SortieLigneCommande); -1 when
// the program goes on to start.
int repondSansFenetre(int argc, char **argv);

// The value of --data in `arguments` (the application's, Qt's own options
// removed); empty when not given. False with the French reason in `error`
// on an unknown option or a missing value.
bool lisOptionDonnees(const QStringList &arguments, QString *dataDir, QString *error);

// Loads Qt's own French texts (file, print and page set-up dialogs, context
// menus, buttons) into `app`. False when no translation file was found.
bool installeTraductionsQt(QCoreApplication &app);

} // namespace olmu
