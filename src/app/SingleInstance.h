// One running copy of the program per program folder, whoever runs it.
//
// The first copy holds a lock file beside the database files ("olmu.lock")
// and listens on a local socket of its user; a copy started while it runs
// connects to that socket, which asks the first copy to come to the front,
// and then ends without doing anything else. When the running copy belongs
// to another user, it cannot be reached: the new copy says so and ends.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace olmu {

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `programDir`: folder of the program file (each installed copy of the
    // program has its own guard).
    explicit SingleInstance(const QString &programDir, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the one that runs; false when another copy
    // already runs (then call activateRunning() and end).
    bool isPrimary() const { return m_primary; }
    // Asks the running copy to come to the front. False when it could not be
    // reached.
    bool activateRunning(int timeoutMs = 3000) const;
    // True when this copy took over a lock left by a copy that ended without
    // removing it (killed, crashed, machine switched off): its files may
    // have been left half written, and are checked before they are opened.
    bool precedenteInterrompue() const { return m_precedenteInterrompue; }

    // Name of the local socket of a program folder for the current user.
    static QString serverName(const QString &programDir);

signals:
    // Another copy was started: bring the window to the front.
    void activationRequested();

private:
    void listen();

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_primary = false;
    bool m_precedenteInterrompue = false;
};

} // namespace olmu
