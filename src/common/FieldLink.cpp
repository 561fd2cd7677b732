/*
 * Carries values both ways between the current row of a table and a widget. The table's signals
 * lead to refresh(), which hands value() to the show callback, while write() passes the widget's
 * value to the table. Both directions share m_updating, so that a change made by one does not come
 * back through the other.
 */
#include "common/FieldLink.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace olmu {

namespace {

// A widget bound to a table that refuses changes shows the value and
// takes no entry.
void fixeLectureSeule(QWidget *widget)
{
    // A read-only editor still lets its text be selected and copied; a widget of another kind is
    // disabled instead.
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setReadOnly(true);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        plain->setReadOnly(true);
    else if (auto *rich = qobject_cast<QTextEdit *>(widget))
        rich->setReadOnly(true);
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
        spin->setReadOnly(true);
    else
        widget->setEnabled(false);
}

} // namespace

FieldLink::FieldLink(QObject *owner, Show show, bool afterPost)
    : QObject(owner)
    , m_show(std::move(show))
    , m_afterPost(afterPost)
{
}

FieldLink::FieldLink(QObject *owner, DataTable *table, const QString &field, Show show)
    : FieldLink(owner, std::move(show))
{
    bind(table, field);
}

void FieldLink::bind(DataTable *table, const QString &field)
{
    // Without this, the former table would go on refreshing the widget, and binding the same table
    // again would double each connection.
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    m_field = field;
    if (!table)
        return;
    if (table->lectureSeule()) {
        if (auto *widget = qobject_cast<QWidget *>(parent()))
            fixeLectureSeule(widget);
    }
    connect(table, &DataTable::currentRowChanged, this, &FieldLink::refresh);
    connect(table, &DataTable::reloaded, this, &FieldLink::refresh);
    connect(table, &DataTable::stateChanged, this, &FieldLink::refresh);
    if (m_afterPost)
        connect(table, &DataTable::afterPost, this, &FieldLink::refresh);
    connect(table, &DataTable::valueChanged, this, [this](const QString &f) {
        if (f == m_field)
            refresh();
    });
    refresh();
}

bool FieldLink::canWrite() const
{
    return m_table && !m_field.isEmpty() && m_table->currentRow() >= 0;
}

QVariant FieldLink::value() const
{
    return m_table && m_table->currentRow() >= 0 ? m_table->value(m_field) : QVariant();
}

void FieldLink::write(const QVariant &value)
{
    if (m_updating || !canWrite())
        return;
    m_updating = true;
    // Signals the table sends during this call reach refresh(), which returns at once, so the
    // widget's text is not rewritten under the user.
    m_table->setValue(m_field, value);
    m_updating = false;
}

void FieldLink::refresh()
{
    if (m_updating || !m_table)
        return;
    m_updating = true;
    m_show(value());
    m_updating = false;
}

} // namespace olmu
