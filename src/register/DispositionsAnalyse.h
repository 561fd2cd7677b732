// Layouts of the analysis grid saved under a name: axes, filters, measures,
// sorting, totals, display, level of the rows and heat map. They are kept
// in the settings file (section "Analyses"), fields named by their column
// so that a layout reads back whatever the order of the columns.
#pragma once

#include "register/Pivot.h"

#include <QStringList>
#include <optional>

namespace olmu {

struct DispositionNommee
{
    QString nom;
    DispositionPivot disposition;
    NiveauAnalyse niveau = NiveauAnalyse::NonConformite;
    bool carteChaleur = false;
};

// The name of the built-in layout, first in every list: "Disposition par défaut".
QString NomDispositionParDefaut();

// A layout as JSON text, and back; nullopt when the text is not a layout.
// A field this program does not know is left out.
QString DispositionEnTexte(const TableAnalyse &table, const DispositionNommee &d);
std::optional<DispositionNommee> DispositionDeTexte(const TableAnalyse &table, const QString &texte);

// Names of the saved layouts, in French order (the default one not included).
QStringList NomsDispositions();
// Saves (or replaces) a layout under its name. False when the name is
// empty or the default one's, or when the settings cannot be written.
bool EnregistreDisposition(const TableAnalyse &table, const DispositionNommee &d);
std::optional<DispositionNommee> LitDisposition(const TableAnalyse &table, const QString &nom);
bool SupprimeDisposition(const QString &nom);

} // namespace olmu
