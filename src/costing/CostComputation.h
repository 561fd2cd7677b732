// The cost of one injectable preparation for one calculation: the seven
// yearly cost components, their shares, the cost of one preparation, the six
// summary tables and the consistency check of the preparation counts.
//
// The computation reads the stored rows; apart from the salary-grid fix-up of
// the establishment's own calculation (number 1 always uses the national grid,
// an empty grid becomes 0) it writes nothing.
#pragma once

#include "costing/CalculStore.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>

namespace olmu {

class TdmdDatas;

// The seven components, in the order of the "Résultats" page.
enum class Composante {
    Environnement,
    MaterielProduction,
    MaterielAssocie,
    MaterielPrevention,
    PersonnelPreparation,
    PersonnelControle,
    PersonnelPrevention,
};
constexpr int NombreComposantes = 7;
constexpr std::array<Composante, NombreComposantes> toutesComposantes()
{
    return {Composante::Environnement,        Composante::MaterielProduction,
            Composante::MaterielAssocie,      Composante::MaterielPrevention,
            Composante::PersonnelPreparation, Composante::PersonnelControle,
            Composante::PersonnelPrevention};
}
// Machine name of a component ("environnement", "materiel_production", ...).
QString cleComposante(Composante c);
// Title of a component as printed ("Composante du coût relative au matériel de production").
QString titreComposante(Composante c);

// One row of an equipment summary table: one type letter of the calculation.
struct LigneMateriel
{
    QChar type; // A, I, H, L, M, T or P
    QString appareil; // summary label ("Isolateur")
    qint64 nombre = 0; // lines of that type
    double coutTotal = 0; // the type's yearly cost
    double cout = 0; // what one preparation of the establishment bears for the type
    qint64 preparations = 0;
};

// One row of a staff summary table: one post used by the calculation.
struct LignePersonnel
{
    qint64 poste = 0; // SA_COMPTEUR
    QString statut; // SA_POSTE
    qint64 nombre = 0; // lines of that post
    double coutTotal = 0; // yearly cost of those lines
    QString pourcentages; // "100 - 50"
};

// One line of the calculation with its own yearly cost: an equipment line
// (its amortisation and maintenance), a staff line, or one of the environment
// costs (the eleven operating costs and the energy of the surface). The lines
// of a component add up to it.
struct LigneCout
{
    Composante composante = Composante::Environnement;
    QString libelle; // "Isolateur : Isolateur 4 gants", "Pharmacien : Dupont", "Coût énergie"
    double montant = 0; // yearly cost
    std::optional<double> part; // share of the total in percent (2 decimals); none when the total is not above 0
    double amortissement = 0; // equipment lines only
    double maintenance = 0; // equipment lines only
    qint64 compteur = 0; // MA_, PE_, CO_ or PR_COMPTEUR; 0 for an environment cost
};

struct ResultatsCout
{
    qint64 calcul = 0;
    QString titre;

    std::array<double, NombreComposantes> composantes {};
    double total = 0;
    // Shares in percent rounded to 2 decimals; none when the total is not above 0.
    std::array<std::optional<double>, NombreComposantes> parts {};

    double energie = 0; // surface x sum of the prices per m²
    qint64 preparationsEtablissement = 0;
    qint64 preparationsExternalisees = 0;
    qint64 controlesEtablissement = 0;
    qint64 controlesExternalises = 0;
    double coutPreparation = 0; // total / preparations of the establishment, not rounded

    qint64 preparationsMateriel = 0; // preparations declared on production equipment
    // False when the counts disagree or one of them is stored outside what
    // entry accepts (it then counts as 0 here).
    bool coherent = true;
    QString message; // lines separated by a carriage return; empty when coherent

    QList<LigneMateriel> materielProduction;
    QList<LigneMateriel> materielAssocie;
    QList<LigneMateriel> materielPrevention;
    QList<LignePersonnel> personnel;
    QList<LignePersonnel> controle;
    QList<LignePersonnel> prevention;

    // Every line's own cost, by component (in the order of toutesComposantes),
    // then as the summary rows list them.
    QList<LigneCout> lignes;

    double composante(Composante c) const { return composantes[size_t(c)]; }
    std::optional<double> part(Composante c) const { return parts[size_t(c)]; }
};

// Type letters of the equipment editor and the computation.
struct TypeMateriel
{
    QChar lettre;
    QString onglet; // "Isolateurs"
    QString libelleNom; // "Nom de l'isolateur :"
    QString resume; // "Isolateur"
    Composante composante;
};
// In the order of the editor's tabs: A, I, H, L, M, P, T.
const QList<TypeMateriel> &typesMateriel();

// The salary column for an establishment kind: "PUBLIC", "PRIVE" or "ESPIC"
// (anything but "Public" and "Privé" uses the ESPIC column).
QString colonneSalaire(const QString &typeEtablissement);

// The yearly amortisation of one equipment line: straight-line over the
// chosen number of years, charged while the years in operation are above 0
// and below the chosen number; nothing when the chosen number is not above 0.
double amortissement(double acquisition, double anneesFonctionnement, double anneesChoix);

// The largest count (of preparations, of controls) that entry accepts.
inline constexpr qint64 CompteMaximum = 1000000000;
// The message of a count stored outside 0..CompteMaximum (entered by another
// tool): `libelle` names it ("Le nombre de préparations de l'établissement"),
// `stocke` is the stored value as it reads.
QString messageCompteInvalide(const QString &libelle, const QVariant &stocke);

// The consistency message (three lines joined by "\r").
QString messageIncoherence(qint64 preparationsEtablissement, qint64 preparationsMateriel);

// ---- inputs -------------------------------------------------------------

// The eleven yearly operating costs of the environment component, in the
// order of its sum: the field and the label of the printed results.
struct FraisFonctionnement
{
    const char *champ; // "CA_FT_DECONTAMINATION"
    QString libelle; // "Décontamination aérienne"
};
constexpr int NombreFrais = 11;
const std::array<FraisFonctionnement, NombreFrais> &fraisFonctionnement();

struct EntreeMateriel
{
    qint64 compteur = 0;
    QString nom;
    QChar type;
    double acquisition = 0, maintenance = 0, anneesChoix = 0, anneesFonctionnement = 0;
    qint64 preparations = 0;
};

struct EntreeEquipe
{
    qint64 compteur = 0;
    QString nom;
    qint64 poste = 0;
    double pourcentage = 0;
    // Yearly full-time cost of the post for the establishment's kind, one per
    // row of the salary grid that prices the line (usually one; none when the
    // grid has no row for the post, and the line then counts for nothing).
    QList<double> salaires;
};

struct PosteUtilise
{
    qint64 poste = 0; // SA_COMPTEUR
    QString statut; // SA_POSTE
};

struct PrixEnvironnement
{
    QString nom;
    double prix = 0; // per m² and per year
};

// Everything the computation reads of one calculation, read once from the
// main file; the computation itself works on these values only, so that a
// caller may move one of them and compute again without writing anything.
struct EntreesCalcul
{
    qint64 calcul = 0;
    QString titre;
    std::array<double, NombreFrais> frais {};
    double surface = 0;
    QList<PrixEnvironnement> prix;
    double preparations = 0; // CA_PREP_ETA
    qint64 preparationsExternalisees = 0, controlesEtablissement = 0, controlesExternalises = 0;
    QList<EntreeMateriel> materiel; // known type letters only, in MA_COMPTEUR order
    // Per team (Equipe): the posts used that the grid names, by post number,
    // and every line in its counter order.
    std::array<QList<PosteUtilise>, 3> postes;
    std::array<QList<EntreeEquipe>, 3> equipes;
    // Counts stored outside what entry accepts (they count as 0): their messages.
    QStringList invalides;
};

// Reads the inputs of calculation `calcul` (after the salary-grid fix-up,
// which is the one write). Nothing when the calculation does not exist.
std::optional<EntreesCalcul> ChargeEntrees(const QSqlDatabase &db, qint64 calcul,
                                           QString *error = nullptr);

// The same without writing anything: the grid fix-up is applied to the
// values read only (for a figure shown while the user edits).
std::optional<EntreesCalcul> LitEntrees(const QSqlDatabase &db, qint64 calcul,
                                        QString *error = nullptr);

// The computation proper, on values already read.
ResultatsCout CalculeResultats(const EntreesCalcul &entrees);

// Computes calculation `calcul` of the main file. Nothing when the
// calculation does not exist (`error` then holds the French message).
std::optional<ResultatsCout> CalculeResultats(const QSqlDatabase &db, qint64 calcul,
                                              QString *error = nullptr);

// The own cost of one stored line of calculation `calcul`, computed without
// writing: an equipment line (MA_COMPTEUR) or a staff line of a team. Nothing
// when the line does not count (unknown type letter, post not in the grid).
std::optional<LigneCout> CoutLigneMateriel(const QSqlDatabase &db, qint64 calcul, qint64 ligne);
std::optional<LigneCout> CoutLigneEquipe(const QSqlDatabase &db, qint64 calcul, Equipe equipe,
                                         qint64 ligne);

// Computes the data module's current calculation, after posting the pending
// edits of the establishment, the calculation and its line tables.
std::optional<ResultatsCout> CalculeResultats(TdmdDatas *dm, QString *error = nullptr);

} // namespace olmu
