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

// "Relancer": starts `programFile` when this program has ended; should the
// start fail, the former version is put back.
void relanceApresMiseAJour(const QString &programFile, const QString &programDir);

} // namespace olmu
