// Creation of the missing tables and upgrade of older database files.
// Each step is guarded by its own test, so a second opening changes nothing.
// Before a file is changed, a copy of it is kept beside it
// ("<file>.bak-YYYYMMDD-HHMMSS"); the changes run in one transaction.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace olmu::storage {

struct UpgradeResult
{
    bool ok = true;
    QString error; // the engine's message when !ok
    QStringList applied; // short descriptions of the steps that ran
    QString backupPath; // empty when nothing had to change
};

// Main file "Datas.ABS": creates Prevention, TypePrevention, PreventionDetail,
// PersonnelDetail and ControleDetail when missing.
UpgradeResult upgradeMainFile(QSqlDatabase db, const QString &filePath);

// Quality file "Qualite.ABS": Service index, the NC_MOLECULE, NC_POSOLOGIE and
// NC_ANTICIPATION columns with their indexes, the Molecule table, and the
// PE_TERMINEE column with its index.
UpgradeResult upgradeQualityFile(QSqlDatabase db, const QString &filePath);

// "Le fichier de données "<path>" n'existe pas, l'application va se terminer !"
QString missingFileMessage(const QString &path);

} // namespace olmu::storage
