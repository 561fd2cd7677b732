// JSON as the commands print it: keys in the order they are documented
// (QJsonObject would sort them), four-space indentation.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace olmu::cli {

// JSON written in the order the keys are documented (QJsonObject would sort
// them); scalars are encoded by QJsonDocument, numbers with full precision.
class Json final
{
public:
    static QByteArray scalaire(const QJsonValue &v)
    {
        const QByteArray a = QJsonDocument(QJsonArray {v}).toJson(QJsonDocument::Compact);
        return a.mid(1, a.size() - 2);
    }
    static QByteArray nombre(double v) { return scalaire(QJsonValue(v)); }
    static QByteArray entier(qint64 v) { return scalaire(QJsonValue(v)); }
    static QByteArray texte(const QString &v) { return scalaire(QJsonValue(v)); }
    static QByteArray booleen(bool v) { return v ? "true" : "false"; }

    using Membres = QList<QPair<QByteArray, QByteArray>>;
    static QByteArray objet(const Membres &membres, int niveau)
    {
        if (membres.isEmpty())
            return "{}";
        const QByteArray retrait(4 * (niveau + 1), ' ');
        QByteArray out = "{\n";
        for (int i = 0; i < membres.size(); ++i) {
            out += retrait + texte(QString::fromUtf8(membres.at(i).first)) + ": "
                + membres.at(i).second;
            out += i + 1 < membres.size() ? ",\n" : "\n";
        }
        return out + QByteArray(4 * niveau, ' ') + '}';
    }
    static QByteArray tableau(const QList<QByteArray> &elements, int niveau)
    {
        if (elements.isEmpty())
            return "[]";
        const QByteArray retrait(4 * (niveau + 1), ' ');
        QByteArray out = "[\n";
        for (int i = 0; i < elements.size(); ++i) {
            out += retrait + elements.at(i);
            out += i + 1 < elements.size() ? ",\n" : "\n";
        }
        return out + QByteArray(4 * niveau, ' ') + ']';
    }
};

} // namespace olmu::cli
