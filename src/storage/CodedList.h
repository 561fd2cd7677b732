// Coded lists: a stored integer holds the key of a reference row and the
// screen shows that row's name.
//
// A CodedList is what a drop-down offers (key and name of each entry, ordered
// by name the French way) plus the names of the entries it must still be able
// to show without offering them (masked rows). It is loaded by one query that
// selects the key, then the name, and optionally a masking flag:
//
//     // users, every named row offered
//     CodedList users = CodedList::fromQuery(db,
//         "Select UT_COMPTEUR, UT_NOM From Utilisateur Where UT_NOM is not null");
//     // items of one category, the category bound as a parameter
//     CodedList acid = CodedList::fromQuery(db,
//         "Select PA_COMPTEUR, PA_NOM From Parametres Where PA_CATEGORIE=?", {1});
//     // points of a stage: masked points are not offered, yet a step that
//     // stores one still shows its name
//     CodedList points = CodedList::fromQuery(db,
//         "Select PO_COMPTEUR, PO_NOM, PO_MASQUER From Point Where PO_ETAPE=?", {stage});
//
// Rules:
// - a row whose name is null or blank is left out altogether;
// - a row whose third column is true (masked) is left out of entries() but
//   nameOf() still reads its name, so a stored key keeps showing;
// - a key of 0 or less, a null key or a key that no row has reads as "".
//
// The "Autre" rule: a choice whose name is exactly "Autre" (same letters,
// same case) has a companion free-text column named like the coded column
// with "_AUTRE" (NC_EQ_ACIDE -> NC_EQ_ACIDE_AUTRE), shown only while "Autre"
// is chosen; hiding it never changes the stored text.
#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>

namespace olmu {

class CodedList
{
public:
    struct Entry
    {
        qint64 key = 0;
        QString name;
    };

    CodedList() = default;

    // Runs `sql` (key, name [, masked]) with `values` bound in order to its
    // "?" placeholders. On an SQL error the list is empty and `error` (when
    // given) holds the engine's message.
    static CodedList fromQuery(const QSqlDatabase &db, const QString &sql,
                               const QVariantList &values = {}, QString *error = nullptr);

    // Builds a list from rows given by the program (key, name, masked).
    void add(qint64 key, const QString &name, bool masked = false);
    // Sorts the offered entries by name (French order, case ignored; equal
    // names keep their key order). fromQuery() does it already.
    void sortByName();

    // The offered entries, in order.
    const QVector<Entry> &entries() const { return m_entries; }
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // Position of an offered key in entries(); -1 when not offered.
    int indexOf(qint64 key) const;
    // Key of the first offered entry with exactly this name; 0 when none.
    qint64 keyOf(const QString &name) const;
    bool offers(qint64 key) const { return indexOf(key) >= 0; }
    // True when the key has a name (offered or masked).
    bool knows(qint64 key) const { return m_names.contains(key); }
    // Name of a stored key, offered or masked; "" for 0, null or unknown.
    QString nameOf(qint64 key) const { return m_names.value(key); }
    QString nameOf(const QVariant &key) const;

private:
    QVector<Entry> m_entries;
    QHash<qint64, QString> m_names;
};

// The name that opens the companion text: "Autre".
inline QString nomAutre()
{
    return QStringLiteral("Autre");
}
// True when the displayed name is exactly "Autre".
inline bool estAutre(const QString &name)
{
    return name == nomAutre();
}
// Column of the companion text of a coded column: NC_EQ_ACIDE -> NC_EQ_ACIDE_AUTRE.
inline QString champAutre(const QString &codedField)
{
    return codedField + QStringLiteral("_AUTRE");
}

// Reads a stored key: a whole number above 0, else 0 (null, empty, text).
qint64 cleCodee(const QVariant &value);

} // namespace olmu
