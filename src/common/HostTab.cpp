#include "common/HostTab.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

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

void resizeWithinScreen(QWidget *window, const QSize &wanted)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    QSize size = wanted;
    if (screen)
        size = size.boundedTo(screen->availableGeometry().size());
    window->resize(size.expandedTo(window->minimumSize()));
}

QScrollArea *inScrollArea(QWidget *page)
{
    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("scr") + page->objectName());
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(page);
    return area;
}

} // namespace olmu
