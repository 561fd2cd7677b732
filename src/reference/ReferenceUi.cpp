/*
 * Supplies the shared interface parts of the reference lists: key filters, the checked deletion, a
 * text search, a navigator and two cell delegates. The filters become children of the window or
 * grid they serve and turn key events into a call to the given action or into a search.
 * SupprimeAvecControle takes the refusal and the question from the reference rules and touches the
 * table only after both have been passed. The delegates show a stored key as a name or a number as
 * an amount, and write a value back to the model only when it has changed.
 */
#include "reference/ReferenceUi.h"

#include "common/CellRefusal.h"
#include "common/CodedComboBox.h"
#include "common/DataWidgets.h"
#include "common/DeveloperKey.h"
#include "common/FocusLeave.h"
#include "common/Prompts.h"
#include "storage/DataTable.h"
#include "storage/GCode.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace olmu {

namespace {

// Watches the whole application for keys aimed at one window.
class DeveloperKeyFilter : public QObject
{
public:
    // The window becomes the parent, so the filter is destroyed with it and the stored pointer
    // does not outlive the window.
    DeveloperKeyFilter(QWidget *window, std::function<void()> action)
        : QObject(window)
        , m_window(window)
        , m_action(std::move(action))
    {
        // Installed on the application because a key event goes to the focused child widget, where
        // a filter on the window itself would not see it.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The shortcut check comes first; a key that no shortcut takes then
        // arrives as a key press. Either way the window acts once per press.
        if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
            && isInsideArea(m_window, qobject_cast<QWidget *>(watched))) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (isDeveloperKey(key)) {
                if (event->type() == QEvent::ShortcutOverride || !m_seenOverride)
                    m_action();
                m_seenOverride = event->type() == QEvent::ShortcutOverride;
            }
        }
        // The event is never consumed: the focused widget still receives the key.
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_action;
    bool m_seenOverride = false;
};

// Runs an action on Ctrl+Delete in a grid. Qt first asks through ShortcutOverride whether the
// widget wants the key; accepting it makes the key come back as an ordinary KeyPress, and the
// action is run then.
class GridDeleteFilter : public QObject
{
public:
    GridDeleteFilter(DataGrid *grid, std::function<void()> action)
        : QObject(grid)
        , m_action(std::move(action))
    {
        grid->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Only Control is required, so a combination with a further modifier such as Shift also
        // matches.
        const bool ctrlDelete
            = key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier);
        // Delete without Control goes on to the grid as usual.
        if (!ctrlDelete)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Ours: no application shortcut takes it.
            event->accept();
            return true;
        }
        // The action runs on the key press alone, not on the override before it, so that one press
        // does not delete twice. Returning true keeps the key from the grid's own handling.
        m_action();
        return true;
    }

private:
    std::function<void()> m_action;
};

// Opens a search prompt on the platform's Find key and moves the grid to the next match. It uses
// the same two events as GridDeleteFilter.
class GridFindFilter : public QObject
{
public:
    explicit GridFindFilter(DataGrid *grid)
        : QObject(grid)
        , m_grid(grid)
    {
        grid->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->matches(QKeySequence::Find))
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting claims the key, so that an application shortcut on the same combination
            // does not take it. The prompt waits for the KeyPress that follows.
            event->accept();
            return true;
        }
        bool ok = false;
        const QString text
            = prompts().input(m_grid, QStringLiteral("Rechercher"),
                              QStringLiteral("Texte à rechercher :"), m_last, false, &ok);
        // A cancelled or empty prompt leaves the remembered text as it was. The key is still
        // consumed.
        if (!ok || text.isEmpty())
            return true;
        // Stored before the search, so the text is offered again even when nothing was found.
        // Confirming it again goes on to the next match, because findInGrid starts after the
        // current row.
        m_last = text;
        if (findInGrid(m_grid, text) < 0)
            prompts().information(m_grid,
                                  QStringLiteral("Le texte \"") + text
                                      + QStringLiteral("\" n'a pas été trouvé."));
        return true;
    }

private:
    DataGrid *m_grid;
    QString m_last;
};

} // namespace

// Deletes the current row of a list in a fixed order: usage counts, refusal if there is one,
// question, deletion. The user is thus not asked to confirm something that would then be refused.
void SupprimeAvecControle(QWidget *parent, TdmdDatas *dm, ListeReference liste, DataGrid *)
{
    DataTable *table = tableDeListe(dm, liste);
    if (!table || !table->isOpen() || table->currentRow() < 0)
        return;
    // A row not stored yet: nothing can use it.
    const QString refus = table->state() == DataTable::Insert
        ? QString()
        : RefusSuppression(dm, liste, table->currentKey());
    if (!refus.isEmpty()) {
        prompts().information(parent, refus);
        return;
    }
    if (!prompts().question(parent, QuestionSuppression(liste)))
        return;
    // A row still being inserted has nothing stored to delete, so the insertion is cancelled
    // instead.
    if (table->state() == DataTable::Insert) {
        table->cancel();
        return;
    }
    if (!table->remove())
        prompts().information(
            parent, QStringLiteral("Erreur de la base de données : ") + table->lastError());
}

void installDeveloperKey(QWidget *window, std::function<void()> action)
{
    // The pointer is not kept because the window owns the filter. Each call adds another filter,
    // so call this once per window.
    new DeveloperKeyFilter(window, std::move(action));
}

void installGridDeleteKey(DataGrid *grid, std::function<void()> action)
{
    new GridDeleteFilter(grid, std::move(action));
}

void installGridFind(DataGrid *grid)
{
    new GridFindFilter(grid);
}

int findInGrid(DataGrid *grid, const QString &text)
{
    DataTable *table = grid->table();
    if (!table || text.isEmpty())
        return -1;
    const int count = table->rowCount();
    if (count == 0)
        return -1;
    // The search stays in the column of the current cell. Without a current cell, or when its
    // column is hidden, the first visible column is taken.
    int column = grid->currentIndex().isValid() ? grid->currentIndex().column() : -1;
    if (column < 0 || grid->isColumnHidden(column)) {
        column = 0;
        while (column < table->columnCount() && grid->isColumnHidden(column))
            ++column;
    }
    // A column with its own delegate is searched as that delegate shows it.
    auto *shownBy = qobject_cast<QStyledItemDelegate *>(grid->itemDelegateForColumn(column));
    // Rows are visited from the one after the current row, wrapping round, with the current row
    // last. With 5 rows and current row 3, the order is 4, 0, 1, 2, 3. With no current row (-1) it
    // is 0 to 4.
    const int start = table->currentRow();
    for (int step = 1; step <= count; ++step) {
        const int row = (start + step) % count;
        const QModelIndex index = table->index(row, column);
        // The delegate receives the stored value from EditRole, so a coded column is searched by
        // the names on screen and not by its keys.
        const QString cell = shownBy ? shownBy->displayText(index.data(Qt::EditRole), QLocale())
                                     : index.data(Qt::DisplayRole).toString();
        if (cell.contains(text, Qt::CaseInsensitive)) {
            // The table's current row and the grid's current cell are both moved, so later actions
            // on the table apply to the row that was found.
            table->setCurrentRow(row);
            grid->setCurrentIndex(index);
            return row;
        }
    }
    return -1;
}

void prepareGrid(DataGrid *grid)
{
    grid->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

QPushButton *makeButton(const QString &text, const QString &hint, const QString &name,
                        QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setStatusTip(hint);
    button->setMinimumWidth(90);
    return button;
}

QWidget *makeNavigator(DataTable *table, const QString &name, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *nav = new DataNavigator(box);
    nav->setTable(table);
    layout->addWidget(nav);
    auto *post = new QToolButton(box);
    post->setObjectName(QStringLiteral("navPost"));
    post->setIcon(box->style()->standardIcon(QStyle::SP_DialogApplyButton));
    post->setStatusTip(QStringLiteral("Valide la saisie"));
    post->setFixedSize(28, 24);
    layout->addWidget(post);
    // The box is the context object, so the connection ends when the box is destroyed. The table
    // is captured as a plain pointer and is not owned here.
    QObject::connect(post, &QToolButton::clicked, box, [table] { ValideSaisie(table); });
    auto update = [post, table] { post->setEnabled(table && table->isEditing()); };
    // Enables the button only while the table has an edit to post.
    QObject::connect(table, &DataTable::stateChanged, post, update);
    // Called once by hand, as the signal reports later changes and not the state at creation.
    update();
    return box;
}

void editNewRow(DataGrid *grid, const QString &field)
{
    DataTable *table = grid->table();
    if (!table || table->currentRow() < 0)
        return;
    const int column = table->columnOfField(field);
    // The grid takes the focus even when the field has no column, so the keyboard is on the new
    // row in either case.
    grid->setFocus(Qt::OtherFocusReason);
    if (column < 0)
        return;
    const QModelIndex index = table->index(table->currentRow(), column);
    // The cell is made current and scrolled into view before the editor opens, so that the editor
    // appears at a visible place.
    grid->setCurrentIndex(index);
    grid->scrollTo(index);
    grid->edit(index);
}

// ---- CodedColumnDelegate --------------------------------------------------------

CodedColumnDelegate::CodedColumnDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

QString CodedColumnDelegate::displayText(const QVariant &value, const QLocale &) const
{
    return m_list.nameOf(value);
}

void CodedColumnDelegate::initStyleOption(QStyleOptionViewItem *option,
                                          const QModelIndex &index) const
{
    // The base call fills the option from the model, so the alignment and the text have to be set
    // after it or they would be overwritten.
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    // The model's display text is the stored key; the name replaces it.
    option->text = m_list.nameOf(index.data(Qt::EditRole));
}

QWidget *CodedColumnDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &) const
{
    auto *box = new CodedComboBox(parent);
    box->setList(m_list);
    // This method is const, but the signals emitted below are not, hence the cast.
    auto *self = const_cast<CodedColumnDelegate *>(this);
    // A choice is written at once, without waiting for the focus to leave the cell. The commit
    // must come before the close, because setModelData reads the key from the box.
    connect(box, &CodedComboBox::keyEdited, self, [self, box] {
        emit self->commitData(box);
        emit self->closeEditor(box);
    });
    // The cell's editor is the open list: one click shows the choices.
    QTimer::singleShot(0, box, [box] {
        // The zero delay gives the view time to place and show the editor. A box closed in the
        // meantime opens nothing, and one already destroyed cancels the timer as its context
        // object.
        if (box->isVisible())
            box->showPopup();
    });
    return box;
}

void CodedColumnDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<CodedComboBox *>(editor))
        box->setKey(index.data(Qt::EditRole));
}

void CodedColumnDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                       const QModelIndex &index) const
{
    auto *box = qobject_cast<CodedComboBox *>(editor);
    if (!box)
        return;
    const qint64 before = cleCodee(index.data(Qt::EditRole));
    // Choosing the same entry again writes nothing, so the row is not put into edit for no reason.
    if (box->key() == before)
        return;
    // Keys start at 1, so 0 or less means that no entry is chosen and is stored as null rather
    // than as a number.
    model->setData(index, box->key() > 0 ? QVariant(box->key()) : QVariant(), Qt::EditRole);
}

// ---- MoneyDelegate ---------------------------------------------------------------

QString MoneyDelegate::displayText(const QVariant &value, const QLocale &) const
{
    // A null or empty amount leaves the cell blank, which keeps it distinct from a stored 0.
    if (!value.isValid() || value.isNull() || value.toString().isEmpty())
        return {};
    // The grid hands over the text it would show ("125 000"): read it back.
    if (value.typeId() == QMetaType::QString) {
        // A text that cannot be read as a number is shown unchanged rather than as a false amount.
        bool ok = false;
        const double number = lireNombre(value.toString(), &ok);
        return ok ? formatMonnaie(number) : value.toString();
    }
    return formatMonnaie(value.toDouble());
}

QWidget *MoneyDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                     const QModelIndex &) const
{
    auto *edit = new QLineEdit(parent);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

void MoneyDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return;
    const QVariant v = index.data(Qt::EditRole);
    if (v.isNull()) {
        edit->clear();
        return;
    }
    QString text = formatCourt(v.toDouble());
    // Grouping spaces are taken out so that plain digits are edited: "125 000" becomes "125000".
    text.remove(QLatin1Char(' '));
    edit->setText(text);
}

void MoneyDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                 const QModelIndex &index) const
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        return;
    // The limits of the editor's amount boxes: a refused entry is not
    // written and stays in the cell, marked, until corrected or Escape.
    NumberEdit regle;
    // This NumberEdit is never shown. It only lends its check, so that a cell accepts amounts from
    // 0 to MontantMaximum.
    regle.setFormat(NumberEdit::Currency);
    regle.setRange(0, MontantMaximum);
    const QString refus = regle.checkText(edit->text());
    // The return comes before setData, so the model keeps its former value while the refused text
    // is being corrected.
    if (!refus.isEmpty()) {
        refuseCellEntry(editor, index, edit->text(), refus);
        return;
    }
    bool ok = false;
    // `ok` alone cannot decide, since an empty text also fails to read. The next test separates
    // the two: unreadable text is dropped, while a blank one goes on.
    const double value = lireNombre(edit->text(), &ok);
    // An emptied cell becomes 0.
    if (!ok && !edit->text().trimmed().isEmpty())
        return;
    // An unchanged amount is not written. A null counts as different from every number, so
    // confirming 0 in a blank cell does store 0.
    const QVariant before = index.data(Qt::EditRole);
    if (!before.isNull() && before.toDouble() == value)
        return;
    model->setData(index, value, Qt::EditRole);
}

} // namespace olmu
