// Creation of the missing tables and upgrade of older database files.
//
// The write lock is taken first (BEGIN IMMEDIATE, waiting a few seconds for
// another program to let go), so that the checks, the copy and the changes
// all see one state of the file. Then:
//   - a file that is not a database of the engine, or lacks the tables of its
//     kind, is refused and left as it is;
//   - a damaged file (quick check) is refused and left as it is: the check
//     runs when asked for (`verifie`) and always before anything is written;
//   - each step is guarded by its own check, whose errors are errors, so a
//     second opening changes nothing;
//   - only when something will change is a copy taken, with the engine's
//     online backup, into the backup folder
//     (Sauvegardes/Datas-maj-YYYYMMDD-HHMMSS.ABS); it is read through a
//     connection of its own (the engine copies nothing from a connection in
//     a write transaction) while the write lock is held, so it shows the very
//     state that the checks saw;
//   - the changes run in the same transaction and are committed together.
// A table the upgrade creates for a reference list (Molecule, TypePrevention)
// receives the rows delivered with the program; calculation passwords stored
// in the clear by older versions are replaced by their hash.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace olmu::storage {

enum class EchecOuverture {
    Aucun,
    Occupe, // another program holds the file
    Invalide, // not a database of the engine, or not of its kind
    Endommage, // the quick check found damage
    LectureSeule, // changes needed, file cannot be written
    Autre // a statement failed
};

struct UpgradeResult
{
    bool ok = true;
    EchecOuverture echec = EchecOuverture::Aucun;
    QString error; // French message naming the file when !ok
    QString detail; // the engine's reason, when there is one
    QStringList applied; // short descriptions of the steps that ran
    QString backupPath; // empty when nothing had to change
    bool lectureSeule = false; // the file could only be opened for reading

    // The message and its detail, as shown to the user.
    QString texteComplet() const;
};

// Main file "Datas.ABS": creates Prevention, TypePrevention, PreventionDetail,
// PersonnelDetail and ControleDetail when missing; hashes clear passwords.
UpgradeResult upgradeMainFile(QSqlDatabase db, const QString &filePath, bool verifie = false);

// Quality file "Qualite.ABS": Service index, the NC_MOLECULE, NC_POSOLOGIE and
// NC_ANTICIPATION columns with their indexes, the Molecule table, and the
// PE_TERMINEE column with its index.
UpgradeResult upgradeQualityFile(QSqlDatabase db, const QString &filePath,
                                 bool verifie = false);

// How long the opening waits for another program to release a file.
inline constexpr int AttenteVerrouMs = 3000;

// "Le fichier de données "<path>" n'existe pas, l'application va se terminer !"
QString missingFileMessage(const QString &path);

} // namespace olmu::storage
