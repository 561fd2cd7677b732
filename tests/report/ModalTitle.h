// Opening a modal window from a test: the window is closed as soon as it
// shows, and its title tells what opened.
#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace olmu::test {

// Runs `open` and gives the title of the modal window it showed (closed at
// once), or "(rien)" when none showed.
inline QString titleOfModal(const std::function<void()> &open)
{
    QString title = QStringLiteral("(rien)");
    QTimer::singleShot(300, [&title] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            title = w->windowTitle();
            w->close();
        }
    });
    open();
    return title;
}

} // namespace olmu::test
