// Every file the program writes for the user goes through here: exports,
// reports, images, charts, backups, "Majs.txt", the command line's --out.
//
//   - The target is checked first (refusSortie): never one of the program's
//     own files (the two data files and their journals, the settings file,
//     the lock file, anything inside "Sauvegardes" or "MajAncien", the
//     program itself), compared after resolving links, with names compared
//     without case and without the trailing dots and spaces that Windows
//     ignores; never a folder, a device or a pipe: only a regular file is
//     ever replaced.
//   - The content goes to a new temporary file in the target's folder; only
//     once every write has succeeded is it renamed over the target in one
//     step. A failed or abandoned output leaves nothing behind, and a file
//     that was there stays as it was.
//
//   FichierSortie sortie(chemin);
//   if (!sortie.ouvre(&erreur)) return false;
//   QPdfWriter pdf(sortie.appareil());  ...
//   return sortie.valide(&erreur);
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QIODevice;

namespace olmu::storage {

// Folders whose program files are protected: each data folder in use (the
// data module adds its own) and the program's own folder (always).
void protegeDossier(const QString &dir);
// The folders protected, as given (the program's folder first).
QStringList dossiersProteges();

enum class Destination {
    Utilisateur, // a file the user named
    Sauvegarde, // a copy the program keeps in its backup folder
};

// Why `target` cannot receive an output: empty when it can.
QString refusSortie(const QString &target, Destination destination = Destination::Utilisateur);

class FichierSortie
{
public:
    explicit FichierSortie(const QString &target,
                           Destination destination = Destination::Utilisateur);
    ~FichierSortie(); // an output not validated is removed
    FichierSortie(const FichierSortie &) = delete;
    FichierSortie &operator=(const FichierSortie &) = delete;

    // Checks the target and creates the temporary file, open for writing.
    bool ouvre(QString *error = nullptr);
    // The temporary file: every write to it is checked (a failed write,
    // a full disk, fails valide()).
    QIODevice *appareil() const;
    // Its path, for writers that take a file name: call fermeTemporaire()
    // first, then let them write it.
    QString temporaire() const;
    void fermeTemporaire();
    // The file the output will replace or create (links resolved).
    QString cible() const;

    // Closes the temporary file, checks that every write succeeded and the
    // target again, and renames it over the target. `ecritureReussie` false
    // (the writer reported a failure) abandons the output.
    bool valide(QString *error = nullptr, bool ecritureReussie = true);
    // Removes the temporary file.
    void abandonne();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace olmu::storage
