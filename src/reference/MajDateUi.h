// "Maj. Date" of the production reference lists window: writes "Majs.txt"
// beside the program and sends it to the maker's FTP folder, off the
// interface thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>
#include <memory>

class QAbstractButton;
class QWidget;

namespace olmu {

namespace net {
class Transfer;
}

class MajDateUi : public QObject
{
    Q_OBJECT
public:
    MajDateUi(QAbstractButton *button, QWidget *window, const QString &programDir,
              const QString &settingsFile);
    ~MajDateUi() override;

    void btnMajDateClick();
    bool busy() const { return m_thread && m_thread->isRunning(); }

signals:
    void finished(bool sent);

private:
    QAbstractButton *m_button;
    QWidget *m_window;
    QString m_programDir;
    QString m_settingsFile;
    std::shared_ptr<net::Transfer> m_transfer;
    QPointer<QThread> m_thread;
};

} // namespace olmu
