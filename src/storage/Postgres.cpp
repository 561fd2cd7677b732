/*
 * Reads the PostgreSQL settings, decides whether they may be used, finds the password and opens
 * the connection. Encryption is judged twice: refus() looks at the settings before anything is
 * sent, then ouvreConnexion() asks the server how the session really runs, which also covers a
 * service whose host and mode are not known here. Opening ends by setting the search path, on
 * which unqualified table names depend. The password is looked up separately and passed in by the
 * caller.
 */
#include "storage/Postgres.h"

#include "storage/Settings.h"
#include "storage/Trousseau.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <qt6keychain/keychain.h>

namespace olmu::pg {

namespace {

const char KeychainService[] = "Olmu";

QString cleTrousseau(const Parametres &p)
{
    // Reading and storing a password both build their key here, so changing the format would leave
    // stored passwords unfound. User compta on host srv, port 5432, base olmu gives
    // "pg:compta@srv:5432/olmu".
    if (!p.service.isEmpty())
        return QStringLiteral("pg-service:") + p.service;
    return QStringLiteral("pg:%1@%2:%3/%4").arg(p.utilisateur, p.hote).arg(p.port).arg(p.base);
}

// The service name is pasted into the semicolon-separated connection options, so the characters
// allowed leave out the semicolon, the equals sign and the space.
bool nomSimple(const QString &name)
{
    static const QRegularExpression simple(QStringLiteral("^[A-Za-z0-9_.-]{1,63}$"));
    return simple.match(name).hasMatch();
}

const QStringList &modesTls()
{
    // These are the sslmode values libpq knows. The mode is pasted into the options as well, so
    // refus() accepts nothing outside this list.
    static const QStringList modes = {
        QStringLiteral("disable"), QStringLiteral("allow"),     QStringLiteral("prefer"),
        QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}

// Modes that may talk in the clear.
bool enClair(const QString &mode)
{
    // "allow" tries an unencrypted session first, and "prefer" falls back to one when the server
    // offers no TLS.
    return mode == QLatin1String("disable") || mode == QLatin1String("allow")
        || mode == QLatin1String("prefer");
}

QString engineText(const QSqlError &e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

} // namespace

QString Parametres::description() const
{
    if (!service.isEmpty())
        return QStringLiteral("service %1").arg(service);
    return QStringLiteral("%1@%2:%3/%4")
        .arg(utilisateur, hote.isEmpty() ? QStringLiteral("localhost") : hote)
        .arg(port)
        .arg(base);
}

Parametres litParametres(const QString &iniPath, QString *error)
{
    const QString section = QString::fromLatin1(SectionBase);
    auto lit = [&](const char *key) {
        return readIniValue(iniPath, section, QString::fromUtf8(key)).trimmed();
    };
    Parametres p;
    const QString moteur = lit("Moteur").toLower();
    if (!moteur.isEmpty() && moteur != QLatin1String("sqlite")
        && moteur != QLatin1String("postgresql")) {
        if (error)
            *error = QStringLiteral("Le moteur « %1 » du fichier de réglages est inconnu "
                                    "(sqlite ou postgresql).")
                         .arg(moteur);
        // A bad value is signalled through `error` alone: the parameters returned are those read
        // so far, and here they still hold their defaults.
        return p;
    }
    // An empty engine name passes the test above and leaves this false, which selects the embedded
    // files.
    p.postgres = moteur == QLatin1String("postgresql");
    p.hote = lit("Hôte");
    p.base = lit("Base");
    p.utilisateur = lit("Utilisateur");
    p.service = lit("Service");
    const QString tls = lit("Mode TLS").toLower();
    // A blank entry keeps the default mode of Parametres; the port below works the same way.
    if (!tls.isEmpty())
        p.modeTls = tls;
    const QString port = lit("Port");
    if (!port.isEmpty()) {
        bool ok = false;
        const int n = port.toInt(&ok);
        // Text that is not a number, 0 and 70000 are all refused here.
        if (!ok || n < 1 || n > 65535) {
            if (error)
                *error = QStringLiteral("Le port « %1 » du fichier de réglages n'est pas un "
                                        "numéro de port.")
                             .arg(port);
            return p;
        }
        p.port = n;
    }
    return p;
}

Parametres parService(const QString &service)
{
    Parametres p;
    p.postgres = true;
    p.service = service;
    return p;
}

bool hoteLocal(const QString &hote)
{
    // Judges the text without any name lookup. libpq takes a leading slash as a socket directory
    // and a leading @ as an abstract socket. The empty case also serves ouvreConnexion(), where a
    // Unix socket reports no server address.
    if (hote.isEmpty() || hote.startsWith(QLatin1Char('/')) || hote.startsWith(QLatin1Char('@'))
        || hote.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // 127.0.0.0/8 written as four numbers, or ::1.
    static const QRegularExpression boucle(
        QStringLiteral("^127\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const QRegularExpressionMatch m = boucle.match(hote);
    if (m.hasMatch()) {
        for (int i = 1; i <= 3; ++i) {
            // The pattern admits three digits up to 999, so a part such as 300 has to be turned
            // down here.
            if (m.captured(i).toInt() > 255)
                return false;
        }
        return true;
    }
    return hote == QLatin1String("::1") || hote == QLatin1String("[::1]");
}

QString refus(const Parametres &p)
{
    // A service takes precedence: when one is named, the base is not required, since the service
    // definition can supply it.
    if (!p.service.isEmpty()) {
        if (!nomSimple(p.service))
            return QStringLiteral("Le nom de service « %1 » n'est pas valable (lettres, "
                                  "chiffres, « _ », « - » et « . » seulement).")
                .arg(p.service);
    } else if (p.base.isEmpty()) {
        return QStringLiteral("Le fichier de réglages ne nomme pas la base PostgreSQL "
                              "([Base] Base=… ou Service=…).");
    }
    if (!modesTls().contains(p.modeTls))
        return QStringLiteral("Le mode TLS « %1 » est inconnu (disable, require, verify-ca ou "
                              "verify-full).")
            .arg(p.modeTls);
    // A service is let through whatever the mode, because its host is unknown at this point; the
    // check after opening decides for it.
    if (p.service.isEmpty() && enClair(p.modeTls) && !hoteLocal(p.hote))
        return QStringLiteral("Le mode TLS « %1 » enverrait les données et le mot de passe en "
                              "clair vers « %2 » : il n'est permis que sur ce poste. Choisissez "
                              "verify-full (ou verify-ca, require).")
            .arg(p.modeTls, p.hote);
    return {};
}

QString motDePasse(const Parametres &p, const DemandeMotDePasse &demande, bool *annule)
{
    // The sources are tried in order: keychain, environment variable, then the question to the
    // user. `annule` becomes true only if the question was asked and declined, which tells a
    // cancellation from having no password at all.
    if (annule)
        *annule = false;
    {
        QKeychain::ReadPasswordJob job(QString::fromLatin1(KeychainService));
        // Without a usable keychain the job then fails instead of falling back to plain-text
        // storage.
        job.setInsecureFallback(false);
        job.setKey(cleTrousseau(p));
        // A keychain error or an empty stored password moves on to the next source.
        if (storage::termineTrousseau(job) && job.error() == QKeychain::NoError && !job.textData().isEmpty())
            return job.textData();
    }
    const QString variable = qEnvironmentVariable(VariableMotDePasse);
    if (!variable.isEmpty())
        return variable;
    if (!demande)
        return {};
    bool ok = false;
    const QString saisi = demande(
        QStringLiteral("Mot de passe PostgreSQL de %1 :").arg(p.description()), &ok);
    if (!ok && annule)
        *annule = true;
    return ok ? saisi : QString();
}

bool retientMotDePasse(const Parametres &p, const QString &motDePasse)
{
    QKeychain::WritePasswordJob job(QString::fromLatin1(KeychainService));
    job.setInsecureFallback(false);
    job.setKey(cleTrousseau(p));
    job.setTextData(motDePasse);
    return storage::termineTrousseau(job) && job.error() == QKeychain::NoError;
}

QString messageOuverture(const Parametres &p, const QString &detail)
{
    QString text = QStringLiteral("La base PostgreSQL « %1 » ne peut pas être ouverte.")
                       .arg(p.description());
    if (!detail.isEmpty())
        text += QStringLiteral("\nDétail : ") + detail;
    return text;
}

bool ouvreConnexion(const QString &name, const Parametres &p, const QString &motDePasse,
                    const QString &schema, QString *error)
{
    // Closes the connection but leaves its name registered, so a later call can reuse it. The
    // false argument keeps Qt from opening it again just to close it.
    auto fail = [&](const QString &why) {
        if (error)
            *error = messageOuverture(p, why);
        if (QSqlDatabase::contains(name))
            QSqlDatabase::database(name, false).close();
        return false;
    };
    // Settings are refused before the driver is touched, so nothing has been sent to the server.
    const QString why = refus(p);
    if (!why.isEmpty())
        return fail(why);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return fail(QStringLiteral("le pilote PostgreSQL de Qt (QPSQL) n'est pas installé"));
    // Qt fixes the driver when a name is added, so a name held by another driver has to be removed
    // and added again. The temporary handles end with their statements, before removeDatabase()
    // runs.
    if (QSqlDatabase::contains(name)
        && QSqlDatabase::database(name, false).driverName() != QLatin1String("QPSQL")) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db = QSqlDatabase::contains(name)
        ? QSqlDatabase::database(name, false)
        : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    // Connection settings take effect at the next open, so a reused connection must be closed
    // first.
    db.close();
    // Host, base, user and password are quoted by the driver; the options
    // hold only checked words.
    QStringList options;
    if (!p.service.isEmpty()) {
        // A reused connection may still carry earlier values, and explicit ones would override
        // those of the service. Port -1 makes the driver leave the port out.
        db.setHostName({});
        db.setDatabaseName({});
        db.setUserName({});
        db.setPort(-1);
        options << QStringLiteral("service=") + p.service;
    } else {
        db.setHostName(p.hote);
        db.setPort(p.port);
        db.setDatabaseName(p.base);
        db.setUserName(p.utilisateur);
        options << QStringLiteral("sslmode=") + p.modeTls;
    }
    // Bounds the wait, in seconds, for a server that does not answer.
    options << QStringLiteral("connect_timeout=10");
    db.setConnectOptions(options.join(QLatin1Char(';')));
    db.setPassword(motDePasse);
    if (!db.open())
        return fail(engineText(db.lastError()));
    QSqlQuery q(db);
    // Whatever the settings or the service said: no data in the clear to
    // another machine (the server's address is null on a Unix socket).
    if (!q.exec(QStringLiteral("select coalesce((select ssl from pg_stat_ssl "
                               "where pid = pg_backend_pid()), false), "
                               "coalesce(host(inet_server_addr()), '')"))
        || !q.next())
        return fail(engineText(q.lastError()));
    // No TLS and an empty address, as on a Unix socket, passes; no TLS and another machine's
    // address closes the connection. Nothing but this query has run by then.
    if (!q.value(0).toBool() && !hoteLocal(q.value(1).toString()))
        return fail(QStringLiteral("la connexion vers « %1 » n'est pas chiffrée (TLS) ; seule une "
                                   "base sur ce poste peut être ouverte sans chiffrement.")
                        .arg(q.value(1).toString()));
    // Releases the result so that the query object can run the next statements.
    q.finish();
    // The server's notices ("already exists, skipping") are not the user's.
    q.exec(QStringLiteral("set client_min_messages to warning"));
    // set_config() accepts a bound value where SET does not, and its false argument makes the
    // setting last for the session, not just the transaction. Schema "datas" gives "datas,
    // public", so current_schema() answers datas when that schema exists.
    q.prepare(QStringLiteral("select set_config('search_path', ? || ', public', false)"));
    q.addBindValue(schema);
    if (!q.exec())
        return fail(engineText(q.lastError()));
    return true;
}

} // namespace olmu::pg
