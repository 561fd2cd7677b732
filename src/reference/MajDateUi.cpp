/*
 * Connects a button to the publication of the update date, run through the base class's transfer.
 * The button and the wait cursor change when the transfer starts and are restored by its end
 * callback.
 */
#include "reference/MajDateUi.h"

#include "reference/MajDate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>

namespace olmu {

MajDateUi::MajDateUi(QAbstractButton *button, QWidget *window, const QString &programDir,
                     const QString &settingsFile)
    : FtpTransferUi(window, settingsFile)
    , m_button(button)
    , m_programDir(programDir)
{
    connect(m_button, &QAbstractButton::clicked, this, &MajDateUi::btnMajDateClick);
}

void MajDateUi::btnMajDateClick()
{
    if (busy())
        return;
    const QString dir = m_programDir;
    const QDateTime now = QDateTime::currentDateTime();
    // Captures copies, so the work does not touch this object and publishes the time of the click.
    auto work = [dir, now](net::Transfer &transfer, const net::FtpAccount &account, QString *error,
                           net::Failure *failure) {
        return publieMajDate(transfer, account, dir, now, error, failure);
    };
    const bool started = startTransfer(work, [this](bool) {
        QApplication::restoreOverrideCursor();
        m_button->setEnabled(true);
    });
    // Override cursors stack, so one is set only when the end callback will remove it.
    if (!started)
        return;
    m_button->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

} // namespace olmu
