/*
 * Two-way links between input widgets and the current row of a DataTable. Values come down through
 * a FieldLink callback that fills the widget, and go up through link->write on the widget's own
 * edit signal. Since filling a widget can raise that same signal, the code picks signals that a
 * program change does not raise, or tests a guard. NumberEdit adds parsing, a range and refusal of
 * bad entries, settled when the box is left or Enter is pressed. DataGrid and the navigator follow
 * the table's cursor, with m_syncing stopping the grid and the table from answering each other.
 */
#include "common/DataWidgets.h"

#include "common/EntryCheck.h"
#include "common/FieldLink.h"
#include "common/FocusLeave.h"
#include "storage/GCode.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cmath>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace olmu {

namespace {

// A box that takes no more characters says so: its tooltip gives the limit,
// and a key that would go beyond it shows the limit under the box.
class LimiteSaisie : public QObject
{
public:
    // May be called again for the same box, as happens when a bound value is shown: the dynamic
    // property keeps it to one filter per box, while the tooltip is worked out again because the
    // limit can change from row to row.
    static void installe(QLineEdit *edit)
    {
        if (!edit->property("olmuLimite").toBool()) {
            edit->setProperty("olmuLimite", true);
            new LimiteSaisie(edit);
        }
        const QString tip = texte(edit->maxLength());
        // A tooltip set elsewhere is left alone. The suffix recognises a limit text written by an
        // earlier call, so the end of this test must match the wording in texte().
        if (edit->toolTip().isEmpty() || edit->toolTip().endsWith(QStringLiteral(" au plus")))
            edit->setToolTip(tip);
    }

    static QString texte(int limite) { return QStringLiteral("%1 caractères au plus").arg(limite); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The filter runs before the box handles the key, so a text already at its maximum means
        // this key will add nothing. With a selection the key replaces text, so there is room and
        // no message.
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const QString t = key->text();
            if (!t.isEmpty() && t.at(0).isPrint() && !m_edit->isReadOnly()
                && !m_edit->hasSelectedText() && m_edit->text().size() >= m_edit->maxLength())
                m_bulle.montre(m_edit, texte(m_edit->maxLength()), QStringLiteral("bulleLimite"),
                               QStringLiteral("#1f4e8c"));
        } else if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) {
            m_bulle.cache();
        }
        // The event is only watched: returning true would keep keys and focus changes from the box
        // itself.
        return false;
    }

private:
    // The box is the parent, so the filter and its bubble go away with it and m_edit stays valid
    // for the filter's whole life.
    explicit LimiteSaisie(QLineEdit *edit)
        : QObject(edit)
        , m_edit(edit)
    {
        edit->installEventFilter(this);
        // The bubble goes as soon as there is room again, for instance after a Backspace, without
        // waiting for the focus to leave.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (m_edit->text().size() < m_edit->maxLength())
                m_bulle.cache();
        });
    }

    QLineEdit *m_edit;
    Bulle m_bulle;
};

// A text column declared with a width takes no more characters than that
// width: the box stops the typing instead of the file holding more than the
// column declares, and says so. A longer text already stored still shows whole.
void limitToFieldWidth(QLineEdit *edit, const DataTable *table, const QString &field,
                       const QString &shown = {})
{
    const int width = table->fieldWidth(field);
    // With a width of 10 and a stored text of 14 characters the limit becomes 14, because
    // setMaxLength would cut the text to 10. The next row holding 3 characters brings the limit
    // back to 10.
    if (width > 0)
        edit->setMaxLength(qMax(width, int(shown.size())));
    // 32767 is the default maximum of a QLineEdit, so this leaves out boxes without a real limit.
    // A smaller limit set elsewhere on the box is announced too, even when the column has no
    // width.
    if (edit->maxLength() < 32767)
        LimiteSaisie::installe(edit);
}

} // namespace

void bindLineEdit(QLineEdit *edit, DataTable *table, const QString &field)
{
    auto *link = new FieldLink(edit, table, field, [edit, table, field](const QVariant &v) {
        // The limit is set before the text: under the limit left by the previous row, setText
        // would cut a longer value.
        limitToFieldWidth(edit, table, field, v.toString());
        // Setting an identical text would still move the cursor to the end, which would disturb
        // typing when a written value comes back from the table.
        if (edit->text() != v.toString())
            edit->setText(v.toString());
    });
    // textEdited is not emitted by setText, so showing a row writes nothing back and no guard is
    // needed here.
    QObject::connect(edit, &QLineEdit::textEdited, link,
                     [link](const QString &t) { link->write(t); });
}

void bindPlainTextEdit(QPlainTextEdit *edit, DataTable *table, const QString &field)
{
    auto *link = new FieldLink(edit, table, field, [edit](const QVariant &v) {
        if (edit->toPlainText() != v.toString())
            edit->setPlainText(v.toString());
    });
    // Unlike textEdited, textChanged also fires when setPlainText fills the box, hence the test of
    // updating().
    QObject::connect(edit, &QPlainTextEdit::textChanged, link, [link, edit] {
        if (!link->updating())
            link->write(edit->toPlainText());
    });
}

void bindRichTextEdit(QTextEdit *edit, DataTable *table, const QString &field)
{
    auto *link = new FieldLink(edit, table, field, [edit](const QVariant &v) {
        const QString text = v.toString();
        // A field may hold plain text as well as HTML. Plain text given to setHtml would lose its
        // line breaks.
        if (Qt::mightBeRichText(text))
            edit->setHtml(text);
        else
            edit->setPlainText(text);
        // Marks the loaded content as the starting point: the test of isModified() below then lets
        // through changes made after loading.
        edit->document()->setModified(false);
    });
    QObject::connect(edit, &QTextEdit::textChanged, link, [link, edit] {
        // toHtml() wraps even a plain text in a full HTML document, so writing without a real
        // change would alter the stored value just by showing the row.
        if (!link->updating() && edit->document()->isModified())
            link->write(edit->toHtml());
    });
}

void bindCheckBox(QCheckBox *box, DataTable *table, const QString &field)
{
    // A null value reads as false, so the box shows unchecked for it.
    auto *link = new FieldLink(box, table, field,
                               [box](const QVariant &v) { box->setChecked(v.toBool()); });
    QObject::connect(box, &QCheckBox::toggled, link, [link](bool on) { link->write(on); });
}

void bindComboBox(QComboBox *box, DataTable *table, const QString &field, bool storeText)
{
    auto *link = new FieldLink(box, table, field, [box, storeText](const QVariant &v) {
        // Both searches give -1 when the value is not in the list, and setCurrentIndex(-1) then
        // shows no choice rather than the one of the previous row.
        const int i = storeText ? box->findText(v.toString()) : box->findData(v);
        box->setCurrentIndex(i);
        // An editable box can still show a value missing from its list. This comes after
        // setCurrentIndex(-1), which clears the edit text.
        if (i < 0 && box->isEditable())
            box->setEditText(v.toString());
    });
    // activated is emitted for a choice made by the user, not for setCurrentIndex, so moving to
    // another row does not write.
    QObject::connect(box, &QComboBox::activated, link, [link, box, storeText](int i) {
        link->write(storeText ? QVariant(box->itemText(i)) : box->itemData(i));
    });
}

// ---- NumberEdit -----------------------------------------------------------------

NumberEdit::NumberEdit(QWidget *parent)
    : SelectingLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // m_check receives two callbacks: how to put the old value back, and why the present text is
    // refused. A read-only box gives no reason, so its content is not held against the user.
    m_check = new EntryCheck(
        this, [this] { restoreValue(); },
        [this] { return isReadOnly() ? QString() : checkText(text()); });
    m_link = new FieldLink(this, [this](const QVariant &value) {
        // While the box is writing to the field itself, a value coming back must not replace the
        // text under the user's cursor.
        if (m_updating)
            return;
        // A post of the row, or a change of its state, while the box holds
        // an entry it refuses: the entry stays as typed.
        const bool sameValue = value.isNull() == m_value.isNull()
            && (value.isNull() || value.toDouble() == m_value.toDouble());
        // With 5 stored and "abc" typed, a notice that still carries 5 leaves "abc" in place. A
        // notice carrying 7 goes on, drops the refusal and shows 7.
        if (sameValue && hasFocus() && !checkText(text()).isEmpty())
            return;
        m_value = value;
        // Another row, or the program set the value: a refused entry is gone.
        m_check->clear();
        refresh();
    });
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_updating)
            return;
        const QString t = text().trimmed();
        if (t.isEmpty())
            return; // written when the box is left
        // An entry that becomes valid lifts the refusal at once, but a bad one is not refused
        // here: "-" may be the start of "-5". Refusal waits for commitText().
        const bool acceptable = checkText(t).isEmpty();
        if (acceptable && m_check->refused())
            m_check->clear();
        if (!m_link->canWrite())
            return;
        // The row holds what is typed while it is acceptable, and the value
        // held at the focus otherwise: never a value the user did not mean.
        const QVariant v = acceptable ? QVariant(lireNombre(t)) : m_valueAtFocusIn;
        const QVariant stored = m_link->value();
        if (stored.isNull() == v.isNull() && (v.isNull() || stored.toDouble() == v.toDouble()))
            return;
        m_updating = true;
        m_link->write(v);
        // Read back from the field, so that m_value follows what the table now gives rather than
        // what was sent.
        m_value = m_link->value();
        m_updating = false;
    });
}

NumberEdit::~NumberEdit() = default;

void NumberEdit::bind(DataTable *table, const QString &field)
{
    m_link->bind(table, field);
}

void NumberEdit::setRange(double minimum, double maximum, const QString &message)
{
    // Both bounds are included. Nothing is checked again here: the new range counts from the next
    // check of the text.
    m_min = minimum;
    m_max = maximum;
    m_rangeMessage = message;
}

void NumberEdit::setValue(const QVariant &value)
{
    // Changes what the box holds and shows, without writing to the bound field. Any refusal is
    // dropped with the entry it concerned.
    m_value = value;
    m_check->clear();
    refresh();
}

QString NumberEdit::formatted() const
{
    if (m_value.isNull() || !m_value.isValid())
        return QString();
    const double v = m_value.toDouble();
    switch (m_format) {
    case Integer:
        return formatEntier(v);
    case Currency:
        return formatMonnaie(v);
    case Decimal:
        return formatDecimal2(v);
    case Plain:
        return formatCourt(v);
    }
    return QString();
}

QString NumberEdit::editText() const
{
    // Whatever the format, editing uses the short form, with its spaces removed so that the digits
    // stand together under the cursor.
    return m_value.isNull() || !m_value.isValid()
        ? QString()
        : formatCourt(m_value.toDouble()).remove(QLatin1Char(' '));
}

void NumberEdit::refresh()
{
    m_updating = true;
    // A read-only box keeps its display format even with the focus, since nothing will be typed in
    // it.
    if (hasFocus() && !isReadOnly())
        setText(editText());
    else
        setText(formatted());
    m_updating = false;
}

QString NumberEdit::checkText(const QString &text) const
{
    const QString t = text.trimmed();
    // An empty box is acceptable whatever the range: commitText() decides whether it means 0 or
    // null.
    if (t.isEmpty())
        return QString();
    bool ok = false;
    const double v = lireNombre(t, &ok);
    // Infinite values and NaN are turned away here, so the comparisons that follow deal with
    // ordinary numbers.
    if (!ok || !std::isfinite(v))
        return QStringLiteral("Nombre attendu");
    // 2.5 differs from its truncated value 2 and is refused; -3 equals its own and passes.
    if (m_format == Integer && v != std::trunc(v))
        return QStringLiteral("Nombre entier attendu");
    if (v >= m_min && v <= m_max)
        return QString();
    if (!m_rangeMessage.isEmpty())
        return m_rangeMessage;
    auto nombre = [](double x) { return formatCourt(x); };
    // Bounds as wide as the defaults of 1e300 would make no sense to a reader, so both are named
    // only when they are moderate: 0 to 100 gives "Valeur entre 0 et 100". Otherwise only the
    // bound that was crossed is named.
    if (m_min > -1e15 && m_max < 1e7)
        return QStringLiteral("Valeur entre %1 et %2").arg(nombre(m_min), nombre(m_max));
    if (v < m_min)
        return m_min == 0 ? QStringLiteral("Valeur positive ou nulle attendue")
                          : QStringLiteral("Valeur minimale : %1").arg(nombre(m_min));
    // Reached only when the value is above the maximum: values in range and values below the
    // minimum have returned already.
    return QStringLiteral("Valeur maximale : %1").arg(nombre(m_max));
}

QString NumberEdit::refusal() const
{
    return m_check->reason();
}

void NumberEdit::writeValue(const QVariant &result)
{
    // Without a table the box is its own store, so the value is simply kept.
    if (!m_link->table()) {
        m_value = result;
        return;
    }
    if (!m_link->canWrite())
        return;
    const QVariant stored = m_link->value();
    const bool same = (stored.isNull() && result.isNull())
        || (!stored.isNull() && !result.isNull() && stored.toDouble() == result.toDouble());
    // An emptied box is written even when the value compares equal, because the typing handler
    // leaves an empty text for this moment. Other equal values are not written again.
    if (!same || text().trimmed().isEmpty()) {
        m_updating = true;
        m_link->write(result);
        m_updating = false;
    }
    m_value = m_link->value();
}

// Settles the entry for focusOutEvent(), validate() and the Enter key. On false the text and
// m_value are left as they are and the refusal is showing; on true the value has gone through
// writeValue(), unless the box is read-only.
bool NumberEdit::commitText()
{
    if (isReadOnly())
        return true;
    const QString t = text().trimmed();
    const QString reason = checkText(t);
    if (!reason.isEmpty()) {
        m_check->refuse(reason);
        return false;
    }
    m_check->clear();
    QVariant result;
    // Null is kept apart from 0 here: with m_emptyToZero off, an emptied box clears the field
    // instead of storing a number.
    if (t.isEmpty())
        result = m_emptyToZero ? QVariant(0.0) : QVariant();
    else
        result = lireNombre(t);
    writeValue(result);
    return true;
}

bool NumberEdit::validate()
{
    return commitText();
}

void NumberEdit::restoreValue()
{
    // Goes through writeValue() so that the row gets the old value back too, not just the display.
    // The text is then selected, ready to be typed over.
    writeValue(m_valueAtFocusIn);
    if (!m_link->table())
        m_value = m_valueAtFocusIn;
    refresh();
    if (hasFocus())
        selectAll();
}

void NumberEdit::focusInEvent(QFocusEvent *event)
{
    SelectingLineEdit::focusInEvent(event);
    if (isReadOnly())
        return;
    // When the focus comes back to a refused entry, the value to restore must remain the one from
    // before that entry, and the text must stay as typed.
    if (!m_check->refused()) {
        m_valueAtFocusIn = m_value;
        refresh();
    }
    // Comes after refresh(), whose setText would drop the selection.
    selectOnFocus(event);
}

void NumberEdit::focusOutEvent(QFocusEvent *event)
{
    // Committed before the base class handles the event, since QLineEdit emits editingFinished
    // there and its listeners should find the new value.
    const bool accepted = commitText();
    SelectingLineEdit::focusOutEvent(event);
    if (!accepted) {
        m_check->keepFocus(event); // the refused entry stays as typed
        return;
    }
    // The focus is gone, so this puts the display format back. left() follows only for an accepted
    // entry, so its listeners can rely on value().
    refresh();
    emit left();
}

void NumberEdit::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape gives back the value held at the focus to a refused entry;
        // otherwise it goes on (a dialog's "Annuler").
        if (m_check->refused()) {
            m_check->restore();
            event->accept();
            return;
        }
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The value is written before QLineEdit sees the key, so that returnPressed, or a default
        // button set off by Enter, works with the new value.
        if (!commitText()) {
            event->accept(); // no default button with a refused entry
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// ---- DataGrid -----------------------------------------------------------------

namespace {

// Cell editors of a grid take the width of their text column, as bound boxes do.
class FieldDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto *edit = qobject_cast<QLineEdit *>(editor);
        // The cast gives null when the view's model is not a DataTable itself, and editors that
        // are not line edits are skipped too; both then keep the standard editor unchanged.
        const auto *table = qobject_cast<const DataTable *>(index.model());
        if (edit && table)
            limitToFieldWidth(edit, table, table->fieldOfColumn(index.column()),
                              index.data(Qt::EditRole).toString());
        return editor;
    }
};

} // namespace

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
{
    // A view does not take ownership of its delegate, so the grid is also made its parent.
    setItemDelegate(new FieldDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
    // Tab leaves the grid (arrows move between cells).
    setTabKeyNavigation(false);
    connect(this, &QTableView::clicked, this,
            [this](const QModelIndex &i) { emit rowClicked(i.row()); });
    // Leaving the grid posts its row, or drops a new row left untouched.
    onFocusLeaving(this, [this] {
        // Tested when the focus leaves, not when the handler is installed, so a later
        // setEditable() counts. A read-only grid never posts a row by losing the focus.
        if (editTriggers() != QAbstractItemView::NoEditTriggers)
            leaveGrid();
    });
    connect(this, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { emit rowDoubleClicked(i.row()); });
}

void DataGrid::setTable(DataTable *table)
{
    // Cuts every connection from the old table to this grid, including those made by
    // createFooter().
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    setModel(table);
    if (!table)
        return;
    // Only a table that refuses changes alters the setting; for another, an earlier setEditable()
    // stands.
    if (table->lectureSeule())
        setEditable(false);
    connect(table, &DataTable::currentRowChanged, this, [this] { syncFromTable(); });
    connect(table, &DataTable::reloaded, this, [this] { syncFromTable(); });
    // After a reset the columns may differ, so visibility, order and widths are worked out again.
    connect(table, &QAbstractItemModel::modelReset, this, [this] { applyColumns(); });
    // While rows go, the view moves its own cursor: the table's cursor is
    // set by the table itself.
    connect(table, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_syncing = true; });
    // The flag must drop before the sync, which returns at once while it is set.
    connect(table, &QAbstractItemModel::rowsRemoved, this, [this] {
        m_syncing = false;
        syncFromTable();
    });
    applyColumns();
    syncFromTable();
}

void DataGrid::setColumns(const QStringList &fields, const QStringList &titles,
                          const QList<int> &widths)
{
    // Titles and widths match the fields by position and may be shorter lists. The grid may get
    // its columns before or after its table, since both calls end in applyColumns().
    m_fields = fields;
    m_titles = titles;
    m_widths = widths;
    applyColumns();
}

void DataGrid::applyColumns()
{
    if (!m_table)
        return;
    const QStringList all = m_table->visibleFields();
    const bool fixed = !m_fields.isEmpty();
    QHeaderView *h = horizontalHeader();
    // The position in visibleFields() is used as the column number. With no field list nothing is
    // hidden, and order and widths stay as they are.
    for (int c = 0; c < all.size(); ++c)
        setColumnHidden(c, fixed && !m_fields.contains(all.at(c)));
    if (!fixed)
        return;
    bool stretch = false;
    for (int pos = 0; pos < m_fields.size(); ++pos) {
        const int c = m_table->columnOfField(m_fields.at(pos));
        if (c < 0)
            continue;
        // For columns A, B, C and fields C, A: B is hidden, C moves from place 2 to 0, which gives
        // C, A, B, and A already stands at place 1. The model's own column numbers do not change.
        if (h->visualIndex(c) != pos)
            h->moveSection(h->visualIndex(c), pos);
        if (pos < m_titles.size())
            m_table->setFieldTitle(m_fields.at(pos), m_titles.at(pos));
        // A missing width counts as -1: the column can be resized by the user and keeps its
        // present width, whereas 0 asks for stretching.
        const int w = m_widths.value(pos, -1);
        if (w == 0) {
            h->setSectionResizeMode(c, QHeaderView::Stretch);
            stretch = true;
        } else {
            h->setSectionResizeMode(c, QHeaderView::Interactive);
            if (w > 0)
                setColumnWidth(c, w);
        }
    }
    // When no column was asked to stretch, the last one fills the space left.
    h->setStretchLastSection(!stretch);
}

void DataGrid::setEditable(bool on)
{
    // A click on the selected row only selects: editing starts on a double
    // click, F2 or typing, so that a stray key after a click cannot rename a
    // row unseen. A table that refuses changes is never edited.
    on = on && !(m_table && m_table->lectureSeule());
    setEditTriggers(on ? (QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed)
                       : QAbstractItemView::NoEditTriggers);
    // syncFromTable() reads this setting: with whole rows it selects the row, with single cells it
    // just places the cursor.
    setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
}

// Call it after setTable(): the connections are made once, to the table held at that moment, and
// without one the label shows 0.
QLabel *DataGrid::createFooter(QWidget *parent)
{
    auto *label = new QLabel(parent ? parent : parentWidget());
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::StyledPanel);
    auto update
        = [this, label] { label->setText(QString::number(m_table ? m_table->recordCount() : 0)); };
    auto connectTable = [this, update] {
        if (!m_table)
            return;
        connect(m_table, &DataTable::reloaded, this, update);
        connect(m_table, &QAbstractItemModel::rowsInserted, this, update);
        connect(m_table, &QAbstractItemModel::rowsRemoved, this, update);
        connect(m_table, &QAbstractItemModel::modelReset, this, update);
    };
    connectTable();
    update();
    return label;
}

void DataGrid::syncFromTable()
{
    if (!m_table || m_syncing)
        return;
    // Moving the view's cursor calls currentChanged(), which would send the move back to the table
    // without this flag.
    m_syncing = true;
    const int row = m_table->currentRow();
    if (row < 0) {
        selectionModel()->clear();
    } else {
        int col = currentIndex().isValid() ? currentIndex().column() : -1;
        // The user's column is kept when the row changes. Without a visible one, the first visible
        // column is taken: with 0 and 1 hidden, the cursor goes to 2.
        if (col < 0 || isColumnHidden(col)) {
            col = 0;
            while (col < m_table->columnCount() && isColumnHidden(col))
                ++col;
        }
        const QModelIndex idx = m_table->index(row, col);
        if (currentIndex() != idx)
            setCurrentIndex(idx);
        if (selectionBehavior() == SelectRows)
            selectRow(row);
        scrollTo(idx);
    }
    m_syncing = false;
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (!m_table || m_syncing || !current.isValid())
        return;
    if (current.row() != m_table->currentRow()) {
        m_syncing = true;
        // The table can refuse to leave its row. The flag is then lowered before syncFromTable(),
        // which would otherwise do nothing, and the view goes back to the table's row.
        if (!m_table->setCurrentRow(current.row())) {
            m_syncing = false;
            syncFromTable();
            return;
        }
        m_syncing = false;
    }
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Tab, the key that leaves a control taking Tab, leaves it too.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        && (event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        // Forward only for Tab without Shift: going back may arrive as Backtab or as Tab with
        // Shift, and both give false here.
        focusNextPrevChild(event->key() == Qt::Key_Tab
                           && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The standard delegate gives these two hints for Tab and Shift+Tab. Passed on, they would
    // open the neighbouring cell; the others, such as Enter or Escape, keep their usual effect.
    if (hint != QAbstractItemDelegate::EditNextItem
        && hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // Tab in a cell: the entry is kept and the focus goes on past the grid.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    leaveByKeyboard(hint == QAbstractItemDelegate::EditNextItem);
}

void DataGrid::leaveByKeyboard(bool next)
{
    // Once the entry's checks are through: a refused entry reopens its
    // cell, and the focus then stays there.
    QTimer::singleShot(0, this, [this, next] {
        // Run from the event loop, so things may have changed: an open editor, or a focus already
        // moved elsewhere, cancels the move.
        if (state() != QAbstractItemView::EditingState && hasFocus())
            focusNextPrevChild(next);
    });
}

void DataGrid::leaveGrid()
{
    if (!m_table)
        return;
    // A new row left untouched is dropped; anything typed is posted.
    if (m_table->state() == DataTable::Insert && !m_table->isModified())
        m_table->cancel();
    else
        ValideSaisie(m_table);
}

// ---- DataNavigator ------------------------------------------------------------

DataNavigator::DataNavigator(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto make = [this, layout](QStyle::StandardPixmap icon, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icon));
        b->setStatusTip(tip);
        b->setAutoRaise(false);
        b->setFixedSize(28, 24);
        layout->addWidget(b);
        return b;
    };
    m_first = make(QStyle::SP_MediaSkipBackward, QStringLiteral("Premier enregistrement"));
    m_prior = make(QStyle::SP_MediaSeekBackward, QStringLiteral("Enregistrement précédent"));
    m_next = make(QStyle::SP_MediaSeekForward, QStringLiteral("Enregistrement suivant"));
    m_last = make(QStyle::SP_MediaSkipForward, QStringLiteral("Dernier enregistrement"));
    // The object names give style sheets and findChild a stable way to reach the buttons.
    m_first->setObjectName(QStringLiteral("navFirst"));
    m_prior->setObjectName(QStringLiteral("navPrior"));
    m_next->setObjectName(QStringLiteral("navNext"));
    m_last->setObjectName(QStringLiteral("navLast"));
    connect(m_first, &QToolButton::clicked, this, [this] {
        if (m_table)
            m_table->first();
    });
    connect(m_prior, &QToolButton::clicked, this, [this] {
        if (m_table)
            m_table->prior();
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        if (m_table)
            m_table->next();
    });
    connect(m_last, &QToolButton::clicked, this, [this] {
        if (m_table)
            m_table->last();
    });
    // The four pointers have no value before the calls above, so this must come last. With no
    // table yet, it disables all the buttons.
    updateButtons();
}

void DataNavigator::setTable(DataTable *table)
{
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (table) {
        connect(table, &DataTable::currentRowChanged, this, [this] { updateButtons(); });
        // A reload can change the count without moving the cursor: on row 4 of 5 the forward
        // buttons are off, and with 8 rows they must come on.
        connect(table, &DataTable::reloaded, this, [this] { updateButtons(); });
    }
    updateButtons();
}

void DataNavigator::updateButtons()
{
    // No table gives row -1, which disables everything. With 5 records, row 0 disables the two
    // backward buttons, and row 4 the two forward ones, since 4 < 4 is false.
    const int row = m_table ? m_table->currentRow() : -1;
    const int count = m_table ? m_table->recordCount() : 0;
    m_first->setEnabled(row > 0);
    m_prior->setEnabled(row > 0);
    m_next->setEnabled(row >= 0 && row < count - 1);
    m_last->setEnabled(row >= 0 && row < count - 1);
}

// ---- TitleBand ----------------------------------------------------------------

TitleBand::TitleBand(const QString &text, QWidget *parent, const QColor &color)
    : QFrame(parent)
    , m_label(new QLabel(text, this))
    , m_color(color)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->addWidget(m_label);
    QFont f = m_label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.1);
    m_label->setFont(f);
    // White on the band's colour, where the caption stands.
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    // A label does not fill its background by default, so this colour is not painted: it tells
    // code reading the palette what lies behind the text.
    p.setColor(QPalette::Window, m_color);
    m_label->setPalette(p);
    setMinimumHeight(28);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TitleBand::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Built at each paint, so the fade follows the width and the current palette. On a band 500
    // pixels wide the lighter shade is reached at about 300, then runs into the window colour at
    // the right edge.
    QLinearGradient g(rect().topLeft(), rect().topRight());
    g.setColorAt(0.0, m_color);
    g.setColorAt(0.6, m_color.lighter(140));
    g.setColorAt(1.0, palette().color(QPalette::Window));
    p.fillRect(rect(), g);
}

} // namespace olmu
