#include "common/HostTab.h"

#include <QBoxLayout>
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

} // namespace olmu
