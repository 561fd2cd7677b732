// The full check of the two database files, kept off their opening (which
// only checks the header, the layout and the journal): the engine's quick or
// integrity check, run through a read-only connection of its own, so that it
// may run on any thread while the program works on the files. It runs after
// the main window shows, before each daily snapshot, at a start that follows
// a run that did not end cleanly, and on demand (olmu-cli check).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

namespace olmu::storage {

enum class Controle {
    Rapide, // PRAGMA quick_check: every page and record, not the indexes' content
    Complet // PRAGMA integrity_check: the indexes checked against their tables too
};

struct EtatFichier
{
    enum Etat {
        Sain,
        Endommage, // the check found problems, or the engine found the file corrupt
        NonVerifie // the check could not run (file busy, missing, interrupted)
    };
    QString chemin; // absolute path
    Etat etat = NonVerifie;
    QString detail; // the problems found (first ten) or why the check did not run

    bool sain() const { return etat == Sain; }
    bool endommage() const { return etat == Endommage; }
};

// Checks the file at `path`. `arret`, when given and set from another
// thread, interrupts the check (the file is then NonVerifie).
EtatFichier verifieFichier(const QString &path, Controle controle = Controle::Rapide,
                           const std::atomic_bool *arret = nullptr);

// Both files of `dataDir` ("Datas.ABS" then "Qualite.ABS"), those present.
QList<EtatFichier> verifieFichiers(const QString &dataDir, Controle controle = Controle::Rapide,
                                   const std::atomic_bool *arret = nullptr);

// The French message of a damaged file: it names the file, its latest backup
// and the command that puts it back, then the problems found.
QString messageEndommage(const EtatFichier &etat);

// What the check of a start does: both files checked, then, when
// `instantane` is set, the snapshot of the day taken of each sound file that
// has none yet (a damaged file is never copied into the backups).
struct VerificationDemarrage
{
    QList<EtatFichier> etats;
    QStringList ecrits; // snapshots written
    QString erreurSauvegarde; // a snapshot that could not be written
    QList<EtatFichier> endommages() const;
};
VerificationDemarrage verifieEtSauvegarde(const QString &dataDir, bool instantane,
                                          const std::atomic_bool *arret = nullptr);

} // namespace olmu::storage
