// The update check of a program start and the settings of the update window.
#pragma once

#include "establishment/MiseAJour_frm.h"

class QWidget;

namespace olmu {

// The update window's settings for the running program: the control file
// of the settings file's web address, the built-in release key.
MiseAJourConfig configurationMiseAJour(const QString &settingsFile);

// "Une nouvelle version du programme Olmu est disponible, voulez-vous la télécharger ?"
QString questionNouvelleVersion();

// Start-up check: looks for a newer version, giving up after 3 seconds
// (nothing shown then, nor when there is none); on a newer version asks the
// question and, on Yes, opens the update window until it is closed.
// `timeoutMs` for tests.
void RechercheMajAuDemarrageUi(QWidget *parent, const MiseAJourConfig &config,
                               int timeoutMs = 3000);

// At start: once the new version runs, the former files are deleted.
void confirmeMiseAJour(const QString &programDir, const QString &runningVersion);

// "Relancer": notes the program to start and asks this one to end (its
// windows are closed, so that they store their edits and settings).
void relanceApresMiseAJour(const QString &programFile, const QString &programDir);
// Notes the program to start after this one (relanceApresMiseAJour
// without ending).
void prevoitRelance(const QString &programFile, const QString &programDir);
// True once "Relancer" was chosen in this run.
bool relancePrevue();
// Called by main() after the message loop, once this program has let go of
// its files and of its single-instance guard: starts the new program; should
// that fail, the former version is put back. False when it failed.
bool relanceEnAttente();

} // namespace olmu
