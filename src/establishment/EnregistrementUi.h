// "S'enregistrer sur internet" of the "Identification" tab: the checks with
// their messages and focus, the request off the interface thread, the reply
// in the reply box and the number stored.
#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>
#include <memory>

namespace olmu {

class TdmdDatas;
class IdentificationPage;

namespace net {
class Transfer;
}

class EnregistrementUi : public QObject
{
    Q_OBJECT
public:
    // `settingsFile`: the settings file holding the web address.
    EnregistrementUi(TdmdDatas *dm, IdentificationPage *page, const QString &settingsFile);
    ~EnregistrementUi() override;

    void btnEnregistrerClick();
    bool busy() const { return m_thread && m_thread->isRunning(); }

signals:
    void finished(bool registered);

private:
    TdmdDatas *m_dm;
    IdentificationPage *m_page;
    QString m_settingsFile;
    std::shared_ptr<net::Transfer> m_transfer;
    QPointer<QThread> m_thread;
};

} // namespace olmu
