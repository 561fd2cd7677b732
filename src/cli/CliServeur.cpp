/*
 * Settles which PostgreSQL server a command works on and opens the administration connection to
 * it. ouvreAdministration chains the steps, from the service in the arguments to the settings and
 * then the connection, and stops at the first failure.
 */
#include "cli/CliServeur.h"

#include "storage/Settings.h"

namespace olmu::cli {

QString prendService(QStringList &args)
{
    QString service;
    // Goes backwards so that a removal does not shift the words still to be read. With --pg=a x
    // --pg=b the result is a, and x alone stays.
    for (qsizetype i = args.size() - 1; i >= 0; --i) {
        if (args.at(i).startsWith(QLatin1String("--pg="))) {
            service = args.at(i).mid(5);
            args.removeAt(i);
        }
    }
    return service;
}

bool serveurDemande(const QString &service, QString *error, pg::Parametres *p)
{
    // A named service wins, and the settings file is then not read.
    if (!service.isEmpty()) {
        *p = pg::parService(service);
        return true;
    }
    QString why;
    *p = pg::litParametres(settingsFilePath(), &why);
    if (!why.isEmpty()) {
        *error = why;
        return false;
    }
    return true;
}

bool connexionAdministration(const pg::Parametres &p, QString *error)
{
    if (!p.postgres) {
        *error = QStringLiteral("Aucun serveur PostgreSQL n'est désigné : donnez --pg SERVICE ou "
                                "réglez [Base] Moteur=postgresql dans olmu.ini.");
        return false;
    }
    return pg::ouvreConnexion(QString::fromLatin1(ConnexionAdministration), p,
                              pg::motDePasse(p, nullptr), QStringLiteral("public"), error);
}

bool ouvreAdministration(Context &ctx, pg::Parametres *p, QSqlDatabase *db)
{
    // A copy, so that ctx.args keeps its --pg word.
    QStringList args = ctx.args;
    QString error;
    if (!serveurDemande(prendService(args), &error, p) || !connexionAdministration(*p, &error)) {
        ctx.err << error << '\n';
        return false;
    }
    *db = QSqlDatabase::database(QString::fromLatin1(ConnexionAdministration), false);
    return true;
}

} // namespace olmu::cli
