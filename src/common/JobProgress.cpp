/*
 * The caller waits in a nested event loop while the job runs elsewhere, so a long job reads like a
 * plain call. Texts travel from the job to the window by being posted to it; the wish to stop
 * travels back through the atomic flag in JobProgress, which the job has to poll itself. The
 * completion callback marks the window finished, closes it and quits the loop, and the flag then
 * decides the result.
 */
#include "common/JobProgress.h"

#include "common/Background.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace olmu {

class JobProgressWindow : public QDialog
{
public:
    JobProgressWindow(QWidget *parent, const QString &title, const QString &text)
        : QDialog(parent)
    {
        setWindowTitle(title);
        setWindowModality(Qt::WindowModal);
        auto *layout = new QVBoxLayout(this);
        labTexte = new QLabel(text, this);
        labTexte->setObjectName(QStringLiteral("labProgression"));
        labTexte->setMinimumWidth(360);
        auto *barre = new QProgressBar(this);
        barre->setObjectName(QStringLiteral("prbProgression"));
        barre->setRange(0, 0); // busy: the total is not known beforehand
        barre->setTextVisible(false);
        btnAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
        btnAnnuler->setObjectName(QStringLiteral("btnAnnuler"));
        layout->addWidget(labTexte);
        layout->addWidget(barre);
        layout->addWidget(btnAnnuler, 0, Qt::AlignRight);
        connect(btnAnnuler, &QPushButton::clicked, this, &JobProgressWindow::annule);
    }

    void setProgress(JobProgress *progress) { m_progress = progress; }
    void setTexte(const QString &text)
    {
        // Once a stop is asked, late reports are dropped so that "Annulation en cours..." stays on
        // display.
        if (!m_progress || !m_progress->cancelled())
            labTexte->setText(text);
    }
    void annule()
    {
        if (!m_progress || m_progress->cancelled())
            return;
        m_progress->cancel();
        labTexte->setText(QStringLiteral("Annulation en cours..."));
        btnAnnuler->setEnabled(false);
    }
    void finit()
    {
        // Set before accept(): from here on reject() and closeEvent() let the window go instead of
        // asking the job to stop.
        m_fini = true;
        accept();
    }

protected:
    // Escape and the close button ask the job to stop; the window goes
    // once it has.
    void reject() override
    {
        if (m_fini)
            QDialog::reject();
        else
            annule();
    }
    void closeEvent(QCloseEvent *event) override
    {
        if (m_fini) {
            QDialog::closeEvent(event);
        } else {
            event->ignore();
            annule();
        }
    }

private:
    QLabel *labTexte = nullptr;
    QPushButton *btnAnnuler = nullptr;
    JobProgress *m_progress = nullptr;
    bool m_fini = false;
};

void JobProgress::report(const QString &text)
{
    JobProgressWindow *window = m_window;
    // The label may be changed on the interface thread only; the closure carries its own copy of
    // the text.
    postToObject(window, [window, text] { window->setTexte(text); });
}

bool runWithProgress(QWidget *parent, const QString &title, const QString &text,
                     const std::function<void(JobProgress &)> &job, const QString &name)
{
    JobProgressWindow window(parent, title, text);
    window.setObjectName(name);
    JobProgress progress(&window);
    window.setProgress(&progress);
    QEventLoop loop;
    bool fini = false;
    // Both closures hold references to locals of this function, so it must not return before the
    // completion callback has run.
    runInBackground<bool>(
        &window,
        [&job, &progress] {
            job(progress);
            return true;
        },
        [&](bool) {
            fini = true;
            window.finit();
            loop.quit();
        });
    // A job done in a moment shows no window.
    QTimer::singleShot(150, &window, [&] {
        if (!fini)
            window.show();
    });
    QApplication::setOverrideCursor(Qt::BusyCursor);
    loop.exec();
    QApplication::restoreOverrideCursor();
    // Tells whether a stop was asked, not whether the job heeded it: a job that still ran to its
    // end gives false too.
    return !progress.cancelled();
}

} // namespace olmu
