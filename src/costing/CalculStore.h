// Rules on the stored calculations: duplication and deletion (each in one
// transaction), the posts offered on the staff pages, the surface caption,
// the lock password and the prevention-type selections of the staff lines.
#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace olmu {

// The three staff tables of a calculation.
enum class Equipe { Preparation, Controle, Prevention };

struct DescriptionEquipe
{
    QString table; // "Personnel"
    QString prefixe; // "PE"
    QString tableDetail; // "PersonnelDetail"
    QString lienDetail; // "PN_PERSONNEL"
    QString prefixeDetail; // "PN"
};
const DescriptionEquipe &descriptionEquipe(Equipe equipe);

// Number of staff lines of a calculation on each post (post number -> lines).
QHash<qint64, int> LignesParPoste(const QSqlDatabase &db, Equipe equipe, qint64 calcul);

// ---- posts --------------------------------------------------------------

struct Poste
{
    qint64 numero = 0; // SA_COMPTEUR
    QString nom; // SA_POSTE
};

// ET_TYPE of the establishment row ("" when there is none).
QString TypeEtablissement(const QSqlDatabase &db);

// Named posts of the national grid offered for an establishment kind, in
// SA_COMPTEUR order: "Public", "Privé" and "ESPIC" keep the posts flagged for
// that kind, any other kind gets every named post.
QList<Poste> PostesEtablissement(const QSqlDatabase &db, const QString &typeEtablissement);

// A staff line whose post the establishment's kind does not offer: the
// staff pages do not show it and the salary grid gives it no salary for that
// kind, so it counts 0 € until it is typed again under an offered post.
struct LigneHorsPoste
{
    qint64 calcul = 0; // CA_COMPTEUR
    QString titre; // CA_TITRE
    Equipe equipe = Equipe::Preparation;
    qint64 poste = 0; // SA_COMPTEUR
    QString nomPoste; // SA_POSTE ("" when the post is not in the grid)
    QString nom; // name of the line
};

// Staff lines of every calculation standing on a post that
// `typeEtablissement` does not offer (see PostesEtablissement), by
// calculation, then team, post and line.
QList<LigneHorsPoste> LignesHorsPostes(const QSqlDatabase &db, const QString &typeEtablissement);
// The message that lists them after the kind changed; "" when there is none.
QString messageLignesHorsPostes(const QString &typeEtablissement,
                                const QList<LigneHorsPoste> &lignes);

// ---- environment ---------------------------------------------------------

// "Base (chauffage 23,05 €/m², eau 3,5 €/m², électricité 10,75 €/m²)":
// the named, priced rows of Environnement sorted by name, prices in their
// shortest French form; "Base ()" when there is none.
QString LegendeSurface(const QSqlDatabase &db);

// ---- lock password -------------------------------------------------------

// The salted hash stored in CA_PASSE; an empty password stays empty.
QString HashMotDePasse(const QString &motDePasse);
// True when `saisi` is the password of a calculation whose CA_PASSE is
// `stocke`. An empty stored password matches only an empty entry. A value
// stored in the clear by an earlier version is compared exactly.
bool VerifieMotDePasse(const QString &saisi, const QString &stocke);

// ---- duplication and deletion ---------------------------------------------

// Copies calculation `source` into a new simulation titled "Simulation (Copie)"
// (CA_TYPE "S", same lock and password hash, same grid) with copies of its
// equipment lines, of its three kinds of staff lines and of their stored
// prevention-type selections. One transaction. Returns the new CA_COMPTEUR,
// 0 on failure (`error` set).
qint64 DupliqueCalcul(const QSqlDatabase &db, qint64 source, QString *error = nullptr);

// The refusal shown for the establishment's own calculation.
QString messageSuppressionRefusee();

// Deletes a simulation with all its lines and the selections of its staff
// lines, in one transaction. Refuses (false, `error` = the refusal message)
// for the establishment's own calculation (CA_TYPE "C").
bool SupprimeCalcul(const QSqlDatabase &db, qint64 calcul, QString *error = nullptr);

// Deletes one staff line and its stored selection, in one transaction.
bool SupprimeLigneEquipe(const QSqlDatabase &db, Equipe equipe, qint64 ligne,
                         QString *error = nullptr);

// ---- prevention-type selections -------------------------------------------

struct ChoixTypePrevention
{
    qint64 type = 0; // TP_COMPTEUR
    QString nom; // TP_NOM
    bool selection = false;
    double pourcentage = 0;
};

// Every prevention type, ordered by name, none selected.
QList<ChoixTypePrevention> ListeTypesPrevention(const QSqlDatabase &db);

// The stored selection of one staff line: type -> percentage.
QHash<qint64, double> ChargeSelection(const QSqlDatabase &db, Equipe equipe, qint64 ligne);

// Applies the stored selection of `ligne` to `liste` (selection and percentage).
void AppliqueSelection(QList<ChoixTypePrevention> &liste, const QHash<qint64, double> &selection);

// Replaces the stored selection of `ligne` by the selected rows of `liste`,
// in one transaction. Nothing is done for a line that is not stored (<= 0).
bool EnregistreSelection(const QSqlDatabase &db, Equipe equipe, qint64 ligne,
                         const QList<ChoixTypePrevention> &liste, QString *error = nullptr);

} // namespace olmu
