#include "storage/Transaction.h"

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
