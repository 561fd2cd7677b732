// Shared routines: rounding, numbering, French number formats, small text helpers.
#pragma once

#include <QDate>
#include <QLocale>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace olmu {

// Rounds half away from zero to n decimals; 0 stays 0.
// sign(x) * trunc(|x| * 10^n + 0.5) / 10^n
double Arrondi(int decimals, double value);

// One above the largest NC_NUMERO of the quality file (1 on an empty register).
int NumeroNcSuivant(const QSqlDatabase &dbQualite);

// "A" for a new step, "M" for the current step; set by the entry window and
// read by the step window.
QString &ModeSaisieEtape();

// Creates or replaces the file and writes the text in the 8-bit Windows
// character set (cp1252), without a line end, as every output is written
// (storage/FichierSortie.h). False when it cannot be written (`error` then
// holds the French reason).
bool EcritFichierTexte(const QString &text, const QString &fileName, QString *error = nullptr);

// The text without its last n characters.
QString SupprimeFin(const QString &text, int n);

// ---- French formats (whatever the machine's locale) ----------------------
QLocale frenchLocale();
// "1 234,50 €"
QString formatMonnaie(double value);
// '# ### ##0': "12 000"
QString formatEntier(double value);
// '# ##0.00': "28,18"
QString formatDecimal2(double value);
// '# ##0.000': "0,467"
QString formatDecimal3(double value);
// Shortest decimal: "3,5", "23,05", "10"
QString formatCourt(double value);
// "dd/MM/yyyy"
QString formatDate(const QDate &date);
// A date typed with a two-digit year (0..99): the century that puts it
// closest to `today` ("5/3/70" typed in 2026 is 05/03/1970, "5/3/30" is
// 05/03/2030). Invalid when no century gives a valid date.
QDate dateSiecleProche(int jour, int mois, int anneeCourte, const QDate &today);
// Reads a number typed the French way ("1 234,5", "1234.5", "12 000 €");
// `ok` false when the text is not a number. An empty text reads as 0 with ok false.
double lireNombre(const QString &text, bool *ok = nullptr);

} // namespace olmu
