#include "common/Accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace olmu {

namespace {

// A widget that takes entries or the focus: what a name is given to.
bool isControl(const QWidget *w)
{
    if (!w || qobject_cast<const QLabel *>(w))
        return false;
    return (w->focusPolicy() & Qt::TabFocus) || qobject_cast<const QLineEdit *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w);
}

QWidget *firstControl(QLayoutItem *item);

QWidget *firstControlIn(QWidget *w)
{
    if (!w || w->isWindow())
        return nullptr;
    if (w->focusProxy())
        w = w->focusProxy();
    if (isControl(w))
        return w;
    if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w))
        return nullptr;
    if (w->layout())
        return firstControl(w->layout());
    return nullptr;
}

QWidget *firstControl(QLayoutItem *item)
{
    if (!item)
        return nullptr;
    if (QWidget *w = item->widget())
        return firstControlIn(w);
    if (QLayout *l = item->layout()) {
        for (int i = 0; i < l->count(); ++i)
            if (QWidget *w = firstControl(l->itemAt(i)))
                return w;
    }
    return nullptr;
}

// The layout holding `item` (a widget or a layout, searched from `layout`
// down) and the item's index there.
QLayout *layoutHolding(QLayout *layout, const QObject *item, int *index)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *child = layout->itemAt(i);
        if (child->widget() == item || child->layout() == item) {
            *index = i;
            return layout;
        }
        if (QLayout *found = layoutHolding(child->layout(), item, index))
            return found;
    }
    return nullptr;
}

// The control that a caption stands for: right of it in a grid, its field
// in a form, the next item in a row, a column or a tool bar. A caption
// heading a column of its own (a caption and its note) stands for what
// follows that column.
QWidget *fieldAfter(const QLabel *label)
{
    QWidget *parent = label->parentWidget();
    if (!parent)
        return nullptr;
    const QObject *item = label;
    for (int depth = 0; depth < 3; ++depth) {
        int index = -1;
        QLayout *layout = layoutHolding(parent->layout(), item, &index);
        if (!layout)
            return nullptr;
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            int row, column, rowSpan, columnSpan;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            if (QLayoutItem *next = grid->itemAtPosition(row, column + columnSpan))
                return firstControl(next);
            return nullptr;
        }
        if (auto *form = qobject_cast<QFormLayout *>(layout)) {
            int row;
            QFormLayout::ItemRole role;
            form->getItemPosition(index, &row, &role);
            return role == QFormLayout::LabelRole
                ? firstControl(form->itemAt(row, QFormLayout::FieldRole))
                : nullptr;
        }
        for (int i = index + 1; i < layout->count(); ++i) {
            QLayoutItem *next = layout->itemAt(i);
            if (next->spacerItem())
                continue;
            if (QWidget *control = firstControl(next))
                return control;
            if (!next->widget() || !qobject_cast<QLabel *>(next->widget()))
                return nullptr;
        }
        // Only a caption (and notes) in a column: its place in the layout above.
        auto *column = qobject_cast<QBoxLayout *>(layout);
        if (!column || column->direction() != QBoxLayout::TopToBottom || index != 0)
            return nullptr;
        item = layout;
    }
    return nullptr;
}

QString plainHint(const QString &hint)
{
    QString text = hint;
    if (Qt::mightBeRichText(text))
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    // "short|long" hints: the short part.
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    if (bar > 0)
        text = text.left(bar);
    return text.simplified();
}

QString groupTitle(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (const auto *group = qobject_cast<const QGroupBox *>(p))
            return accessibleLabelText(group->title());
    return {};
}

// A grid's name: its group's title, or its column titles.
QString viewName(const QAbstractItemView *view)
{
    QString name = groupTitle(view);
    if (!name.isEmpty())
        return name;
    const auto *table = qobject_cast<const QTableView *>(view);
    if (!table || !table->model())
        return {};
    QStringList titles;
    const QHeaderView *header = table->horizontalHeader();
    for (int v = 0; v < header->count() && titles.size() < 3; ++v) {
        const int c = header->logicalIndex(v);
        if (header->isSectionHidden(c))
            continue;
        const QString title
            = table->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().simplified();
        if (!title.isEmpty())
            titles << title;
    }
    return titles.isEmpty() ? QString() : QStringLiteral("Tableau ") + titles.join(QStringLiteral(", "));
}

// A name for a control that no label stands for.
QString fallbackName(QWidget *w)
{
    if (auto *tabs = qobject_cast<QTabBar *>(w)) {
        auto *owner = qobject_cast<QTabWidget *>(tabs->parentWidget());
        const QString name = owner ? owner->accessibleName() : QString();
        return name.isEmpty() ? QStringLiteral("Onglets") : name;
    }
    if (auto *chart = qobject_cast<QChartView *>(w)) {
        const QString title = chart->chart() ? chart->chart()->title().simplified() : QString();
        return title.isEmpty() ? QStringLiteral("Graphique") : QStringLiteral("Graphique ") + title;
    }
    if (QWidget *port = w->parentWidget()) {
        // A control in a grid's cell: the column's title.
        auto *view = qobject_cast<QTableView *>(port->parentWidget());
        if (view && view->viewport() == port && view->model()) {
            const QModelIndex cell = view->indexAt(w->geometry().center());
            const QString title
                = view->model()->headerData(cell.column(), Qt::Horizontal).toString().simplified();
            const QString first = view->model()->index(cell.row(), 0).data().toString().simplified();
            if (cell.isValid() && !title.isEmpty())
                return first.isEmpty() || cell.column() == 0 ? title
                                                              : title + QStringLiteral(" ") + first;
        }
    }
    if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
        const QString name = viewName(view);
        if (!name.isEmpty())
            return name;
    }
    for (const QString &hint : {w->toolTip(), w->statusTip(), w->whatsThis()}) {
        const QString text = plainHint(hint);
        if (!text.isEmpty())
            return text;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(w); edit && !edit->placeholderText().isEmpty())
        return edit->placeholderText();
    if (auto *edit = qobject_cast<QPlainTextEdit *>(w); edit && !edit->placeholderText().isEmpty())
        return edit->placeholderText();
    if (auto *combo = qobject_cast<QComboBox *>(w); combo && !combo->placeholderText().isEmpty())
        return combo->placeholderText();
    // A check box or a field inside a titled group.
    return groupTitle(w);
}

// --- Mnemonics -------------------------------------------------------------

// The text shown by a caption or a button that can carry a mnemonic, or a
// null string.
QString mnemonicText(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (const auto *group = qobject_cast<const QGroupBox *>(w))
        return group->isCheckable() ? group->title() : QString();
    return {};
}

void setMnemonicText(QWidget *w, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setText(text);
}

// A label of a data grid's cell, of a drop-down's list or a tab strip is no
// caption of the window.
bool insideCompositeControl(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QComboBox *>(p)
            || qobject_cast<const QTabBar *>(p))
            return true;
    return false;
}

// A field that Alt + its caption's letter can take the focus to.
bool takesFocus(const QWidget *w)
{
    while (w->focusProxy())
        w = w->focusProxy();
    return w->focusPolicy() != Qt::NoFocus;
}

// The property holding the text given by `giveMnemonics`: while the text is
// still that one, its letter may be moved to settle a clash.
constexpr char AutoMnemonic[] = "olmuMnemoniqueAuto";

// Top to bottom, then left to right, in `window`'s coordinates.
void sortInReadingOrder(QList<QWidget *> &widgets, QWidget *window)
{
    std::stable_sort(widgets.begin(), widgets.end(), [window](QWidget *a, QWidget *b) {
        const QPoint pa = a->mapTo(window, QPoint(0, 0));
        const QPoint pb = b->mapTo(window, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
}

// Letters and digits a user types with Alt on any keyboard.
bool mnemonicLetter(QChar c)
{
    const QChar l = c.toLower();
    return (l >= QLatin1Char('a') && l <= QLatin1Char('z'))
        || (l >= QLatin1Char('0') && l <= QLatin1Char('9'));
}

// `text` (without a mnemonic) with one on a letter not in `used`: the first
// free letter starting a word, else any free letter. Null when none is free.
QString withFreeMnemonic(const QString &text, QSet<QChar> &used)
{
    // Positions in `text` of the shown characters ("&&" shows one "&").
    QList<int> shown;
    for (int i = 0; i < text.size(); ++i) {
        shown << i;
        if (text.at(i) == QLatin1Char('&'))
            ++i;
    }
    int chosen = -1;
    for (const bool wordStart : {true, false}) {
        for (int k = 0; k < shown.size() && chosen < 0; ++k) {
            const QChar c = text.at(shown.at(k));
            if (!mnemonicLetter(c) || used.contains(c.toLower()))
                continue;
            if (wordStart && k > 0 && text.at(shown.at(k - 1)).isLetterOrNumber())
                continue;
            chosen = shown.at(k);
        }
    }
    if (chosen < 0)
        return {};
    used.insert(text.at(chosen).toLower());
    return text.left(chosen) + QLatin1Char('&') + text.mid(chosen);
}

// Gives every shown caption of a field and every shown button with a text a
// mnemonic of its own: the ones written in the program stay, the others get
// the first free letter in reading order. A letter given earlier moves when
// what shows now takes it.
void giveMnemonics(QWidget *window)
{
    QList<QWidget *> candidates;
    QSet<QChar> used;
    QList<QWidget *> given;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->window() != window || !w->isVisible() || insideCompositeControl(w, window))
            continue;
        if (auto *tabs = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (const QChar c = mnemonicOf(tabs->tabText(i)); !c.isNull())
                    used.insert(c);
            continue;
        }
        const QString text = mnemonicText(w);
        if (text.isEmpty())
            continue;
        auto *label = qobject_cast<QLabel *>(w);
        if (label && !label->buddy())
            continue;
        if (w->property(AutoMnemonic).toString() == text) {
            given << w;
            continue;
        }
        if (const QChar c = mnemonicOf(text); !c.isNull()) {
            used.insert(c);
            continue;
        }
        if (label
            && (!label->buddy()->isVisible() || !takesFocus(label->buddy())
                || label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))))
            continue;
        if (qobject_cast<QToolButton *>(w) || (!label && !qobject_cast<QAbstractButton *>(w)))
            continue;
        if (accessibleLabelText(text).isEmpty())
            continue;
        candidates << w;
    }
    sortInReadingOrder(given, window);
    for (QWidget *w : std::as_const(given)) {
        const QString text = mnemonicText(w);
        const QChar c = mnemonicOf(text);
        if (!used.contains(c)) {
            used.insert(c);
            continue;
        }
        const QString plain = withoutMnemonic(text);
        setMnemonicText(w, plain);
        w->setProperty(AutoMnemonic, QVariant());
        candidates << w;
    }
    sortInReadingOrder(candidates, window);
    for (QWidget *w : std::as_const(candidates)) {
        const QString text = withFreeMnemonic(mnemonicText(w), used);
        if (text.isNull())
            continue;
        setMnemonicText(w, text);
        w->setProperty(AutoMnemonic, text);
    }
}

// Names its controls, gives them mnemonics, and lets Tab leave every list
// and grid (arrows move inside them).
void prepareWindow(QWidget *window)
{
    nameControls(window);
    giveMnemonics(window);
    const QList<QAbstractItemView *> views = window->findChildren<QAbstractItemView *>();
    for (QAbstractItemView *view : views)
        view->setTabKeyNavigation(false);
}

// Key presses and the showing of windows, for the whole application.
class AccessibilityAids : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            if (watched->isWidgetType())
                windowShown(static_cast<QWidget *>(watched));
            break;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            if (watched->isWidgetType()
                && tabKey(static_cast<QWidget *>(watched), static_cast<QKeyEvent *>(event),
                          event->type() == QEvent::KeyPress))
                return true;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void windowShown(QWidget *w)
    {
        if (w->isWindow()) {
            prepareWindow(w);
            return;
        }
        // A page shown later (a tab, a page built on demand): its window
        // is named again once the events of the moment are through.
        QWidget *window = w->window();
        if (m_pending.contains(window))
            return;
        m_pending.insert(window);
        QTimer::singleShot(0, this, [this, guard = QPointer<QWidget>(window), window] {
            m_pending.remove(window);
            if (guard)
                prepareWindow(guard);
        });
    }

    // Ctrl+PgDn, Ctrl+PgUp, Ctrl+1…9 (Ctrl+Shift: on the main tabs).
    static bool tabKey(QWidget *receiver, QKeyEvent *key, bool act)
    {
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool shift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
        if (mods != Qt::ControlModifier && !shift)
            return false;
        int step = 0;
        int index = -1;
        if (key->key() == Qt::Key_PageDown)
            step = 1;
        else if (key->key() == Qt::Key_PageUp)
            step = -1;
        else if (!shift && key->key() >= Qt::Key_1 && key->key() <= Qt::Key_9)
            index = key->key() - Qt::Key_1;
#ifdef Q_OS_WIN
        // Keyboards whose digits need Shift (AZERTY): the key's own code.
        else if (!shift && key->nativeVirtualKey() >= 0x31 && key->nativeVirtualKey() <= 0x39)
            index = int(key->nativeVirtualKey()) - 0x31;
#endif
        else
            return false;
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            focus = receiver;
        // Only once, where the key arrives first.
        if (receiver != focus && !receiver->isWindow())
            return false;
        QTabWidget *tabs = targetTabs(focus, shift);
        if (!tabs)
            return false;
        if (!act) {
            key->accept(); // no shortcut takes these keys from the tabs
            return true;
        }
        const int count = tabs->count();
        int target = -1;
        if (step != 0) {
            for (int i = 1; i <= count && target < 0; ++i) {
                const int candidate = ((tabs->currentIndex() + step * i) % count + count) % count;
                if (tabs->isTabEnabled(candidate) && tabs->isTabVisible(candidate))
                    target = candidate;
            }
        } else if (index < count && tabs->isTabEnabled(index) && tabs->isTabVisible(index)) {
            target = index;
        }
        if (target < 0)
            return true;
        // The focus goes to the tab strip first: leaving the page posts
        // what it holds, as a click on the tab would.
        tabs->tabBar()->setFocus(Qt::TabFocusReason);
        tabs->setCurrentIndex(target);
        return true;
    }

    // The innermost tab control holding `focus`, or the window's main one.
    static QTabWidget *targetTabs(QWidget *focus, bool main)
    {
        QWidget *window = focus->window();
        if (!main) {
            for (QWidget *p = focus; p; p = p->isWindow() ? nullptr : p->parentWidget())
                if (auto *tabs = qobject_cast<QTabWidget *>(p); tabs && tabs->isVisible())
                    return tabs;
        }
        const QList<QTabWidget *> all = window->findChildren<QTabWidget *>();
        for (QTabWidget *tabs : all) {
            if (!tabs->isVisible() || tabs->window() != window)
                continue;
            bool outer = true;
            for (QWidget *p = tabs->parentWidget(); p && p != window; p = p->parentWidget())
                if (qobject_cast<QTabWidget *>(p))
                    outer = false;
            if (outer)
                return tabs;
        }
        return nullptr;
    }

    QSet<QWidget *> m_pending;
};

} // namespace

QString accessibleLabelText(const QString &labelText)
{
    QString text = labelText;
    if (Qt::mightBeRichText(text))
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    QString plain;
    plain.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
                plain += QLatin1Char('&');
            else
                continue;
            ++i;
            continue;
        }
        plain += text.at(i);
    }
    plain = plain.simplified();
    while (plain.endsWith(QLatin1Char(':')))
        plain = plain.chopped(1).trimmed();
    return plain;
}

QChar mnemonicOf(const QString &text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) != QLatin1Char('&'))
            return text.at(i + 1).toLower();
        ++i;
    }
    return {};
}

QString withoutMnemonic(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
            if (text.at(i + 1) != QLatin1Char('&'))
                continue; // the mark
            plain += QLatin1Char('&'); // "&&" stays: one "&" shown
            ++i;
        }
        plain += text.at(i);
    }
    return plain;
}

void nameControls(QWidget *root)
{
    if (!root)
        return;
    const QList<QLabel *> labels = root->findChildren<QLabel *>();
    QSet<const QWidget *> labelled;
    for (const QLabel *label : labels)
        if (label->buddy())
            labelled.insert(label->buddy());
    // A caption ("Date :") becomes the buddy label of the control after it.
    for (QLabel *label : labels) {
        if (label->buddy() || !label->text().trimmed().endsWith(QLatin1Char(':')))
            continue;
        QWidget *field = fieldAfter(label);
        if (field && !labelled.contains(field) && !accessibleLabelText(label->text()).isEmpty()) {
            label->setBuddy(field);
            labelled.insert(field);
        }
    }
    for (const QLabel *label : labels) {
        QWidget *buddy = label->buddy();
        if (buddy && buddy->accessibleName().isEmpty()) {
            const QString name = accessibleLabelText(label->text());
            if (!name.isEmpty())
                buddy->setAccessibleName(name);
        }
    }
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // Two groups may hold fields of the same caption: the group's title
        // tells them apart.
        if (isControl(w) && w->accessibleDescription().isEmpty()) {
            const QString group = groupTitle(w);
            if (!group.isEmpty() && group != w->accessibleName())
                w->setAccessibleDescription(group);
        }
        if (!w->accessibleName().isEmpty() || !isControl(w) || w->focusProxy())
            continue;
        // Buttons and check boxes with a text are named by it.
        if (auto *button = qobject_cast<QAbstractButton *>(w);
            button && !accessibleLabelText(button->text()).isEmpty())
            continue;
        // A drop-down's inner line or list is named with the drop-down.
        if (qobject_cast<QComboBox *>(w->parentWidget()))
            continue;
        const QString name = fallbackName(w);
        if (!name.isEmpty())
            w->setAccessibleName(name);
    }
}

void installAccessibilityAids()
{
    static QPointer<AccessibilityAids> aids;
    if (aids || !qApp)
        return;
    aids = new AccessibilityAids(qApp);
    qApp->installEventFilter(aids);
}

} // namespace olmu
