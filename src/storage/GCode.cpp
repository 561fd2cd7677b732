/*
 * Rounds, formats and reads numbers and dates the French way, with small helpers for numbering,
 * text output and the step entry mode. The fixed-decimal formatters share grouped(), which relies
 * on Arrondi() to recognise a value that shows as zero. lireNombre() strips the separators and
 * euro sign the formatters put in, so their output can be read back.
 */
#include "storage/GCode.h"

#include "storage/FichierSortie.h"

#include <QFile>
#include <QIODevice>
#include <QSqlQuery>
#include <QStringConverter>
#include <cmath>

namespace olmu {

double Arrondi(int decimals, double value)
{
    if (value == 0.0)
        return 0.0;
    const double scale = std::pow(10.0, decimals);
    const double sign = value < 0 ? -1.0 : 1.0;
    // The tiny nudge absorbs binary representation errors such as
    // 0.285 * 100 = 28.499999999999996.
    const double scaled = std::fabs(value) * scale;
    // The nudge grows with the value, as the binary error does. For 0.285 at 2 decimals,
    // 28.499999999999996 plus 0.5 would truncate to 28; the nudge carries it past 29, giving 0.29.
    const double nudged = scaled + 0.5 + scaled * 1e-14;
    return sign * std::trunc(nudged) / scale;
}

int NumeroNcSuivant(const QSqlDatabase &dbQualite)
{
    QSqlQuery q(dbQualite);
    q.prepare(QStringLiteral("Select max(NC_NUMERO) from NonConformite"));
    // max() returns a row even for an empty table; its NULL reads as 0, which gives 1.
    if (q.exec() && q.next())
        return q.value(0).toInt() + 1;
    return 1;
}

QString &ModeSaisieEtape()
{
    // One string for the whole process, returned by reference so that callers assign through it.
    static QString mode;
    return mode;
}

bool EcritFichierTexte(const QString &text, const QString &fileName, QString *error)
{
    storage::FichierSortie f(fileName);
    if (!f.ouvre(error))
        return false;
    QByteArray bytes;
    auto encoder = QStringEncoder("windows-1252");
    // Latin-1 stands in when Qt has no converter for this code page; the two differ in the range
    // 0x80 to 0x9F, where the euro sign sits.
    if (encoder.isValid())
        bytes = encoder.encode(text);
    else
        bytes = text.toLatin1();
    return f.valide(error, f.appareil()->write(bytes) == bytes.size());
}

QString SupprimeFin(const QString &text, int n)
{
    if (n <= 0)
        return text;
    // left() returns the whole text for a negative count, so taking 5 from 3 characters is clamped
    // to 0 and gives an empty text.
    return text.left(qMax(0, text.size() - n));
}

QLocale frenchLocale()
{
    QLocale l(QLocale::French, QLocale::France);
    l.setNumberOptions(QLocale::DefaultNumberOptions);
    return l;
}

namespace {
// Thousands separated by a plain space, comma as decimal separator.
QString grouped(double value, int decimals)
{
    QLocale l = frenchLocale();
    QString s = l.toString(value, 'f', decimals);
    // Qt uses a narrow no-break space (U+202F) or no-break space for French.
    s.replace(QChar(0x202F), QLatin1Char(' '));
    s.replace(QChar(0x00A0), QLatin1Char(' '));
    // -0.001 at 2 decimals comes out as "-0,00"; the sign is dropped to show "0,00".
    if (s.startsWith(QLatin1Char('-')) && Arrondi(decimals, value) == 0.0)
        s.remove(0, 1);
    return s;
}
} // namespace

QString formatMonnaie(double value)
{
    return grouped(value, 2) + QStringLiteral(" €");
}
QString formatEntier(double value)
{
    return grouped(value, 0);
}
QString formatDecimal2(double value)
{
    return grouped(value, 2);
}
QString formatDecimal3(double value)
{
    return grouped(value, 3);
}

QString formatCourt(double value)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as "0,3".
    QString s = frenchLocale().toString(value, 'g', 15);
    s.replace(QChar(0x202F), QLatin1Char(' '));
    s.replace(QChar(0x00A0), QLatin1Char(' '));
    return s;
}

QString formatDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QDate dateSiecleProche(int jour, int mois, int anneeCourte, const QDate &today)
{
    QDate best;
    qint64 ecart = 0;
    const int siecle = today.year() / 100 * 100;
    for (const int s : {siecle - 100, siecle, siecle + 100}) {
        const QDate d(s + anneeCourte, mois, jour);
        // 29 February may exist in one century and not the next: for year 00 it is valid in 2000
        // but not in 1900 or 2100.
        if (!d.isValid())
            continue;
        const qint64 e = qAbs(today.daysTo(d));
        // In 2026 the year 80 gives 1980, 46 years away, ahead of 2080, 54 years away. On an equal
        // distance the earlier century stays.
        if (!best.isValid() || e < ecart) {
            best = d;
            ecart = e;
        }
    }
    return best;
}

double lireNombre(const QString &text, bool *ok)
{
    QString t = text;
    t.remove(QChar(0x202F));
    t.remove(QChar(0x00A0));
    t.remove(QLatin1Char(' '));
    t.remove(QStringLiteral("€"));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool good = false;
    const double v = t.toDouble(&good);
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

} // namespace olmu
