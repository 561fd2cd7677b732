// The printed results of a cost calculation: one A4 page with the title
// block, the six cost sections and the environment footer, and the
// publisher's notice along the right edge.
#pragma once

#include "costing/CostComputation.h"
#include "report/Report.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace olmu {

// What the report prints besides the computed results: the establishment
// (the file's one row) and the calculation's own row.
struct DonneesResultats
{
    ResultatsCout resultats;
    QString etNom, etType, etReferent, etCp, etVille;
    QString titre, descriptif;
    double ftDecontamination = 0, ftComptage = 0, ftDechet = 0, ftIsolateur = 0, ftHotte = 0;
    double ftAutomate = 0, ftPreparation = 0, ftControle = 0, ftHygiene = 0, ftTransport = 0,
           ftExternalisation = 0;
};

// Reads the establishment and the calculation of `resultats` from the main file.
DonneesResultats donneesResultats(const QSqlDatabase &db, const ResultatsCout &resultats);
// Computes calculation `calcul` and reads what the report prints beside it.
// Nothing when the calculation does not exist (`error` holds the message).
std::optional<DonneesResultats> chargeDonneesResultats(const QSqlDatabase &db, qint64 calcul,
                                                       QString *error = nullptr);

// Default name of every export of the results report.
inline constexpr const char *NomFichierResultats = "Bremova";

// Lays out the report printed on `edition`; `mention` runs along the right edge.
report::Document etatResultats(const DonneesResultats &d, const QDate &edition,
                               const QString &mention);

} // namespace olmu
