// Where the maker's servers are. Read from the settings file beside the
// program, section [Réseau]; every default lives here and nowhere else.
//
//   [Réseau]
//   Adresse web=https://www.olmu.fr
//   Serveur FTP=ftps://ftp.olmu.fr
//   Utilisateur FTP=olmu.fr
//   Certificats=            (optional: extra trusted authorities, PEM file)
//
// The FTP password is never kept here (see FtpPassword.h).
#pragma once

#include <QString>

namespace olmu::net {

inline constexpr const char *SectionReseau = "Réseau";
inline constexpr const char *CleAdresseWeb = "Adresse web";
inline constexpr const char *CleServeurFtp = "Serveur FTP";
inline constexpr const char *CleUtilisateurFtp = "Utilisateur FTP";
inline constexpr const char *CleCertificats = "Certificats";

struct NetworkSettings
{
    QString webAddress; // scheme, host, optional port
    QString ftpServer; // ftp:// or ftps://, host, optional port
    QString ftpUser;
    QString caFile; // empty: the system's authorities only

    static NetworkSettings defaults();
    // Values of `iniPath`; a missing file, section or key gives the default.
    // A relative certificate file is taken from the settings file's folder.
    static NetworkSettings load(const QString &iniPath);

    // Addresses built from the web address.
    QString registrationUrl() const; // .../Php/olmu_enregistrement.php
    QString controlFileUrl() const; // .../Olmu/Olmu.INF
};

// Remote folders, from the FTP account's root.
inline constexpr const char *DossierBases = "public/www/Olmu/Bases";
inline constexpr const char *DossierMajs = "public/www/Olmu";

} // namespace olmu::net
