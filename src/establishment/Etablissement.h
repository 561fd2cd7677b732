// Rules on the establishment row.
#pragma once

#include <QString>

namespace olmu {

class DataTable;

// "Voulez-vous réellement réinitialiser les données de l'établissement ?"
QString questionReinitialisationEtablissement();

// Puts the establishment row back in the state of a delivered file (not
// registered, kind "Public", empty details, counts 1) and stores it at once.
// A missing row is created. False when the row cannot be stored.
bool ReinitialiseEtablissement(DataTable *etablissement);

} // namespace olmu
