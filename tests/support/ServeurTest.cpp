/*
 * Finds the test PostgreSQL server through the folder in OLMU_TEST_PG and hands out settings,
 * connections and fresh databases on it. serveurTest() decides whether a test can run; baseNeuve()
 * then recreates a database from a connection to the `postgres` one and returns settings built by
 * baseTest(). Folder and port are read again at each use, so no state is kept between calls.
 */
#include "support/ServeurTest.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace olmu::test {

namespace {

QString dossierServeur()
{
    return qEnvironmentVariable("OLMU_TEST_PG");
}

int portServeur()
{
    // The port is kept as text in the file `port` of the folder. A missing file or a text that is
    // no number gives 0, which serveurTest() takes as a server that did not start.
    QFile f(QDir(dossierServeur()).filePath(QStringLiteral("port")));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().trimmed().toInt();
}

} // namespace

QString nomService(const pg::Parametres &p)
{
    return p.utilisateur == QLatin1String("olmu_test") ? p.base : p.base + QLatin1Char('_') + p.utilisateur;
}

bool serveurTest(QString *pourquoi)
{
    if (dossierServeur().isEmpty()) {
        *pourquoi = QStringLiteral("OLMU_TEST_PG ne nomme aucun serveur PostgreSQL de test : "
                                   "test ignoré (lancez-le par ctest).");
        return false;
    }
    if (portServeur() == 0) {
        *pourquoi = QStringLiteral("Aucun serveur PostgreSQL de test n'a démarré dans %1 "
                                   "(PostgreSQL absent ?) : test ignoré.")
                        .arg(dossierServeur());
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        *pourquoi = QStringLiteral("Le pilote QPSQL de Qt n'est pas installé : test ignoré.");
        return false;
    }
    return true;
}

pg::Parametres baseTest(const QString &nom, const QString &utilisateur)
{
    pg::Parametres p;
    p.postgres = true;
    // libpq reads a host that is an absolute path as the folder of a Unix socket.
    p.hote = dossierServeur();
    p.port = portServeur();
    p.base = nom;
    p.utilisateur = utilisateur;
    return p;
}

QSqlDatabase connexion(const QString &nom, const pg::Parametres &p, const QString &motDePasse)
{
    QString error;
    if (!pg::ouvreConnexion(nom, p, motDePasse, QStringLiteral("public"), &error))
        qFatal("%s", qPrintable(error));
    return QSqlDatabase::database(nom, false);
}

pg::Parametres baseNeuve(const QString &nom)
{
    {
        // This block destroys `q` and `admin` before removeDatabase(), which needs a connection
        // nobody uses any more. The connection is to `postgres` because a database cannot be
        // dropped from within itself.
        QSqlDatabase admin = connexion(QStringLiteral("serveur-test"),
                                       baseTest(QStringLiteral("postgres")));
        QSqlQuery q(admin);
        // The name is the test's own, made of plain letters.
        if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nom))
            || !q.exec(QStringLiteral("CREATE DATABASE %1").arg(nom)))
            qFatal("%s", qPrintable(q.lastError().text()));
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("serveur-test"));
    return baseTest(nom);
}

void declareServices(const QString &dossier, const QList<pg::Parametres> &bases)
{
    const QString path = QDir(dossier).filePath(QStringLiteral("pg_service.conf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("pg_service.conf");
    QTextStream out(&f);
    for (const pg::Parametres &p : bases)
        out << '[' << nomService(p) << "]\nhost=" << p.hote << "\nport=" << p.port
            << "\ndbname=" << p.base << "\nuser=" << p.utilisateur << "\n";
    f.close();
    // Set in this process, so that processes started afterwards inherit it.
    qputenv("PGSERVICEFILE", QFile::encodeName(path));
}

} // namespace olmu::test
