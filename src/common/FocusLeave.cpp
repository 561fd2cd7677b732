#include "common/FocusLeave.h"

#include <QApplication>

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
    return widget && area && (widget == area || area->isAncestorOf(widget));
}

void onFocusLeaving(QWidget *area, std::function<void()> action)
{
    new FocusLeaveWatcher(area, std::move(action));
}

} // namespace olmu
