// What several commands print the same way: JSON texts and numbers, an
// aligned text table, and the options the analysis commands share.
#pragma once

#include "register/AnalyseNc.h"

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVector>
#include <optional>

namespace olmu::cli {

// A JSON string, quoted and escaped.
QString jsonTexte(const QString &v);
// A JSON number: whole numbers without decimals, others in the fewest
// digits that read back exactly (not rounded).
QString jsonNombre(double v);
QString jsonBooleen(bool v);

// Prints rows of cells in columns two spaces apart: the first row is the
// heading; columns whose index is in `aDroite` are right-aligned.
void imprimeTableau(QTextStream &out, const QVector<QStringList> &lignes,
                    const QVector<int> &aDroite);

// "nc" or "steps"; nullopt otherwise.
std::optional<NiveauAnalyse> niveauParNom(const QString &nom);
// A period key: a whole number above 0; nullopt otherwise.
std::optional<qint64> periodeParTexte(const QString &texte);

} // namespace olmu::cli
