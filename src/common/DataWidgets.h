// Widgets bound to a table object's current row, and the grid that follows
// its cursor. What the user types goes to the table's pending buffer at once
// (the table enters Edit); posting happens when the program's rules say so.
#pragma once

#include "common/SelectingLineEdit.h"
#include "storage/DataTable.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QTextEdit;

namespace olmu {

class EntryCheck;
class FieldLink;

// Binds a widget to one field of the current row: shows the value when the
// cursor moves or the value changes, writes what the user types.
// The binding is owned by the widget.
void bindLineEdit(QLineEdit *edit, DataTable *table, const QString &field);
void bindPlainTextEdit(QPlainTextEdit *edit, DataTable *table, const QString &field);
// Rich text (HTML) kept in the field.
void bindRichTextEdit(QTextEdit *edit, DataTable *table, const QString &field);
void bindCheckBox(QCheckBox *box, DataTable *table, const QString &field);
// A drop-down whose item data are the stored values (or, when `storeText`
// is true, whose item texts are stored).
void bindComboBox(QComboBox *box, DataTable *table, const QString &field, bool storeText = false);

// A numeric box bound to a field, shown with a French format when it does not
// have the focus and as a plain number while editing. Decimals: 0 for counts.
// An emptied box becomes 0 when left (`emptyToZero`).
// Getting the focus, by the keyboard or by a click, selects the whole
// content, so that what is typed replaces it.
// An entry that breaks the box's rules (not a number, a fraction in a count,
// a value outside [minimum, maximum]) is never changed nor stored: the box is
// framed in red, the reason shows in its tooltip and on the status bar, and
// the focus stays in the box until the entry is valid or Escape restores the
// value the box held when it got the focus (Escape goes on to the window
// when the entry is not refused).
class NumberEdit : public SelectingLineEdit
{
    Q_OBJECT
public:
    enum Format { Integer, Currency, Decimal, Plain };
    explicit NumberEdit(QWidget *parent = nullptr);
    ~NumberEdit() override;
    void bind(DataTable *table, const QString &field);
    void setFormat(Format format)
    {
        m_format = format;
        refresh();
    }
    // `message` is the reason given for a value outside the range ("Pourcentage
    // entre 0 et 100"); without one the box words it from the bounds.
    void setRange(double minimum, double maximum, const QString &message = {});
    void setEmptyToZero(bool on) { m_emptyToZero = on; }
    // Value shown (unbound use, e.g. result fields); null shows as blank.
    void setValue(const QVariant &value);
    QVariant value() const { return m_value; }
    void refresh();

    // Why `text` is refused, or an empty text when it is acceptable.
    QString checkText(const QString &text) const;
    // Checks what the box holds now; refuses it as when the box is left.
    // True when it is acceptable (the value is then written).
    bool validate();
    // The reason of the refusal shown now, or an empty text.
    QString refusal() const;

signals:
    void left(); // focus left the box, after the value was written

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString formatted() const;
    QString editText() const;
    bool commitText();
    void writeValue(const QVariant &value);
    void restoreValue();

    FieldLink *m_link = nullptr;
    QVariant m_value;
    QVariant m_valueAtFocusIn;
    Format m_format = Plain;
    double m_min = -1e300;
    double m_max = 1e300;
    QString m_rangeMessage;
    bool m_emptyToZero = true;
    bool m_updating = false;
    EntryCheck *m_check = nullptr;
};

// A grid over a table object: the selected row is the table's current row.
// Read-only unless setEditable(true) (which edits existing rows only).
// The keyboard never stays trapped in it: arrows move between cells, Tab
// and Shift+Tab (Ctrl+Tab and Ctrl+Shift+Tab as well, also from a cell
// being edited, whose entry is kept) go to the next / previous control.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    void setTable(DataTable *table);
    DataTable *table() const { return m_table; }
    // Shows only these fields, with these titles (and optional widths; 0 = stretch).
    void setColumns(const QStringList &fields, const QStringList &titles = {},
                    const QList<int> &widths = {});
    void setEditable(bool on);
    // A footer line under the grid counting the rows (returned label is owned by caller's layout).
    QLabel *createFooter(QWidget *parent = nullptr);
    // What happens when the focus leaves an editable grid: an untouched new
    // row is dropped, a pending edit or insert is posted.
    void leaveGrid();

signals:
    void rowClicked(int row);
    void rowDoubleClicked(int row);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void syncFromTable();
    void leaveByKeyboard(bool next);
    void applyColumns();

    QPointer<DataTable> m_table;
    QStringList m_fields;
    QStringList m_titles;
    QList<int> m_widths;
    bool m_syncing = false;
};

// First / prior / next / last buttons over a table object.
class DataNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit DataNavigator(QWidget *parent = nullptr);
    void setTable(DataTable *table);

private:
    void updateButtons();
    QPointer<DataTable> m_table;
    QAbstractButton *m_first, *m_prior, *m_next, *m_last;
};

// A title band: a bold caption on a colour fading to the window colour.
class TitleBand : public QFrame
{
    Q_OBJECT
public:
    explicit TitleBand(const QString &text, QWidget *parent = nullptr,
                       const QColor &color = QColor(0x5b, 0x3f, 0x8c));
    QString text() const { return m_label->text(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label;
    QColor m_color;
};

} // namespace olmu
