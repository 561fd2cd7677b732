// One transaction on a connection, as a guard: begun when made, rolled back
// when it goes out of scope without a commit, so that a multi-step write
// ends either whole or not at all whichever way its function returns.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace olmu {

class Transaction
{
public:
    // Deferred: the write lock is taken at the first write. Immediate: taken
    // at once, so that nobody else writes between what is read and written.
    enum class Verrou { Differe, Immediat };
    explicit Transaction(QSqlDatabase db, Verrou verrou = Verrou::Differe);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // False when the engine refused to begin (error() says why).
    bool started() const { return m_active; }
    // Commits; on failure rolls back and `error` receives the engine's message.
    bool commit(QString *error = nullptr);
    // Gives the changes up now (the guard does it otherwise when it ends).
    void rollback();
    // The engine's last message on this connection.
    QString error() const;

private:
    QSqlDatabase m_db;
    bool m_active = false;
    QString m_erreur; // why an immediate transaction did not begin
};

} // namespace olmu
