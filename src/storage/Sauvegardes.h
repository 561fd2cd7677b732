// Backups of the two database files, kept in the folder "Sauvegardes" beside
// them:
//
//   Datas-20261214-081502.ABS                  snapshot (first start of the day,
//                                              or olmu-cli backup)
//   Datas-maj-20261214-081502.ABS              copy taken before an upgrade
//   Datas-avant-restauration-20261214-1015.ABS file replaced by a restore
//
// Snapshots of the last seven days that have one are kept, and the last three
// copies of each other kind. Every copy is taken with the engine's online
// backup, so it is consistent even while the file is in use, and is readable
// by its owner only where the platform allows.
#pragma once

#include "storage/SqliteFile.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

namespace olmu::storage {

inline constexpr const char *NomDossierSauvegardes = "Sauvegardes";
// Lock file that a running program holds beside the database files: a
// restore waits for no one and refuses while it is held.
inline constexpr const char *NomFichierVerrou = "olmu.lock";
// Each olmu-cli run that opens the files holds a lock file of its own beside
// them, "olmu-cli-<process>.lock", for as long as it runs: a restore refuses
// while one is held.
inline constexpr const char *PrefixeVerrouCommande = "olmu-cli-";
inline constexpr int JoursConserves = 7;
inline constexpr int CopiesMajConservees = 3;

enum class GenreSauvegarde { Instantane, Maj, AvantRestauration };

QString dossierSauvegardes(const QString &dataDir);
// A free name in the backup folder of `dataDir` for a copy of the file
// `fileName` ("Datas.ABS") of the given kind, stamped `when`.
QString nomSauvegarde(const QString &dataDir, const QString &fileName, GenreSauvegarde genre,
                      const QDateTime &when = QDateTime::currentDateTime());

// Backups of `fileName` in the folder, newest first (by the stamp in their
// names), all kinds together or one kind.
QStringList sauvegardes(const QString &dataDir, const QString &fileName);
QStringList sauvegardes(const QString &dataDir, const QString &fileName, GenreSauvegarde genre);
// The newest backup of `fileName`; empty when there is none.
QString derniereSauvegarde(const QString &dataDir, const QString &fileName);

// True when a snapshot of `fileName` was taken on `day`.
bool instantaneDuJour(const QString &dataDir, const QString &fileName, const QDate &day);

// Takes a snapshot of both files through their open connections, then
// prunes. With `seulementPremierDuJour`, does nothing for a file that already
// has a snapshot of today. Each file is checked first (storage/Integrite.h):
// a damaged one is not copied. False (and `error`) when a copy fails or a
// file is refused.
bool prendInstantane(const QString &dataDir, const QSqlDatabase &main, const QSqlDatabase &qualite,
                     bool seulementPremierDuJour, QStringList *written, QString *error);

// Removes what is beyond the kept numbers, and moves the copies that older
// versions left beside the files ("Datas.ABS.bak-...") into the folder.
void rangeSauvegardes(const QString &dataDir);

// The lock of a command-line run on `dataDir` (see PrefixeVerrouCommande),
// held until it is destroyed; null when it cannot be taken (the command then
// runs without it).
std::unique_ptr<QLockFile> verrouilleCommande(const QString &dataDir);
// True while a command-line run holds its lock on `dataDir`; the locks of
// runs that ended without removing theirs are removed.
bool commandeEnCours(const QString &dataDir);

// Removes what killed copies left in the backup folder: the temporary files
// of a copy ("*.tmp", "*.tmp-journal") and the copy that a restore was
// putting in place beside a file ("Datas.ABS.restauration"). Run at start,
// while the program holds its lock; does nothing while a command-line run
// holds its own.
void nettoieCopiesInachevees(const QString &dataDir);

// Puts a snapshot back: checks it (a sound database of one of the two kinds),
// keeps the current file aside in the backup folder, then replaces it in one
// step (the file is never missing, even if the process is killed), keeping
// the replaced file's permissions and group. The program must not be running. `replaced` receives the path of the file put
// back, `aside` that of the copy of the former one.
bool restaureSauvegarde(const QString &dataDir, const QString &snapshot, QString *replaced,
                        QString *aside, QString *error);

} // namespace olmu::storage
