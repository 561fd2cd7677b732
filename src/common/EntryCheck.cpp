/*
 * Joins one check per box, which holds the reason and the looks saved before the mark, with a
 * single event filter on the application. The filter finds the check through the focus widget and
 * calls allowsLeaving(), which judges the present text through the box's own callback; a filter
 * result of true stops the event. When the focus has left all the same, keepFocus() brings it back
 * from a zero timer, and g_justLeft lets the filter recognise the click that took it.
 */
#include "common/EntryCheck.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

namespace olmu {

namespace {

// Holds back, for the whole program, what would take the user away from a
// box whose entry is refused.
class EntryGuard : public QObject
{
public:
    static void install()
    {
        // Every check calls this, but one guard serves them all. The application owns it, and the
        // QPointer turns null when it is destroyed.
        static QPointer<EntryGuard> guard;
        if (!guard && qApp) {
            guard = new EntryGuard(qApp);
            qApp->installEventFilter(guard);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Caught at the window, before the widget clicked takes the
            // focus; or at the widget when the event went there directly.
            if (auto *window = qobject_cast<QWindow *>(watched)) {
                QWidget *top = widgetOf(window);
                if (!top)
                    return false;
                const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
                // The position is relative to the window; a click on bare background finds no
                // child and counts for the window itself.
                QWidget *target = top->childAt(at);
                return holdClick(target ? target : top);
            }
            return holdClick(watched);
        case QEvent::MouseButtonRelease:
            // The release of a click held back goes nowhere either.
            if (m_heldClick) {
                // A held double click gives press, release, double click, release: each held press
                // sets the flag again, and the release after it is swallowed.
                m_heldClick = false;
                return true;
            }
            return false;
        case QEvent::KeyPress:
            return holdKey(watched, static_cast<QKeyEvent *>(event));
        case QEvent::Shortcut:
            return holdShortcut();
        case QEvent::Close:
            if (auto *window = qobject_cast<QWindow *>(watched))
                watched = widgetOf(window);
            if (holdClose(watched)) {
                // A close event starts out accepted, so stopping it is not enough: it must be
                // ignored for the window to stay open.
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    using QObject::QObject;

    static QWidget *boxOf(EntryCheck *check)
    {
        return check ? qobject_cast<QWidget *>(check->parent()) : nullptr;
    }

    static QWidget *widgetOf(QWindow *window)
    {
        // A window that belongs to no widget gives null, and its clicks then pass.
        const QWidgetList tops = QApplication::topLevelWidgets();
        for (QWidget *top : tops) {
            if (top->windowHandle() == window)
                return top;
        }
        return nullptr;
    }

    bool holdClick(QObject *watched)
    {
        auto *target = qobject_cast<QWidget *>(watched);
        // A click delivered straight to a widget has given it the focus
        // already: the box it came from is the one to keep.
        EntryCheck *check = EntryCheck::justLeft();
        if (!check)
            check = EntryCheck::ofFocusWidget();
        QWidget *box = boxOf(check);
        // Clicks in the box or on its children, such as the calendar button of a date box, pass
        // without a check.
        if (!target || !box || target == box || box->isAncestorOf(target))
            return false;
        // A popup (the calendar of a date box) or another window is not
        // the box's window.
        if (target->window() != box->window() || check->allowsLeaving())
            return false;
        m_heldClick = true;
        if (!box->hasFocus())
            box->setFocus(Qt::OtherFocusReason);
        return true;
    }

    static bool holdKey(QObject *watched, QKeyEvent *key)
    {
        EntryCheck *check = EntryCheck::ofFocusWidget();
        // The same key press may pass through the filter for the window first; only its delivery
        // to the box counts.
        if (!check || watched != boxOf(check))
            return false;
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        // Tab counts with whatever modifiers, so Ctrl+Tab is held too, while Page Up and Page Down
        // are held only with Ctrl.
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        const bool pages = (mods & Qt::ControlModifier)
            && (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown);
        if (!tab && !pages)
            return false;
        return !check->allowsLeaving();
    }

    static bool holdShortcut()
    {
        EntryCheck *check = EntryCheck::ofFocusWidget();
        return check && !check->allowsLeaving();
    }

    static bool holdClose(QObject *watched)
    {
        auto *window = qobject_cast<QWidget *>(watched);
        EntryCheck *check = EntryCheck::ofFocusWidget();
        QWidget *box = boxOf(check);
        // Only the window that holds the box is kept open; others close freely.
        if (!window || !window->isWindow() || !box || box->window() != window)
            return false;
        return !check->allowsLeaving();
    }

    // True from a held press until the next release.
    bool m_heldClick = false;
};

} // namespace

EntryCheck::EntryCheck(QLineEdit *edit, std::function<void()> restore,
                       std::function<QString()> reasonNow)
    : QObject(edit)
    , m_edit(edit)
    , m_restore(std::move(restore))
    , m_reasonNow(std::move(reasonNow))
{
    EntryGuard::install();
}

EntryCheck::~EntryCheck() = default;

Bulle::~Bulle()
{
    // The label belongs to the window, which may have deleted it already; the QPointer is then
    // null and this does nothing.
    delete m_label;
}

void Bulle::montre(QWidget *box, const QString &text, const QString &name, const QString &colour)
{
    if (!box || !box->isVisible())
        return;
    QWidget *window = box->window();
    if (!m_label) {
        m_label = new QLabel(window);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    } else if (m_label->parentWidget() != window) {
        // setParent() hides the label; the show() at the end brings it back.
        m_label->setParent(window);
    }
    m_label->setObjectName(name);
    m_label->setStyleSheet(QStringLiteral("QLabel { background: #fffdf3; color: %1; "
                                          "border: 1px solid %1; padding: 2px 6px; }")
                               .arg(colour));
    m_label->setText(text);
    m_label->adjustSize();
    QPoint pos = box->mapTo(window, QPoint(0, box->height() + 1));
    // In a window 400 high, a box at 380 of height 20 and a note 22 high give 401 + 22, past the
    // bottom, so the note goes to 380 - 22 - 1 = 357.
    if (pos.y() + m_label->height() > window->height())
        pos.setY(box->mapTo(window, QPoint(0, 0)).y() - m_label->height() - 1);
    // The inner qMax keeps the upper bound from going below 0: a note 300 wide in a window 200
    // wide starts at 0.
    pos.setX(qBound(0, pos.x(), qMax(0, window->width() - m_label->width())));
    m_label->move(pos);
    m_label->raise();
    m_label->show();
}

void Bulle::cache()
{
    if (m_label)
        m_label->hide();
}

namespace {
// Set by keepFocus() for a click and cleared by a zero timer; it turns null if the check is
// destroyed meanwhile.
QPointer<EntryCheck> g_justLeft;
}

EntryCheck *EntryCheck::justLeft()
{
    return g_justLeft && g_justLeft->refused() ? g_justLeft.data() : nullptr;
}

EntryCheck *EntryCheck::ofFocusWidget()
{
    QWidget *focus = QApplication::focusWidget();
    // Direct children only, so that a container with the focus is not taken for a box inside it.
    return focus ? focus->findChild<EntryCheck *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void EntryCheck::showOnStatusBar(QWidget *widget, const QString &text)
{
    if (!widget)
        return;
    QStatusTipEvent tip(text);
    QCoreApplication::sendEvent(widget, &tip);
}

void EntryCheck::refuse(const QString &reason)
{
    if (!m_edit)
        return;
    // Saved on the first refusal only: a second one would save the red frame as the box's own
    // style. The reason must not be empty, since an empty one means unmarked.
    if (m_reason.isEmpty()) {
        m_savedToolTip = m_edit->toolTip();
        m_savedStyleSheet = m_edit->styleSheet();
    }
    m_reason = reason;
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid #d01010; "
                                         "border-radius: 2px; padding: 0px 2px; }"));
    m_edit->setToolTip(reason);
    m_edit->setProperty("olmuRefus", reason);
    showOnStatusBar(m_edit, reason);
    showBubble();
}

void EntryCheck::clear()
{
    m_bubble.cache();
    if (!m_edit || m_reason.isEmpty())
        return;
    m_reason.clear();
    m_edit->setStyleSheet(m_savedStyleSheet);
    m_edit->setToolTip(m_savedToolTip);
    // An invalid QVariant removes the dynamic property.
    m_edit->setProperty("olmuRefus", QVariant());
    showOnStatusBar(m_edit, QString());
}

void EntryCheck::restore()
{
    clear();
    if (m_restore)
        m_restore();
}

bool EntryCheck::allowsLeaving()
{
    if (!m_edit || !m_reasonNow || m_edit->isReadOnly() || !m_edit->isEnabled())
        return true;
    // Judges the text as it is now, not the earlier refusal, so a corrected entry may be left even
    // while its mark still shows.
    const QString reason = m_reasonNow();
    if (reason.isEmpty())
        return true;
    refuse(reason);
    m_edit->selectAll();
    return false;
}

void EntryCheck::showBubble()
{
    // The reason is shown where the eyes are.
    m_bubble.montre(m_edit, m_reason, QStringLiteral("bulleRefus"), QStringLiteral("#b00000"));
}

void EntryCheck::bringBack()
{
    // The pages that hold the box come to the front again.
    for (QWidget *w = m_edit; w && !w->isWindow(); w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (!stack || stack->currentWidget() == w)
            continue;
        // QTabWidget keeps its pages in an inner stack; going through the tab widget keeps its tab
        // bar in step with the page.
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
}

void EntryCheck::keepFocus(QFocusEvent *event)
{
    if (!refused() || !m_edit)
        return;
    switch (event->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        return; // the window lost the focus, not the box
    default:
        break;
    }
    if (event->reason() == Qt::MouseFocusReason) {
        // The click that took the focus away comes next: it is held back.
        g_justLeft = this;
        // Lasts just long enough for the click in progress to be delivered.
        QTimer::singleShot(0, this, [] { g_justLeft = nullptr; });
    }
    // Taking the focus back inside the focus-out event would interfere with the change under way.
    // The state is tested again because the entry may have been settled in between.
    QTimer::singleShot(0, m_edit, [this] {
        if (!m_edit || !refused())
            return;
        // Hidden in a window still visible means that its page was switched.
        if (!m_edit->isVisible() && m_edit->window()->isVisible())
            bringBack();
        if (!m_edit->isVisible() || !m_edit->isEnabled()) {
            restore(); // the box went away with its window: keep the stored value
            return;
        }
        // holdClick() may have given the focus back already.
        if (!m_edit->hasFocus()) {
            m_edit->setFocus(Qt::OtherFocusReason);
            m_edit->selectAll();
            showOnStatusBar(m_edit, m_reason);
        }
        showBubble();
    });
}

} // namespace olmu
