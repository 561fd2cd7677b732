#include "common/EntryCheck.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QStatusTipEvent>
#include <QTimer>

namespace olmu {

EntryCheck::EntryCheck(QLineEdit *edit, std::function<void()> restore)
    : QObject(edit)
    , m_edit(edit)
    , m_restore(std::move(restore))
{ }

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
}

void EntryCheck::clear()
{
    if (!m_edit || m_reason.isEmpty())
        return;
    m_reason.clear();
    m_edit->setStyleSheet(m_savedStyleSheet);
    m_edit->setToolTip(m_savedToolTip);
    m_edit->setProperty("olmuRefus", QVariant());
    showOnStatusBar(m_edit, QString());
}

void EntryCheck::restore()
{
    clear();
    if (m_restore)
        m_restore();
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
    QTimer::singleShot(0, m_edit, [this] {
        if (!m_edit || !refused())
            return;
        if (!m_edit->isVisible() || !m_edit->isEnabled()) {
            restore(); // the box went away with its page: keep the stored value
            return;
        }
        if (!m_edit->hasFocus()) {
            m_edit->setFocus(Qt::OtherFocusReason);
            m_edit->selectAll();
            showOnStatusBar(m_edit, m_reason);
        }
    });
}

} // namespace olmu
