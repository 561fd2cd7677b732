/*
 * Gives the commands one form for printed values and one reading of two shared options. The JSON
 * functions return fragments for the caller to join, the table printer measures every column
 * before it writes a row, and the two parsers return nullopt for bad text without printing, which
 * leaves the message to the caller.
 */
#include "cli/CliFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace olmu::cli {

QString jsonTexte(const QString &v)
{
    // The quoting of the JSON library, for one string.
    const QByteArray a = QJsonDocument(QJsonArray {v}).toJson(QJsonDocument::Compact);
    // Cuts off the brackets of the one-element array: ["a"] leaves "a", quotes included.
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

QString jsonNombre(double v)
{
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(v))
        return QStringLiteral("null");
    // Below 1e15 a whole double is exact and fits a qint64, so 12.0 prints as 12.
    if (v == std::floor(v) && std::abs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString jsonBooleen(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

void imprimeTableau(QTextStream &out, const QVector<QStringList> &lignes, const QVector<int> &aDroite)
{
    QVector<int> largeurs;
    for (const QStringList &l : lignes) {
        // Rows may differ in length; the widths grow to cover the longest one.
        largeurs.resize(std::max(largeurs.size(), l.size()));
        for (int c = 0; c < l.size(); ++c)
            largeurs[c] = std::max(largeurs.at(c), int(l.at(c).size()));
    }
    for (const QStringList &l : lignes) {
        QString texte;
        for (int c = 0; c < l.size(); ++c) {
            if (c)
                texte += QStringLiteral("  ");
            texte += aDroite.contains(c) ? l.at(c).rightJustified(largeurs.at(c))
                                         : l.at(c).leftJustified(largeurs.at(c));
        }
        while (texte.endsWith(QLatin1Char(' ')))
            texte.chop(1);
        out << texte << '\n';
    }
}

std::optional<NiveauAnalyse> niveauParNom(const QString &nom)
{
    if (nom == QLatin1String("nc"))
        return NiveauAnalyse::NonConformite;
    if (nom == QLatin1String("steps"))
        return NiveauAnalyse::Etapes;
    return std::nullopt;
}

std::optional<qint64> periodeParTexte(const QString &texte)
{
    bool ok = false;
    const qint64 v = texte.toLongLong(&ok);
    if (!ok || v <= 0)
        return std::nullopt;
    return v;
}

} // namespace olmu::cli
