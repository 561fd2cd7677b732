// Answers a modal window from a test: `f` runs on the modal window once it
// is open (the caller then opens it, and `f` closes it).
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace olmu::test {

inline void whenModal(std::function<void(QWidget *)> f)
{
    QTimer::singleShot(0, [f] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w) {
            qWarning("no modal window");
            return;
        }
        f(w);
    });
}

} // namespace olmu::test
