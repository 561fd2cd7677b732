/*
 * Opens the transaction in the constructor and keeps in m_active whether it still has to be
 * closed. commit() and rollback() both clear that flag, so the destructor's rollback() does
 * nothing after either of them.
 */
#include "storage/Transaction.h"

#include "storage/Moteur.h"

#include <QSqlError>
#include <QSqlQuery>

namespace olmu {

Transaction::Transaction(QSqlDatabase db, Verrou verrou)
    : m_db(std::move(db))
{
    if (verrou == Verrou::Immediat && m_db.driverName() == QLatin1String("QSQLITE")) {
        QSqlQuery debut(m_db);
        m_active = debut.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!m_active)
            m_erreur = debut.lastError().text();
        return;
    }
    m_active = m_db.transaction();
    // A server has no BEGIN IMMEDIATE: the engine takes its writers' lock.
    if (m_active && verrou == Verrou::Immediat && !moteurDe(m_db).verrouEcriture(m_db, &m_erreur)) {
        m_db.rollback();
        m_active = false;
    }
}

Transaction::~Transaction()
{
    rollback();
}

bool Transaction::commit(QString *error)
{
    if (!m_active) {
        if (error)
            *error = m_db.lastError().text();
        return false;
    }
    // Cleared before the attempt, so the guard never closes the transaction twice; the failure
    // path therefore calls rollback on m_db directly, since the guard's own rollback() would now
    // do nothing.
    m_active = false;
    if (m_db.commit())
        return true;
    if (error)
        *error = m_db.lastError().text();
    m_db.rollback();
    return false;
}

void Transaction::rollback()
{
    if (m_active)
        m_db.rollback();
    m_active = false;
}

QString Transaction::error() const
{
    return m_erreur.isEmpty() ? m_db.lastError().text() : m_erreur;
}

} // namespace olmu
