// Import of a register kept in a workbook (.xlsx) or a CSV file: the file's
// title row mapped to the register's fields, every value checked, the coded
// lists matched by name, what is missing from the open lists created, the
// rows of one incident number grouped as its steps, the incidents already in
// the register skipped. A trial run ("Vérifier", --dry-run) does all of it
// and writes nothing; a real run takes a snapshot of the quality file into
// the backup folder, then writes everything in one transaction: all or
// nothing.
#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace olmu {

// Identifiers of the fields a column can feed, in the order they are offered:
// the register's column names ("NC_DATE", "EN_ETAPE"...), and "NUMERO", the
// incident number of the file (its rows are grouped as one incident's steps;
// the register numbers its new incidents itself).
QStringList ChampsImport();
// What the window shows for a field: "Date (NC_DATE)".
QString LibelleChampImport(const QString &champ);

// A mapping chosen by hand: a title of the file (as written) to a field, or
// to "" to leave that column out. Titles it does not name are matched by
// default.
struct CorrespondanceImport
{
    QMap<QString, QString> parTitre;
};
// A mapping file: {"colonnes": {"Titre": "NC_DATE", "Autre titre": null}}.
bool LitCorrespondance(const QString &fichierJson, CorrespondanceImport *correspondance,
                       QString *erreur);
bool EcritCorrespondance(const QString &fichierJson, const CorrespondanceImport &correspondance,
                         QString *erreur);

// The field of each title ("" when left out): the hand mapping first, then
// the titles of the detailed export, the column names and the register's
// French labels, ignoring case, accents, spaces and punctuation. A field
// taken by an earlier column is not given to a later one.
QStringList AssocieColonnes(const QStringList &titres, const CorrespondanceImport &correspondance);

// The title row of a file (its first row holding a cell); empty with the
// French reason in `erreur` when the file cannot be read or has no row.
QStringList TitresFichier(const QString &fichier, const QString &feuille, QString *erreur);

struct RejetImport
{
    int ligne = 0; // row of the file (1-based, the title row included)
    QString colonne; // title of the column at fault; empty for the whole row
    QString raison;
};

struct ApercuImport
{
    int ligne = 0;
    QString etat; // "À importer", "Déjà présente", "Refusée"
    QStringList valeurs; // one per mapped column, as it will be stored
};

struct ResultatImport
{
    bool ok = false;
    QString erreur; // French message when not ok (nothing was written)
    bool annule = false; // stopped by the user (nothing was written)
    bool essai = false;
    int lues = 0; // data rows read
    int importees = 0; // rows imported (a step each, or an incident without step)
    int dejaPresentes = 0; // rows of incidents already in the register
    int nonConformites = 0; // incidents created
    QStringList services, molecules, personnes; // names added to their lists
    QVector<RejetImport> rejets;
    QStringList titres; // the title row
    QStringList champs; // the field of each title ("" left out)
    QVector<ApercuImport> apercu; // the first rows
    QString sauvegarde; // the snapshot taken before writing
};

struct OptionsImport
{
    QString feuille; // a workbook's sheet; empty: the first
    CorrespondanceImport correspondance;
    bool essai = false; // read and check everything, write nothing
    int lignesApercu = 0; // rows kept in `apercu`
};

// Called now and then with the share of the file read; false stops the
// import (nothing is written then).
using ProgressionImport = std::function<bool(double part)>;

// Imports `fichier` into the register of `dbQualite` (its file lies in
// `dataDir`, whose backup folder receives the snapshot). New incidents are
// numbered after the existing ones, in date order.
ResultatImport ImporteNonConformites(const QSqlDatabase &dbQualite, const QString &dataDir,
                                     const QString &fichier, const OptionsImport &options,
                                     const ProgressionImport &progression = {});

// {"lues", "importees", "deja_presentes", "non_conformites", "essai",
//  "creations": {"services", "molecules", "personnes"},
//  "rejets": [{"ligne", "colonne", "raison"}]}
QByteArray RapportImportJson(const ResultatImport &resultat);
// The same for a person, in a few French lines.
QString RapportImportTexte(const ResultatImport &resultat);

// A workbook of the refused rows of `source` as they were, under their
// title row, with a last column "Motif du refus": fixed, it imports again.
bool EcritLignesRejetees(const QString &source, const QString &feuille,
                         const ResultatImport &resultat, const QString &destination,
                         QString *erreur);

} // namespace olmu
