// The throwaway PostgreSQL server of the tests labelled "postgresql",
// started and stopped by CTest (tests/support/serveur_pg.sh): its folder is
// named by OLMU_TEST_PG. Each test makes its own database on it.
#pragma once

#include "storage/Postgres.h"

#include <QSqlDatabase>
#include <QString>

namespace olmu::test {

// True when the server answers; otherwise false with why (the test skips).
bool serveurTest(QString *pourquoi);
// A new empty database `nom` on the server (dropped first when it exists),
// reached by the trusted account olmu_test; its settings.
pg::Parametres baseNeuve(const QString &nom);
// The same database reached as `utilisateur`.
pg::Parametres baseTest(const QString &nom, const QString &utilisateur = QStringLiteral("olmu_test"));
// The service of `p` in declareServices(): its database's name, followed by
// "_" and the account when it is not olmu_test.
QString nomService(const pg::Parametres &p);
// Writes a pg_service.conf in `dossier` with a service for each of `bases` and points PGSERVICEFILE at it (for the
// olmu-cli processes the test starts).
void declareServices(const QString &dossier, const QList<pg::Parametres> &bases);
// A connection `nom` (search path: public) on `p`; the test stops on failure.
QSqlDatabase connexion(const QString &nom, const pg::Parametres &p, const QString &motDePasse = {});

} // namespace olmu::test

// Skips the test, saying why, when there is no test server.
#define OLMU_SANS_SERVEUR_PASSE()                                                                  \
    do {                                                                                           \
        QString pourquoi_;                                                                         \
        if (!olmu::test::serveurTest(&pourquoi_))                                                  \
            QSKIP(qPrintable(pourquoi_));                                                          \
    } while (false)
