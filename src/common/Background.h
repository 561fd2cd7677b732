// Runs a piece of work on a thread of its own and hands its result back to
// the interface thread. Used by the windows for network transfers, so that
// they stay painted and keep their progress moving.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>
#include <memory>

namespace olmu {

// Starts `work` on a new thread; when it ends, `done` runs on the thread of
// `context` with its result (not at all if `context` is gone by then). The
// returned thread deletes itself when finished.
template<typename Result>
QThread *runInBackground(QObject *context, std::function<Result()> work,
                         std::function<void(Result)> done)
{
    auto result = std::make_shared<Result>();
    QThread *thread = QThread::create([work = std::move(work), result] { *result = work(); });
    QPointer<QObject> guard(context);
    QObject::connect(thread, &QThread::finished, context,
                     [guard, result, done = std::move(done)] {
                         if (guard)
                             done(std::move(*result));
                     });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return thread;
}

// Calls `f` on the thread of `context` (from any thread), unless `context`
// is gone.
template<typename F>
void postToObject(QObject *context, F f)
{
    QMetaObject::invokeMethod(context, std::move(f), Qt::QueuedConnection);
}

} // namespace olmu
