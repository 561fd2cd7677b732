#include "common/SelectingLineEdit.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace olmu {

void SelectingLineEdit::selectOnFocus(const QFocusEvent *event)
{
    selectAll();
    // The focus comes with a click: the click must not undo the selection.
    m_selectOnRelease = event->reason() == Qt::MouseFocusReason;
}

void SelectingLineEdit::focusOutEvent(QFocusEvent *event)
{
    m_selectOnRelease = false;
    QLineEdit::focusOutEvent(event);
}

void SelectingLineEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (m_selectOnRelease)
        selectAll();
}

void SelectingLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (m_selectOnRelease) {
        m_selectOnRelease = false;
        selectAll();
    }
}

} // namespace olmu
