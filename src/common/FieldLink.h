// Keeps a widget in step with one field of a table object's current row.
//
//     m_link = new FieldLink(this, [this](const QVariant &v) { show(v); });
//     m_link->bind(dm->tblNonConformite, "NC_DATE");   // again to move it
//     m_link->write(typed);                             // what the user typed
//
// `show` is called with the field's value (null when the table has no current
// row) when the link is bound, when the cursor moves, when the table is
// reloaded or changes state, after a post, and when the field itself changes;
// never while the link writes. The link is owned by the widget given.
#pragma once

#include "storage/DataTable.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

namespace olmu {

class FieldLink : public QObject
{
public:
    using Show = std::function<void(const QVariant &)>;
    // `afterPost`: false when a post must leave what the widget shows as it is.
    FieldLink(QObject *owner, Show show, bool afterPost = true);
    FieldLink(QObject *owner, DataTable *table, const QString &field, Show show);

    // Binds to another table or field (a null table unbinds) and shows its value.
    void bind(DataTable *table, const QString &field);
    DataTable *table() const { return m_table; }
    QString field() const { return m_field; }
    // A table, a field and a current row to write to.
    bool canWrite() const;
    // The field of the current row; null without one.
    QVariant value() const;
    // Writes into the current row (the table enters Edit); nothing without a
    // row or while the link is showing a value.
    void write(const QVariant &value);
    // Shows the value again.
    void refresh();
    // True while the link shows or writes a value.
    bool updating() const { return m_updating; }

private:
    QPointer<DataTable> m_table;
    QString m_field;
    Show m_show;
    bool m_afterPost = true;
    bool m_updating = false;
};

} // namespace olmu
