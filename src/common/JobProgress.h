// A long job (an export, a report's layout, the analysis of a large
// register) run on a worker thread behind a progress window: the window
// shows what the job reports (rows written, phase such as "Compression…")
// and "Annuler"; the interface thread keeps processing events, so every
// window stays painted. "Annuler" (or closing the window, or Escape) asks
// the job to stop; the call returns once the job has ended.
#pragma once

#include <QString>
#include <atomic>
#include <functional>

class QWidget;

namespace olmu {

class JobProgressWindow;

// What the job sees: its reports and whether it was asked to stop (both
// from the worker thread).
class JobProgress
{
public:
    explicit JobProgress(JobProgressWindow *window) : m_window(window) { }
    // Shows `text` in the window (thread-safe; the latest wins).
    void report(const QString &text);
    bool cancelled() const { return m_cancelled.load(); }
    void cancel() { m_cancelled.store(true); }

private:
    JobProgressWindow *m_window;
    std::atomic<bool> m_cancelled {false};
};

// Runs `job` on a worker thread, the window (object name `name`, modal to
// `parent`'s window, shown when the job lasts more than a moment) open
// meanwhile. The job must not touch widgets nor the interface thread's
// database connections. True unless "Annuler" was pressed.
bool runWithProgress(QWidget *parent, const QString &title, const QString &text,
                     const std::function<void(JobProgress &)> &job,
                     const QString &name = QStringLiteral("dlgProgression"));

} // namespace olmu
