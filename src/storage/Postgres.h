// The data on a PostgreSQL server instead of the two files: its settings,
// its password and its connections.
//
//   [Base]
//   Moteur=postgresql          (sqlite, the default: the two files)
//   Hôte=serveur.hopital.fr    (a folder for a Unix socket)
//   Port=5432
//   Base=olmu
//   Utilisateur=pharmacie
//   Mode TLS=verify-full       (the default; disable only on this machine)
//   Service=olmu               (instead of the five above: pg_service.conf)
//
// The password is never in the settings file: the system's keychain, else the
// variable OLMU_PG_PASSWORD, else asked (the window program only).
#pragma once

#include <QString>

#include <functional>

namespace olmu::pg {

inline constexpr const char *SchemaPrincipal = "datas"; // "Datas.ABS"
inline constexpr const char *SchemaQualite = "qualite"; // "Qualite.ABS"
// French order ignoring case, numbers by value (created by pg-init).
inline constexpr const char *CollationFrancaise = "public.olmu_francais";
// The advisory lock that makes one transaction the only writer.
inline constexpr qint64 VerrouEcriture = 0x6F6C6D75;
// The layout this program reads and writes (olmu-cli pg-upgrade brings a
// database to it).
inline constexpr int VersionSchema = 1;

inline constexpr const char *SectionBase = "Base";
inline constexpr const char *VariableMotDePasse = "OLMU_PG_PASSWORD";

struct Parametres
{
    bool postgres = false; // Moteur=postgresql
    QString hote;
    int port = 5432;
    QString base;
    QString utilisateur;
    QString modeTls = QStringLiteral("verify-full");
    QString service;

    // "service olmu" or "pharmacie@serveur:5432/olmu", for messages.
    QString description() const;
};

// The [Base] section of the settings file `iniPath`; an unreadable value
// (an unknown engine, a port that is not one) is an error, `error` says why.
Parametres litParametres(const QString &iniPath, QString *error);
// The server named by a service of pg_service.conf (olmu-cli --pg SERVICE).
Parametres parService(const QString &service);

// True for a host on this machine: empty (the default socket), a folder (a
// Unix socket), "localhost", 127.0.0.0/8 or ::1.
bool hoteLocal(const QString &hote);
// Why these settings cannot be used (a connection in the clear to another
// machine, an unknown TLS mode, a service name that is not a plain name);
// empty when they can.
QString refus(const Parametres &p);

// The password of the account: the keychain, else OLMU_PG_PASSWORD, else
// `demande` (null: nothing is asked). Empty when none is known, which lets
// the server's own means (a service's password file, a socket's peer
// authentication) be tried.
using DemandeMotDePasse = std::function<QString(const QString &invite, bool *ok)>;
QString motDePasse(const Parametres &p, const DemandeMotDePasse &demande, bool *annule = nullptr);
// Keeps it in the keychain; false when none is reachable.
bool retientMotDePasse(const Parametres &p, const QString &motDePasse);

// Opens the connection `name` (QPSQL) whose search path is `schema` (then
// public). Refuses a connection in the clear to another machine, whatever
// the settings said. False with the French message in `error`.
bool ouvreConnexion(const QString &name, const Parametres &p, const QString &motDePasse,
                    const QString &schema, QString *error);

// "La base PostgreSQL « … » ne peut pas être ouverte." followed by `detail`.
QString messageOuverture(const Parametres &p, const QString &detail);

} // namespace olmu::pg
