/*
 * Turns query rows, or rows given by the program, into a sorted drop-down list with an index from
 * key to name. fromQuery passes each row through cleCodee and add, then sorts. m_entries holds
 * what is offered, while m_names also keeps masked names. Code that calls add itself must call
 * sortByName afterwards to get the order.
 */
#include "storage/CodedList.h"

#include "storage/FrenchOrder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace olmu {

qint64 cleCodee(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    bool ok = false;
    qint64 k = value.toLongLong(&ok);
    if (!ok) {
        // Text such as "12.7" is no whole number for toLongLong, so it is read as a real and cut
        // to 12; "abc" gives 0.
        const double d = value.toString().trimmed().toDouble(&ok);
        if (!ok)
            return 0;
        k = qint64(d);
    }
    return k > 0 ? k : 0;
}

CodedList CodedList::fromQuery(const QSqlDatabase &db, const QString &sql,
                               const QVariantList &values, QString *error)
{
    CodedList list;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok) {
        if (error)
            *error = q.lastError().text();
        return list;
    }
    const bool hasMask = q.record().count() >= 3;
    while (q.next()) {
        bool masked = false;
        if (hasMask) {
            // A null, blank, "0" or "false" flag leaves the row offered; other text masks it.
            const QVariant m = q.value(2);
            const QString s = m.toString().trimmed().toLower();
            masked = !m.isNull() && s != QLatin1String("false") && s != QLatin1String("0")
                && !s.isEmpty();
        }
        list.add(cleCodee(q.value(0)), q.value(1).toString(), masked);
    }
    list.sortByName();
    if (error)
        error->clear();
    return list;
}

void CodedList::add(qint64 key, const QString &name, bool masked)
{
    if (key <= 0 || name.trimmed().isEmpty())
        return;
    // The first name given for a key stays in the index; a later row with the same key does not
    // replace it.
    if (!m_names.contains(key))
        m_names.insert(key, name);
    if (!masked)
        m_entries.append(Entry {key, name});
}

void CodedList::sortByName()
{
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
        const int c = compareFrench(a.name, b.name);
        return c != 0 ? c < 0 : a.key < b.key;
    });
}

int CodedList::indexOf(qint64 key) const
{
    if (key <= 0)
        return -1;
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).key == key)
            return i;
    return -1;
}

qint64 CodedList::keyOf(const QString &name) const
{
    for (const Entry &e : m_entries)
        if (e.name == name)
            return e.key;
    return 0;
}

QString CodedList::nameOf(const QVariant &key) const
{
    return nameOf(cleCodee(key));
}

} // namespace olmu
