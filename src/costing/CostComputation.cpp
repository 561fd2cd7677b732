/*
 * Turns one stored calculation into yearly costs: seven components, their total, the shares and
 * the cost of one preparation. Chargeur reads the rows into an EntreesCalcul, and the overload of
 * CalculeResultats that takes it works from memory, without the database. A failed query ends the
 * load with no result and an error text, whereas a count out of range travels along in the inputs
 * and ends up as an incoherent result with its message. The overload on the data module runs
 * ValideSaisie on its tables first, because the loader reads through SQL and not through those
 * table objects.
 */
#include "costing/CostComputation.h"

#include "storage/Datas_dmd.h"
#include "storage/GCode.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <limits>

namespace olmu {

QString cleComposante(Composante c)
{
    switch (c) {
    case Composante::Environnement:
        return QStringLiteral("environnement");
    case Composante::MaterielProduction:
        return QStringLiteral("materiel_production");
    case Composante::MaterielAssocie:
        return QStringLiteral("materiel_associe");
    case Composante::MaterielPrevention:
        return QStringLiteral("materiel_prevention");
    case Composante::PersonnelPreparation:
        return QStringLiteral("personnel_preparation");
    case Composante::PersonnelControle:
        return QStringLiteral("personnel_controle");
    case Composante::PersonnelPrevention:
        return QStringLiteral("personnel_prevention");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // that checks enum switches can point out a component added later.
    return {};
}

QString titreComposante(Composante c)
{
    switch (c) {
    case Composante::Environnement:
        return QStringLiteral("Composante du coût relative à l'environnement de fonctionnement");
    case Composante::MaterielProduction:
        return QStringLiteral("Composante du coût relative au matériel de production");
    case Composante::MaterielAssocie:
        return QStringLiteral("Composante du coût relative au matériel associé");
    case Composante::MaterielPrevention:
        return QStringLiteral("Composante du coût relative au matériel de prévention");
    case Composante::PersonnelPreparation:
        return QStringLiteral("Composante du coût relative au personnel de l'unité de préparation");
    case Composante::PersonnelControle:
        return QStringLiteral("Composante du coût relative au personnel de l'unité de contrôle");
    case Composante::PersonnelPrevention:
        return QStringLiteral("Composante du coût relative au personnel de l'unité de prévention");
    }
    return {};
}

// The letter is what MA_TYPE holds, and the last field decides which component a device is charged
// to. The order here is also the order of the summary rows and of the detail lines within a
// component.
const QList<TypeMateriel> &typesMateriel()
{
    static const QList<TypeMateriel> types = {
        {QLatin1Char('A'), QStringLiteral("Automates"), QStringLiteral("Nom de l'automate :"),
         QStringLiteral("Automate"), Composante::MaterielProduction},
        {QLatin1Char('I'), QStringLiteral("Isolateurs"), QStringLiteral("Nom de l'isolateur :"),
         QStringLiteral("Isolateur"), Composante::MaterielProduction},
        {QLatin1Char('H'), QStringLiteral("Hottes"), QStringLiteral("Nom de la hotte :"),
         QStringLiteral("Hotte"), Composante::MaterielProduction},
        {QLatin1Char('L'), QStringLiteral("Logiciels"), QStringLiteral("Nom du logiciel :"),
         QStringLiteral("Logiciel"), Composante::MaterielAssocie},
        {QLatin1Char('M'), QStringLiteral("Matériels de contrôle"),
         QStringLiteral("Nom du matériel de contrôle :"), QStringLiteral("Matériel de contrôle"),
         Composante::MaterielAssocie},
        {QLatin1Char('P'), QStringLiteral("Matériels de prévention"),
         QStringLiteral("Nom du matériel de prévention :"),
         QStringLiteral("Matériel de prévention"), Composante::MaterielPrevention},
        {QLatin1Char('T'), QStringLiteral("Centrales de traitement de l'air"),
         QStringLiteral("Nom de la centrale de traitement de l'air :"),
         QStringLiteral("Centrale de traitement"), Composante::MaterielAssocie},
    };
    return types;
}

// Gives the end of a salary column name, as in SA_SALAIRE_PUBLIC. The match is exact, accents and
// case included, and any other text, an empty one too, gives ESPIC. The result is pasted into SQL
// text, so it must stay one of these fixed words.
QString colonneSalaire(const QString &typeEtablissement)
{
    if (typeEtablissement == QLatin1String("Public"))
        return QStringLiteral("PUBLIC");
    if (typeEtablissement == QStringLiteral("Privé"))
        return QStringLiteral("PRIVE");
    return QStringLiteral("ESPIC");
}

// Spreads what is not yet written off over the years left. For 100000 over 10 years with 4
// elapsed: 100000 - 10000 * 4 = 60000, divided by 6, gives 10000 a year.
double amortissement(double acquisition, double anneesFonctionnement, double anneesChoix)
{
    if (anneesFonctionnement <= 0 || anneesChoix <= 0)
        return 0;
    const double restant = anneesChoix - anneesFonctionnement;
    // At or past the chosen duration nothing is left to write off; this also keeps the division
    // below away from zero.
    if (restant <= 0)
        return 0;
    return (acquisition - acquisition / anneesChoix * anneesFonctionnement) / restant;
}

QString messageCompteInvalide(const QString &libelle, const QVariant &stocke)
{
    // The stored value as it reads, digits grouped when it is a whole number.
    QString valeur = stocke.toString();
    static const QRegularExpression entier(QStringLiteral("^-?\\d+$"));
    if (entier.match(valeur).hasMatch()) {
        const bool negatif = valeur.startsWith(QLatin1Char('-'));
        QString chiffres = negatif ? valeur.mid(1) : valeur;
        // Works from the right so that an insertion does not shift the positions still to come:
        // 1234567 becomes "1234 567", then "1 234 567". Stopping at i > 0 avoids a leading space
        // for lengths such as 6.
        for (qsizetype i = chiffres.size() - 3; i > 0; i -= 3)
            chiffres.insert(i, QLatin1Char(' '));
        valeur = (negatif ? QStringLiteral("-") : QString()) + chiffres;
    }
    // The form of arg() with several strings replaces the markers in one pass, so a "%1" inside
    // the stored text is shown as it is.
    return QStringLiteral("%1 enregistré (%2) n'est pas valide : valeur entre 0 et %3 attendue")
        .arg(libelle, valeur, formatEntier(double(CompteMaximum)));
}

QString messageIncoherence(qint64 preparationsEtablissement, qint64 preparationsMateriel)
{
    const QChar cr(13);
    return QStringLiteral("Le nombre de préparations de l'établissement (")
        + formatEntier(double(preparationsEtablissement)) + QLatin1Char(')') + cr
        + QStringLiteral(" ne correspond pas au total des préparations de chaque matériel (")
        + formatEntier(double(preparationsMateriel)) + QLatin1Char(')') + cr
        + QStringLiteral("Veuillez rectifier vos données pour pouvoir imprimer les résultats");
}

namespace {

// A null value counts as 0.
double nombre(const QVariant &v)
{
    // Text that does not read as a number also gives 0 here, without a report; counts go through
    // compte instead, which does report it.
    return v.isNull() ? 0.0 : v.toDouble();
}
// A whole number as stored; nothing when it is not one that fits (a text, a
// value beyond 64 bits).
std::optional<qint64> entierStocke(const QVariant &v)
{
    // An unset count is a valid 0, so it raises no message.
    if (v.isNull())
        return 0;
    bool ok = false;
    // Integers skip the detour through double, which is exact only up to 2^53.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return v.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong(&ok);
        if (ok && u <= qulonglong(std::numeric_limits<qint64>::max()))
            return qint64(u);
        return std::nullopt;
    }
    default: {
        // Reals and texts come here: "12" gives 12, and 2.5 gives 3 because llround takes halves
        // away from zero.
        const double d = v.toDouble(&ok);
        // 2^63 itself does not fit: the bound is exclusive.
        if (!ok || !std::isfinite(d) || std::abs(d) >= 9223372036854775808.0)
            return std::nullopt;
        return qint64(std::llround(d));
    }
    }
}
// For post and grid numbers: one that cannot be read becomes 0 silently.
qint64 entier(const QVariant &v)
{
    return entierStocke(v).value_or(0);
}

// A count as entry takes it; one stored beyond (by another tool) is reported
// in `invalides`, and counts as 0.
qint64 compte(const QVariant &v, const QString &libelle, QStringList &invalides)
{
    const std::optional<qint64> n = entierStocke(v);
    if (n && *n >= 0 && *n <= CompteMaximum)
        return *n;
    const QString m = messageCompteInvalide(libelle, v);
    // The message holds the label and the value, so two devices with the same bad count are
    // reported once.
    if (!invalides.contains(m))
        invalides.append(m);
    return 0;
}

// The three staff tables share one layout with their own prefix.
struct TableEquipe
{
    // Table and column names cannot be bound as SQL parameters; they are pasted from these
    // constants, while the calculation number is bound.
    const char *table;
    const char *prefixe; // "PE", "CO", "PR"
    bool grillePersonnalisee; // honours CA_GRILLE
};

// The index of a team is shared by this table, composantesEquipe, and the postes and equipes
// arrays of the inputs, so their orders must stay the same.
constexpr TableEquipe tablesEquipe[3] = {
    {"Personnel", "PE", true},
    {"Controle", "CO", false},
    {"Prevention", "PR", false},
};

// CoutLigneEquipe also indexes this with the Equipe value, so that enumeration has to follow the
// same order.
constexpr Composante composantesEquipe[3] = {
    Composante::PersonnelPreparation,
    Composante::PersonnelControle,
    Composante::PersonnelPrevention,
};

// Serves for one load. equipe depends on m_grille and m_colonne, which run sets beforehand; the
// error text collects in m_erreur and reaches the caller when run gives up.
class Chargeur
{
public:
    Chargeur(const QSqlDatabase &db, qint64 calcul, bool ecrit)
        : m_db(db)
        , m_calcul(calcul)
        , m_ecrit(ecrit)
    { }

    std::optional<EntreesCalcul> run(QString *error);

private:
    bool equipe(int i, EntreesCalcul &e);
    // Returns false so that a step can record its error and leave in one statement.
    bool echec(const QSqlQuery &q)
    {
        m_erreur = q.lastError().text();
        return false;
    }

    QSqlDatabase m_db;
    qint64 m_calcul;
    bool m_ecrit; // the grid fix-up is written
    // 0 stands for the national grid, otherwise the DS_LISTE of a custom list.
    qint64 m_grille = 0;
    QString m_colonne;
    QString m_erreur;
};

std::optional<EntreesCalcul> Chargeur::run(QString *error)
{
    EntreesCalcul e;
    e.calcul = m_calcul;
    // Common way out on failure. The caller's text is written here only, so it keeps its former
    // content after a successful load.
    const auto fin = [&]() -> std::optional<EntreesCalcul> {
        if (error)
            *error = m_erreur;
        return std::nullopt;
    };

    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("Select * from Calcul Where CA_COMPTEUR=:CA_COMPTEUR"));
    q.bindValue(QStringLiteral(":CA_COMPTEUR"), m_calcul);
    if (!q.exec()) {
        echec(q);
        return fin();
    }
    // A query that works but finds no row is a failure too, with its own text.
    if (!q.next()) {
        m_erreur = QStringLiteral("Le calcul n° %1 n'existe pas.").arg(m_calcul);
        return fin();
    }
    e.titre = q.value(QStringLiteral("CA_TITRE")).toString();

    // The establishment's own calculation always uses the national grid;
    // an empty grid means the national one.
    const QVariant grille = q.value(QStringLiteral("CA_GRILLE"));
    m_grille = entier(grille);
    // Both branches end with grid 0; they differ in whether the row is corrected. With grid 5
    // stored on calculation 1, a read-only load prices with 0 and leaves 5 in place, while a
    // writing load stores 0 first.
    if ((grille.isNull() || (m_calcul == 1 && m_grille != 0)) && !m_ecrit) {
        m_grille = 0;
    } else if (grille.isNull() || (m_calcul == 1 && m_grille != 0)) {
        QSqlQuery fix(m_db);
        fix.prepare(QStringLiteral("Update Calcul set CA_GRILLE=0 Where CA_COMPTEUR=:CA_COMPTEUR"));
        fix.bindValue(QStringLiteral(":CA_COMPTEUR"), m_calcul);
        // If the correction cannot be stored the load stops, rather than return figures for a grid
        // that differs from the row.
        if (!fix.exec()) {
            echec(fix);
            return fin();
        }
        m_grille = 0;
    }

    const auto valeur = [&](const char *field) { return nombre(q.value(QLatin1String(field))); };
    // Position i in frais is position i in fraisFonctionnement(), which supplies the column name
    // here and the label in the results.
    for (int i = 0; i < NombreFrais; ++i)
        e.frais[size_t(i)] = valeur(fraisFonctionnement()[size_t(i)].champ);
    e.surface = valeur("CA_FT_SURFACE");
    // Kept as a double because it serves as a divisor later; a rejected count arrives as 0, which
    // the divisions test for.
    e.preparations = double(compte(q.value(QStringLiteral("CA_PREP_ETA")),
                                   QStringLiteral("Le nombre de préparations de l'établissement"),
                                   e.invalides));
    e.preparationsExternalisees = compte(q.value(QStringLiteral("CA_PREP_EXT")),
                                         QStringLiteral("Le nombre de préparations externalisées"),
                                         e.invalides);
    e.controlesEtablissement = compte(q.value(QStringLiteral("CA_CTRL_ETA")),
                                      QStringLiteral("Le nombre de contrôles de l'établissement"),
                                      e.invalides);
    e.controlesExternalises = compte(q.value(QStringLiteral("CA_CTRL_EXT")),
                                     QStringLiteral("Le nombre de contrôles externalisés"),
                                     e.invalides);

    QSqlQuery et(m_db);
    QString typeEtablissement;
    // Not finding a type is no failure: the text stays empty and colonneSalaire then picks ESPIC.
    // With several establishments the lowest ET_COMPTEUR decides.
    if (et.exec(QStringLiteral("Select ET_TYPE from Etablissement order by ET_COMPTEUR limit 1"))
        && et.next())
        typeEtablissement = et.value(0).toString();
    m_colonne = colonneSalaire(typeEtablissement);

    // Has to come after the grid and the salary column are settled, since both shape the queries
    // of equipe.
    for (int i = 0; i < 3; ++i) {
        if (!equipe(i, e))
            return fin();
    }

    QSqlQuery env(m_db);
    // These prices have no calculation filter, so simulations and the real calculation share them.
    if (!env.exec(QStringLiteral("Select EN_NOM, EN_PRIX From Environnement"))) {
        echec(env);
        return fin();
    }
    while (env.next())
        e.prix.append({env.value(0).toString(), nombre(env.value(1))});

    QSqlQuery mat(m_db);
    mat.prepare(QStringLiteral("Select MA_COMPTEUR, MA_NOM, MA_TYPE, MA_CT_ACQUISITION, "
                               "MA_CT_MAINTENANCE, MA_AN_CHOIX, MA_AN_FONCT, MA_NBRE_PREP "
                               "From Materiel Where MA_CALCUL=:MA_CALCUL order by MA_COMPTEUR"));
    mat.bindValue(QStringLiteral(":MA_CALCUL"), m_calcul);
    if (!mat.exec()) {
        echec(mat);
        return fin();
    }
    while (mat.next()) {
        const QString type = mat.value(2).toString();
        // A type is a single letter; a row with an empty or longer one is left out of the costs
        // and of the preparation counts.
        if (type.size() != 1)
            continue;
        EntreeMateriel m;
        m.compteur = mat.value(0).toLongLong();
        m.nom = mat.value(1).toString();
        m.type = type.at(0);
        m.acquisition = nombre(mat.value(3));
        m.maintenance = nombre(mat.value(4));
        m.anneesChoix = nombre(mat.value(5));
        m.anneesFonctionnement = nombre(mat.value(6));
        m.preparations = compte(mat.value(7), QStringLiteral("Le nombre de préparations d'un matériel"),
                                e.invalides);
        e.materiel.append(m);
    }
    return e;
}

// The posts a team uses that the national grid names, then every line with
// the salaries that price it.
bool Chargeur::equipe(int i, EntreesCalcul &e)
{
    const TableEquipe &t = tablesEquipe[i];
    const QString p = QString::fromLatin1(t.prefixe);
    const QString table = QString::fromLatin1(t.table);
    QSqlQuery postes(m_db);
    // The join with Salaire supplies the status text even when a custom list sets the salaries. A
    // post absent from Salaire yields no entry, and its lines are then left out of the results.
    postes.prepare(QStringLiteral("Select distinct %1_TYPE, SA_POSTE From %2, Salaire "
                                  "Where %1_CALCUL=:CALCUL and SA_COMPTEUR=%1_TYPE "
                                  "order by %1_TYPE")
                       .arg(p, table));
    postes.bindValue(QStringLiteral(":CALCUL"), m_calcul);
    if (!postes.exec())
        return echec(postes);
    while (postes.next())
        e.postes[size_t(i)].append({postes.value(0).toLongLong(), postes.value(1).toString()});

    // Salaries by post number: the custom list's rows or the national grid's.
    QHash<qint64, QList<double>> salaires;
    QSqlQuery grille(m_db);
    // Only the preparation team has the flag set, so control and prevention staff are priced on
    // the national grid whatever the calculation selects.
    if (t.grillePersonnalisee && m_grille != 0) {
        grille.prepare(QStringLiteral("Select DS_NUMERO, DS_SALAIRE_%1 from DetailSalaire "
                                      "where DS_LISTE=:DS_LISTE")
                           .arg(m_colonne));
        grille.bindValue(QStringLiteral(":DS_LISTE"), m_grille);
    } else {
        grille.prepare(QStringLiteral("Select SA_COMPTEUR, SA_SALAIRE_%1 from Salaire").arg(m_colonne));
    }
    if (!grille.exec())
        return echec(grille);
    // Appends instead of overwriting: a number found twice in a list keeps both salaries, and the
    // computation counts each of them.
    while (grille.next())
        salaires[entier(grille.value(0))].append(nombre(grille.value(1)));

    QSqlQuery lignes(m_db);
    lignes.prepare(QStringLiteral("Select %1_COMPTEUR, %1_NOM, %1_TYPE, %1_POURCENTAGE From %2 "
                                  "Where %1_CALCUL=:CALCUL order by %1_COMPTEUR")
                       .arg(p, table));
    lignes.bindValue(QStringLiteral(":CALCUL"), m_calcul);
    if (!lignes.exec())
        return echec(lignes);
    while (lignes.next()) {
        EntreeEquipe l;
        l.compteur = lignes.value(0).toLongLong();
        l.nom = lignes.value(1).toString();
        const QVariant poste = lignes.value(2);
        l.poste = entier(poste);
        l.pourcentage = nombre(lignes.value(3));
        // A null post reads as 0 above; without this test it would pick up salaries filed under
        // number 0.
        if (!poste.isNull())
            l.salaires = salaires.value(l.poste);
        e.equipes[size_t(i)].append(l);
    }
    return true;
}

// The share of `montant` in `total`, when the total is above 0.
std::optional<double> partDe(double montant, double total)
{
    // With a total of 0 there is no share at all, which the caller can tell apart from a share of
    // 0. An amount of 50 in 200 gives 25.
    if (total > 0)
        return Arrondi(2, montant / total * 100);
    return std::nullopt;
}

QString libelleLigne(const QString &genre, const QString &nom)
{
    // "Hotte" with the name "H1" gives "Hotte : H1"; a blank name leaves the kind alone.
    return nom.trimmed().isEmpty() ? genre : genre + QStringLiteral(" : ") + nom.trimmed();
}

} // namespace

// The order fixes the index used in EntreesCalcul::frais and the order of the detail lines. Each
// first field must name a column of Calcul, as the loader looks it up by that name, and
// NombreFrais must match the number of entries.
const std::array<FraisFonctionnement, NombreFrais> &fraisFonctionnement()
{
    static const std::array<FraisFonctionnement, NombreFrais> frais = {{
        {"CA_FT_DECONTAMINATION", QStringLiteral("Décontamination aérienne")},
        {"CA_FT_COMPTAGE", QStringLiteral("Comptage particulaire en continu")},
        {"CA_FT_DECHET", QStringLiteral("Gestion des déchets cytotoxiques")},
        {"CA_FT_ISOLATEUR", QStringLiteral("Consommation isolateur")},
        {"CA_FT_HOTTE", QStringLiteral("Consommation hotte")},
        {"CA_FT_AUTOMATE", QStringLiteral("Consommation automate")},
        {"CA_FT_PREPARATION", QStringLiteral("Consommation liée à la préparation")},
        {"CA_FT_CONTROLE", QStringLiteral("Consommation liée au contrôle")},
        {"CA_FT_HYGIENE", QStringLiteral("Consommation liée à l'hygiène")},
        {"CA_FT_TRANSPORT", QStringLiteral("Coûts liés au transport interne")},
        {"CA_FT_EXTERNALISATION", QStringLiteral("Coûts liés à l'externalisation")},
    }};
    return frais;
}

// May write: an unset grid, or a custom one on calculation 1, is set to 0 in the database before
// the figures are read.
std::optional<EntreesCalcul> ChargeEntrees(const QSqlDatabase &db, qint64 calcul, QString *error)
{
    Chargeur c(db, calcul, true);
    return c.run(error);
}

// Gives the same inputs as ChargeEntrees but leaves the database unchanged, which suits a mere
// display.
std::optional<EntreesCalcul> LitEntrees(const QSqlDatabase &db, qint64 calcul, QString *error)
{
    Chargeur c(db, calcul, false);
    return c.run(error);
}

namespace {

// Recomputes the whole calculation for one line, because the line's share depends on the total. It
// loads with LitEntrees, so asking for a line writes nothing.
std::optional<LigneCout> coutLigne(const QSqlDatabase &db, qint64 calcul, qint64 ligne,
                                   const QList<Composante> &composantes)
{
    const std::optional<EntreesCalcul> e = LitEntrees(db, calcul);
    if (!e || ligne <= 0)
        return std::nullopt;
    const ResultatsCout r = CalculeResultats(*e);
    for (const LigneCout &l : r.lignes) {
        // Row numbers come from four separate tables and can coincide, so the component is needed
        // to tell a device from a staff member with the same number.
        if (l.compteur == ligne && composantes.contains(l.composante))
            return l;
    }
    return std::nullopt;
}

} // namespace

std::optional<LigneCout> CoutLigneMateriel(const QSqlDatabase &db, qint64 calcul, qint64 ligne)
{
    // The caller knows the row but not its type, hence the three components that equipment can
    // fall under.
    return coutLigne(db, calcul, ligne,
                     {Composante::MaterielProduction, Composante::MaterielAssocie,
                      Composante::MaterielPrevention});
}

std::optional<LigneCout> CoutLigneEquipe(const QSqlDatabase &db, qint64 calcul, Equipe equipe,
                                         qint64 ligne)
{
    return coutLigne(db, calcul, ligne, {composantesEquipe[int(equipe)]});
}

// Order matters here: staff, environment and equipment fill the components, then comes the total,
// and only then the shares that divide by it. Amounts are left unrounded along the way.
ResultatsCout CalculeResultats(const EntreesCalcul &e)
{
    ResultatsCout r;
    r.calcul = e.calcul;
    r.titre = e.titre;
    // Detail lines wait here by component until the total is known, then go into r.lignes in
    // component order.
    std::array<QList<LigneCout>, NombreComposantes> lignes;

    // Staff: one summary row per post used, the sum of its lines.
    for (int i = 0; i < 3; ++i) {
        const Composante c = composantesEquipe[i];
        QList<LignePersonnel> &resume = i == 0 ? r.personnel : i == 1 ? r.controle : r.prevention;
        double total = 0;
        for (const PosteUtilise &poste : e.postes[size_t(i)]) {
            LignePersonnel ligne;
            ligne.poste = poste.poste;
            ligne.statut = poste.statut;
            QStringList pourcentages;
            for (const EntreeEquipe &l : e.equipes[size_t(i)]) {
                // A line whose post is not among the posts read matches no pass of the outer loop,
                // so it adds neither cost nor detail.
                if (l.poste != poste.poste)
                    continue;
                double cout = 0;
                // One pass per salary found: a line at 50 % with salaries 40000 and 44000 counts 2
                // in nombre and costs 20000 + 22000 = 42000. Without a salary it counts 0 and
                // costs 0, but its detail line is still added.
                for (double salaire : l.salaires) {
                    ligne.nombre += 1;
                    cout = cout + salaire * (l.pourcentage / 100);
                    ligne.coutTotal = ligne.coutTotal + salaire * (l.pourcentage / 100);
                }
                // Halves go to the even neighbour: 12.5 -> 12, 13.5 -> 14.
                if (l.pourcentage > 0)
                    pourcentages.append(QString::number(qint64(std::nearbyint(l.pourcentage))));
                LigneCout detail;
                detail.composante = c;
                detail.libelle = libelleLigne(poste.statut, l.nom);
                detail.montant = cout;
                detail.compteur = l.compteur;
                lignes[size_t(c)].append(detail);
            }
            // Lines at 100 and 50 read "100 - 50". A line at 0 % is missing from this text even
            // though it was counted in nombre.
            ligne.pourcentages = pourcentages.join(QStringLiteral(" - "));
            resume.append(ligne);
            total = total + ligne.coutTotal;
        }
        r.composantes[size_t(c)] = total;
    }

    // Environment: the eleven yearly costs and the energy of the surface.
    double fixe = 0;
    for (int i = 0; i < NombreFrais; ++i) {
        fixe = fixe + e.frais[size_t(i)];
        LigneCout detail;
        detail.libelle = fraisFonctionnement()[size_t(i)].libelle;
        detail.montant = e.frais[size_t(i)];
        lignes[size_t(Composante::Environnement)].append(detail);
    }
    double energie = 0;
    // Each price applies to the full surface: prices 10 and 5 on a surface of 200 give 2000 + 1000
    // = 3000.
    for (const PrixEnvironnement &p : e.prix)
        energie = energie + p.prix * e.surface;
    r.energie = energie;
    r.composantes[size_t(Composante::Environnement)] = fixe + energie;
    {
        LigneCout detail;
        detail.libelle = QStringLiteral("Coût énergie");
        detail.montant = energie;
        // Put in front, so that energy heads the environment lines, before the eleven costs
        // already added.
        lignes[size_t(Composante::Environnement)].prepend(detail);
    }

    r.preparationsEtablissement = qint64(std::llround(e.preparations));
    r.preparationsExternalisees = e.preparationsExternalisees;
    r.controlesEtablissement = e.controlesEtablissement;
    r.controlesExternalises = e.controlesExternalises;

    // Equipment, one summary row per type letter present.
    for (const TypeMateriel &type : typesMateriel()) {
        LigneMateriel ligne;
        ligne.type = type.lettre;
        ligne.appareil = type.resume;
        bool present = false;
        for (const EntreeMateriel &m : e.materiel) {
            if (m.type != type.lettre)
                continue;
            present = true;
            ligne.nombre += 1;
            const double amort
                = amortissement(m.acquisition, m.anneesFonctionnement, m.anneesChoix);
            ligne.coutTotal = ligne.coutTotal + (amort + m.maintenance);
            ligne.preparations += m.preparations;
            LigneCout detail;
            detail.composante = type.composante;
            detail.libelle = libelleLigne(type.resume, m.nom);
            detail.montant = amort + m.maintenance;
            detail.amortissement = amort;
            detail.maintenance = m.maintenance;
            detail.compteur = m.compteur;
            lignes[size_t(type.composante)].append(detail);
        }
        // A type without devices gets no row, as opposed to a row of zeros.
        if (!present)
            continue;
        // Divides by the establishment's preparations, not by those of the devices: 12000 over
        // 4000 preparations gives 3.
        ligne.cout = e.preparations > 0 ? ligne.coutTotal / e.preparations : 0.0;
        double &composante = r.composantes[size_t(type.composante)];
        composante = composante + ligne.coutTotal;
        switch (type.composante) {
        case Composante::MaterielProduction:
            r.materielProduction.append(ligne);
            // Only production equipment enters the count checked at the end; preparations entered
            // on other equipment show in their own row alone.
            r.preparationsMateriel += ligne.preparations;
            break;
        case Composante::MaterielAssocie:
            r.materielAssocie.append(ligne);
            break;
        default:
            r.materielPrevention.append(ligne);
            break;
        }
    }

    // Total, in the order of the page's formula.
    r.total = r.composante(Composante::MaterielProduction)
        + r.composante(Composante::MaterielAssocie) + r.composante(Composante::MaterielPrevention)
        + r.composante(Composante::PersonnelPreparation)
        + r.composante(Composante::PersonnelControle) + r.composante(Composante::Environnement)
        + r.composante(Composante::PersonnelPrevention);

    // Shares.
    for (Composante c : toutesComposantes())
        r.parts[size_t(c)] = partDe(r.composante(c), r.total);
    for (Composante c : toutesComposantes()) {
        for (LigneCout &l : lignes[size_t(c)]) {
            l.part = partDe(l.montant, r.total);
            r.lignes.append(l);
        }
    }

    // Cost of one preparation.
    r.coutPreparation = e.preparations > 0 ? r.total / e.preparations : 0.0;

    // Consistency of the preparation counts.
    if (!e.invalides.isEmpty()) {
        r.coherent = false;
        r.message = e.invalides.join(QChar(13)) + QChar(13)
            + QStringLiteral("Veuillez rectifier vos données pour pouvoir imprimer les résultats");
        return r;
    }
    // An establishment with 1200 preparations is coherent when its production devices add up to
    // 1200, for example 700 and 500. Two zeros agree as well.
    r.coherent = r.preparationsMateriel == r.preparationsEtablissement;
    if (!r.coherent)
        r.message = messageIncoherence(r.preparationsEtablissement, r.preparationsMateriel);
    return r;
}

// Goes through ChargeEntrees, so it may correct the stored grid; on failure the text in error
// comes from the loader.
std::optional<ResultatsCout> CalculeResultats(const QSqlDatabase &db, qint64 calcul, QString *error)
{
    const std::optional<EntreesCalcul> e = ChargeEntrees(db, calcul, error);
    if (!e)
        return std::nullopt;
    return CalculeResultats(*e);
}

std::optional<ResultatsCout> CalculeResultats(TdmdDatas *dm, QString *error)
{
    DataTable *calcul = dm->tblCalcul;
    // These calls come before the SQL reads below, which do not look at the table objects.
    ValideSaisie(dm->tblEtablissement);
    ValideSaisie(dm->tblPersonnel);
    ValideSaisie(dm->tblControle);
    ValideSaisie(dm->tblPrevention);
    ValideSaisie(dm->tblMateriel);
    ValideSaisie(calcul);
    const qint64 id = calcul->currentKey();
    // Keys start at 1 here; 0 or less is taken as no current calculation, and nothing is loaded.
    if (id <= 0) {
        if (error)
            *error = QStringLiteral("Aucun calcul n'est sélectionné.");
        return std::nullopt;
    }
    // The grid fix-up goes through the table object so that its row stays
    // up to date; the routine below then finds nothing left to change.
    if (calcul->isNull(QStringLiteral("CA_GRILLE"))
        || (id == 1 && calcul->integer(QStringLiteral("CA_GRILLE")) != 0)) {
        calcul->setValue(QStringLiteral("CA_GRILLE"), 0);
        calcul->post();
    }
    return CalculeResultats(dm->dbMain(), id, error);
}

} // namespace olmu
