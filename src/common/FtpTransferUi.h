// A transfer to the FTP server started from a window (the upload of both
// files, "Maj. Date"): the password, from the keychain or asked; the work off
// the interface thread; a stored password that the server refuses forgotten,
// so that the next transfer asks for it; "Erreur de connexion !" and the
// reason when it fails. Each controller derives from it and adds its own
// checks, progress and end message.
#pragma once

#include "net/Transfer.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>
#include <memory>

class QWidget;

namespace olmu {

class FtpTransferUi : public QObject
{
    Q_OBJECT
public:
    ~FtpTransferUi() override;

    bool busy() const { return m_thread && m_thread->isRunning(); }

signals:
    void finished(bool sent);

protected:
    // `settingsFile`: the settings file holding the server and the account.
    FtpTransferUi(QWidget *window, const QString &settingsFile);

    // Runs off the interface thread with a transfer and the account.
    using Work = std::function<bool(net::Transfer &, const net::FtpAccount &, QString *error,
                                    net::Failure *failure)>;
    // Obtains the password and starts `work`; false, with nothing started,
    // when the user cancels the password. Once the work has ended, `done`
    // runs on the interface thread, then the failure message if any, then
    // finished().
    bool startTransfer(Work work, std::function<void(bool sent)> done);

    QWidget *window() const { return m_window; }
    QString settingsFile() const { return m_settingsFile; }

private:
    QWidget *m_window;
    QString m_settingsFile;
    std::shared_ptr<net::Transfer> m_transfer;
    QPointer<QThread> m_thread;
};

} // namespace olmu
