// Composes the remote services into the main window: registration on the
// "Identification" tab, the upload button with its "Progression" bar, the
// update button, and the update check of a program start.
#pragma once

#include <QString>

namespace olmu {

class TfrmMain;

// Connects the buttons of `window` (after its pages are built).
void brancheServicesDistants(TfrmMain *window);

// Step of the creation handler when "Rechercher les mises à jour au
// démarrage" is on: a newer version found within 3 seconds is offered.
// False when "Relancer" was chosen: the program is to end and start anew.
bool rechercheMajDemarrage(TfrmMain *window);

// The settings file of `window` (the one beside the program by default).
QString fichierReglages(const TfrmMain *window);

} // namespace olmu
