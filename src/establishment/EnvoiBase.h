// Upload of both database files to the maker's FTP server: consistent
// snapshots taken while the program keeps the files open, sent under names
// made from the registration number, deleted afterwards.
#pragma once

#include "net/Transfer.h"

#include <functional>

namespace olmu {

QString messageEnvoiNonEnregistre(); // "Veuillez vous enregistrer afin de pouvoir ..."
QString questionEnvoi(); // "Voullez-vous envoyer votre base de données au développeur ?"
QString messageEnvoiEffectue(); // "Votre base a été envoyée au développeur !"
QString messageErreurConnexion(); // "Erreur de connexion !"

QString nomDistantDonnees(qint64 etId); // "Datas_57.abs"
QString nomDistantQualite(qint64 etId); // "Qualite_57.abs"

// file: 0 main file, 1 quality file
using EnvoiProgress = std::function<void(int file, qint64 done, qint64 total)>;

// Takes snapshots of `mainFile` and `qualityFile`, sends them into the
// remote folder of the databases, deletes the snapshots. May run on any
// thread. False with a French message on the first failure (files already
// sent stay on the server).
bool envoieBases(net::Transfer &transfer, const net::FtpAccount &account, const QString &mainFile,
                 const QString &qualityFile, qint64 etId, const EnvoiProgress &progress,
                 QString *error, net::Failure *failure = nullptr);

} // namespace olmu
