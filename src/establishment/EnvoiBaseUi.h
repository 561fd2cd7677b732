// The upload button of the main window's bottom bar: the checks and the
// question, the FTP password, the transfer of both snapshots off the
// interface thread with the green "Progression" bar, the end messages.
#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>
#include <memory>

class QAbstractButton;
class QProgressBar;
class QWidget;

namespace olmu {

class TdmdDatas;

namespace net {
class Transfer;
}

class EnvoiBaseUi : public QObject
{
    Q_OBJECT
public:
    EnvoiBaseUi(TdmdDatas *dm, QAbstractButton *button, QProgressBar *bar, QWidget *window,
                const QString &settingsFile);
    ~EnvoiBaseUi() override;

    void btnEnvoiClick();
    bool busy() const { return m_thread && m_thread->isRunning(); }

signals:
    void finished(bool sent);

private:
    TdmdDatas *m_dm;
    QAbstractButton *m_button;
    QProgressBar *m_bar;
    QWidget *m_window;
    QString m_settingsFile;
    std::shared_ptr<net::Transfer> m_transfer;
    QPointer<QThread> m_thread;
};

} // namespace olmu
