#include "common/HostTab.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>
#include <QWindow>

namespace olmu {

void embedInHost(QWidget *window, QWidget *host)
{
    if (!host)
        return;
    auto *layout = qobject_cast<QBoxLayout *>(host->layout());
    if (!layout) {
        layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    if (window->parentWidget() != host)
        window->setParent(host);
    layout->addWidget(window);
}

QWidget *makeHostPage(const char *objectName, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QString::fromLatin1(objectName));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return page;
}

QMargins windowFrame(const QWidget *window)
{
    // Known once the window exists on the screen; before, a title bar and
    // borders as the usual window managers draw them.
    const QWindow *handle = window->windowHandle();
    const QMargins known = handle ? handle->frameMargins() : QMargins();
    return known.isNull() ? QMargins(8, 32, 8, 8) : known;
}

void resizeWithinScreen(QWidget *window, const QSize &wanted)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    QSize size = wanted;
    if (screen) {
        const QMargins frame = windowFrame(window);
        const QRect area = screen->availableGeometry().marginsRemoved(frame);
        size = size.boundedTo(area.size()).expandedTo(window->minimumSize());
        window->resize(size);
        // Placed whole within the area, frame included: centred when
        // there is room to spare.
        if (!window->isVisible())
            window->move(area.left() - frame.left() + qMax(0, (area.width() - size.width()) / 2),
                         area.top() - frame.top() + qMax(0, (area.height() - size.height()) / 2));
        return;
    }
    window->resize(size.expandedTo(window->minimumSize()));
}

QScrollArea *inScrollArea(QWidget *page)
{
    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("scr") + page->objectName());
    area->setFrameShape(QFrame::NoFrame);
    // Not a stop of its own for Tab: the page's fields are, and the area
    // scrolls to the one that gets the focus.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    area->setWidget(page);
    return area;
}

} // namespace olmu
