#include "common/FocusLeave.h"

#include <QApplication>
#include <QWidget>

namespace olmu {

namespace {

class FocusLeaveWatcher : public QObject
{
public:
    FocusLeaveWatcher(QWidget *area, std::function<void()> action)
        : QObject(area)
        , m_area(area)
        , m_action(std::move(action))
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            if (isInsideArea(m_area, old) && !isInsideArea(m_area, now))
                m_action();
        });
    }

private:
    QWidget *m_area;
    std::function<void()> m_action;
};

} // namespace

bool isInsideArea(const QWidget *area, const QWidget *widget)
{
    if (!area)
        return false;
    // The open list of a drop-down or a calendar is a popup window of its
    // own, but it belongs to the box that opened it: going there is not
    // leaving the area. Any other window (a dialog) is outside.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == area)
            return true;
        if (w->isWindow() && w->windowType() != Qt::Popup)
            return false;
    }
    return false;
}

void onFocusLeaving(QWidget *area, std::function<void()> action)
{
    new FocusLeaveWatcher(area, std::move(action));
}

} // namespace olmu
