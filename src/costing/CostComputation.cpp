#include "costing/CostComputation.h"

#include "storage/Datas_dmd.h"
#include "storage/GCode.h"

#include <QSet>
#include <QSqlError>
#include <QRegularExpression>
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

QString colonneSalaire(const QString &typeEtablissement)
{
    if (typeEtablissement == QLatin1String("Public"))
        return QStringLiteral("PUBLIC");
    if (typeEtablissement == QStringLiteral("Privé"))
        return QStringLiteral("PRIVE");
    return QStringLiteral("ESPIC");
}

double amortissement(double acquisition, double anneesFonctionnement, double anneesChoix)
{
    if (anneesFonctionnement <= 0 || anneesChoix <= 0)
        return 0;
    const double restant = anneesChoix - anneesFonctionnement;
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
        for (qsizetype i = chiffres.size() - 3; i > 0; i -= 3)
            chiffres.insert(i, QLatin1Char(' '));
        valeur = (negatif ? QStringLiteral("-") : QString()) + chiffres;
    }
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
    return v.isNull() ? 0.0 : v.toDouble();
}
// A whole number as stored; nothing when it is not one that fits (a text, a
// value beyond 64 bits).
std::optional<qint64> entierStocke(const QVariant &v)
{
    if (v.isNull())
        return 0;
    bool ok = false;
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
        const double d = v.toDouble(&ok);
        // 2^63 itself does not fit: the bound is exclusive.
        if (!ok || !std::isfinite(d) || std::abs(d) >= 9223372036854775808.0)
            return std::nullopt;
        return qint64(std::llround(d));
    }
    }
}
qint64 entier(const QVariant &v)
{
    return entierStocke(v).value_or(0);
}

// The three staff tables share one layout with their own prefix.
struct TableEquipe
{
    const char *table;
    const char *prefixe; // "PE", "CO", "PR"
    bool grillePersonnalisee; // honours CA_GRILLE
};

constexpr TableEquipe equipePersonnel {"Personnel", "PE", true};
constexpr TableEquipe equipeControle {"Controle", "CO", false};
constexpr TableEquipe equipePrevention {"Prevention", "PR", false};

class Calculateur
{
public:
    Calculateur(const QSqlDatabase &db, qint64 calcul)
        : m_db(db)
        , m_calcul(calcul)
    { }

    std::optional<ResultatsCout> run(QString *error);

private:
    QList<LignePersonnel> equipe(const TableEquipe &t, double *total);
    void coutPoste(const TableEquipe &t, qint64 poste, qint64 *nombre, double *cout);
    QString pourcentages(const TableEquipe &t, qint64 poste);
    bool fail(const QSqlQuery &q, QString *error)
    {
        if (error)
            *error = q.lastError().text();
        return false;
    }

    QSqlDatabase m_db;
    qint64 m_calcul;
    qint64 m_grille = 0;
    QString m_colonne;
    QString m_erreur;
};

std::optional<ResultatsCout> Calculateur::run(QString *error)
{
    ResultatsCout r;
    r.calcul = m_calcul;

    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("Select * from Calcul Where CA_COMPTEUR=:CA_COMPTEUR"));
    q.bindValue(QStringLiteral(":CA_COMPTEUR"), m_calcul);
    if (!q.exec()) {
        fail(q, error);
        return std::nullopt;
    }
    if (!q.next()) {
        if (error)
            *error = QStringLiteral("Le calcul n° %1 n'existe pas.").arg(m_calcul);
        return std::nullopt;
    }
    r.titre = q.value(QStringLiteral("CA_TITRE")).toString();

    // 1. The establishment's own calculation always uses the national grid;
    // an empty grid means the national one.
    const QVariant grille = q.value(QStringLiteral("CA_GRILLE"));
    m_grille = entier(grille);
    if (grille.isNull() || (m_calcul == 1 && m_grille != 0)) {
        QSqlQuery fix(m_db);
        fix.prepare(QStringLiteral("Update Calcul set CA_GRILLE=0 Where CA_COMPTEUR=:CA_COMPTEUR"));
        fix.bindValue(QStringLiteral(":CA_COMPTEUR"), m_calcul);
        if (!fix.exec()) {
            fail(fix, error);
            return std::nullopt;
        }
        m_grille = 0;
    }

    const auto valeur = [&](const char *field) { return nombre(q.value(QLatin1String(field))); };

    QSqlQuery et(m_db);
    QString typeEtablissement;
    if (et.exec(QStringLiteral("Select ET_TYPE from Etablissement order by ET_COMPTEUR limit 1"))
        && et.next())
        typeEtablissement = et.value(0).toString();
    m_colonne = colonneSalaire(typeEtablissement);

    // 2-4. Staff.
    double total = 0;
    r.personnel = equipe(equipePersonnel, &total);
    r.composantes[size_t(Composante::PersonnelPreparation)] = total;
    r.controle = equipe(equipeControle, &total);
    r.composantes[size_t(Composante::PersonnelControle)] = total;
    r.prevention = equipe(equipePrevention, &total);
    r.composantes[size_t(Composante::PersonnelPrevention)] = total;
    if (!m_erreur.isEmpty()) {
        if (error)
            *error = m_erreur;
        return std::nullopt;
    }

    // 5. Environment: the eleven yearly costs and the energy of the surface.
    double fixe = valeur("CA_FT_DECONTAMINATION") + valeur("CA_FT_COMPTAGE")
        + valeur("CA_FT_DECHET") + valeur("CA_FT_ISOLATEUR") + valeur("CA_FT_HOTTE")
        + valeur("CA_FT_AUTOMATE");
    fixe = fixe + valeur("CA_FT_PREPARATION") + valeur("CA_FT_CONTROLE") + valeur("CA_FT_HYGIENE")
        + valeur("CA_FT_TRANSPORT") + valeur("CA_FT_EXTERNALISATION");
    const double surface = valeur("CA_FT_SURFACE");
    QSqlQuery env(m_db);
    if (!env.exec(QStringLiteral("Select EN_PRIX From Environnement"))) {
        fail(env, error);
        return std::nullopt;
    }
    double energie = 0;
    while (env.next())
        energie = energie + nombre(env.value(0)) * surface;
    r.energie = energie;
    r.composantes[size_t(Composante::Environnement)] = fixe + energie;

    // Counts as entry takes them; one stored beyond (by another tool) is
    // reported, and counts as 0.
    QStringList invalides;
    const auto compte = [&invalides](const QVariant &v, const QString &libelle) -> qint64 {
        const std::optional<qint64> n = entierStocke(v);
        if (n && *n >= 0 && *n <= CompteMaximum)
            return *n;
        const QString m = messageCompteInvalide(libelle, v);
        if (!invalides.contains(m))
            invalides.append(m);
        return 0;
    };
    r.preparationsEtablissement = compte(q.value(QStringLiteral("CA_PREP_ETA")),
                                         QStringLiteral("Le nombre de préparations de l'établissement"));
    r.preparationsExternalisees = compte(q.value(QStringLiteral("CA_PREP_EXT")),
                                         QStringLiteral("Le nombre de préparations externalisées"));
    r.controlesEtablissement = compte(q.value(QStringLiteral("CA_CTRL_ETA")),
                                      QStringLiteral("Le nombre de contrôles de l'établissement"));
    r.controlesExternalises = compte(q.value(QStringLiteral("CA_CTRL_EXT")),
                                     QStringLiteral("Le nombre de contrôles externalisés"));

    // 6. Equipment, one summary row per type letter present.
    QSqlQuery lettres(m_db);
    lettres.prepare(
        QStringLiteral("Select distinct MA_TYPE From Materiel Where MA_CALCUL=:MA_CALCUL"));
    lettres.bindValue(QStringLiteral(":MA_CALCUL"), m_calcul);
    if (!lettres.exec()) {
        fail(lettres, error);
        return std::nullopt;
    }
    QSet<QChar> presentes;
    while (lettres.next()) {
        const QString l = lettres.value(0).toString();
        if (l.size() == 1)
            presentes.insert(l.at(0));
    }
    QSqlQuery lignes(m_db);
    lignes.prepare(QStringLiteral("Select MA_CT_ACQUISITION, MA_CT_MAINTENANCE, MA_AN_CHOIX, "
                                  "MA_AN_FONCT, MA_NBRE_PREP From Materiel "
                                  "Where (MA_TYPE=:MA_TYPE) and (MA_CALCUL=:MA_CALCUL) "
                                  "order by MA_COMPTEUR"));
    for (const TypeMateriel &type : typesMateriel()) {
        if (!presentes.contains(type.lettre))
            continue;
        LigneMateriel ligne;
        ligne.type = type.lettre;
        ligne.appareil = type.resume;
        lignes.bindValue(QStringLiteral(":MA_TYPE"), QString(type.lettre));
        lignes.bindValue(QStringLiteral(":MA_CALCUL"), m_calcul);
        if (!lignes.exec()) {
            fail(lignes, error);
            return std::nullopt;
        }
        while (lignes.next()) {
            ligne.nombre += 1;
            const double amort = amortissement(nombre(lignes.value(0)), nombre(lignes.value(3)),
                                               nombre(lignes.value(2)));
            ligne.coutTotal = ligne.coutTotal + (amort + nombre(lignes.value(1)));
            ligne.preparations += compte(lignes.value(4),
                                         QStringLiteral("Le nombre de préparations d'un matériel"));
        }
        ligne.cout = r.preparationsEtablissement > 0
            ? ligne.coutTotal / double(r.preparationsEtablissement)
            : 0.0;
        double &composante = r.composantes[size_t(type.composante)];
        composante = composante + ligne.coutTotal;
        switch (type.composante) {
        case Composante::MaterielProduction:
            r.materielProduction.append(ligne);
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

    // 7. Total, in the order of the page's formula.
    r.total = r.composante(Composante::MaterielProduction)
        + r.composante(Composante::MaterielAssocie) + r.composante(Composante::MaterielPrevention)
        + r.composante(Composante::PersonnelPreparation)
        + r.composante(Composante::PersonnelControle) + r.composante(Composante::Environnement)
        + r.composante(Composante::PersonnelPrevention);

    // 8. Shares.
    if (r.total > 0) {
        for (Composante c : toutesComposantes())
            r.parts[size_t(c)] = Arrondi(2, r.composante(c) / r.total * 100);
    }

    // 10. Cost of one preparation.
    r.coutPreparation
        = r.preparationsEtablissement > 0 ? r.total / double(r.preparationsEtablissement) : 0.0;

    // 11. Consistency of the preparation counts.
    if (!invalides.isEmpty()) {
        r.coherent = false;
        r.message = invalides.join(QChar(13)) + QChar(13)
            + QStringLiteral("Veuillez rectifier vos données pour pouvoir imprimer les résultats");
        return r;
    }
    r.coherent = r.preparationsMateriel == r.preparationsEtablissement;
    if (!r.coherent)
        r.message = messageIncoherence(r.preparationsEtablissement, r.preparationsMateriel);
    return r;
}

QList<LignePersonnel> Calculateur::equipe(const TableEquipe &t, double *total)
{
    QList<LignePersonnel> rows;
    *total = 0;
    const QString p = QString::fromLatin1(t.prefixe);
    QSqlQuery postes(m_db);
    postes.prepare(QStringLiteral("Select distinct %1_TYPE, SA_POSTE From %2, Salaire "
                                  "Where %1_CALCUL=:CALCUL and SA_COMPTEUR=%1_TYPE "
                                  "order by %1_TYPE")
                       .arg(p, QString::fromLatin1(t.table)));
    postes.bindValue(QStringLiteral(":CALCUL"), m_calcul);
    if (!postes.exec()) {
        m_erreur = postes.lastError().text();
        return rows;
    }
    while (postes.next()) {
        LignePersonnel ligne;
        ligne.poste = postes.value(0).toLongLong();
        ligne.statut = postes.value(1).toString();
        coutPoste(t, ligne.poste, &ligne.nombre, &ligne.coutTotal);
        ligne.pourcentages = pourcentages(t, ligne.poste);
        rows.append(ligne);
        *total = *total + ligne.coutTotal;
    }
    return rows;
}

void Calculateur::coutPoste(const TableEquipe &t, qint64 poste, qint64 *nombreLignes, double *cout)
{
    const QString p = QString::fromLatin1(t.prefixe);
    const QString table = QString::fromLatin1(t.table);
    QSqlQuery q(m_db);
    if (t.grillePersonnalisee && m_grille != 0) {
        q.prepare(QStringLiteral("Select DS_SALAIRE_%1, %2_POURCENTAGE from DetailSalaire, %3 "
                                 "where (DS_NUMERO=%2_TYPE) and (%2_CALCUL=:CALCUL) "
                                 "and (%2_TYPE=:TYPE) and (DS_LISTE=:DS_LISTE)")
                      .arg(m_colonne, p, table));
        q.bindValue(QStringLiteral(":DS_LISTE"), m_grille);
    } else {
        q.prepare(QStringLiteral("Select SA_SALAIRE_%1, %2_POURCENTAGE from Salaire, %3 "
                                 "where (SA_COMPTEUR=%2_TYPE) and (%2_CALCUL=:CALCUL) "
                                 "and (%2_TYPE=:TYPE)")
                      .arg(m_colonne, p, table));
    }
    q.bindValue(QStringLiteral(":CALCUL"), m_calcul);
    q.bindValue(QStringLiteral(":TYPE"), poste);
    *nombreLignes = 0;
    *cout = 0;
    if (!q.exec()) {
        m_erreur = q.lastError().text();
        return;
    }
    while (q.next()) {
        *nombreLignes += 1;
        *cout = *cout + nombre(q.value(0)) * (nombre(q.value(1)) / 100);
    }
}

QString Calculateur::pourcentages(const TableEquipe &t, qint64 poste)
{
    const QString p = QString::fromLatin1(t.prefixe);
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("Select %1_POURCENTAGE from %2 "
                             "Where (%1_POURCENTAGE>0) and (%1_CALCUL=:CALCUL) and (%1_TYPE=:TYPE) "
                             "order by %1_COMPTEUR")
                  .arg(p, QString::fromLatin1(t.table)));
    q.bindValue(QStringLiteral(":CALCUL"), m_calcul);
    q.bindValue(QStringLiteral(":TYPE"), poste);
    QStringList parts;
    if (!q.exec()) {
        m_erreur = q.lastError().text();
        return {};
    }
    while (q.next()) {
        // Halves go to the even neighbour: 12.5 -> 12, 13.5 -> 14.
        parts.append(QString::number(qint64(std::nearbyint(q.value(0).toDouble()))));
    }
    return parts.join(QStringLiteral(" - "));
}

} // namespace

std::optional<ResultatsCout> CalculeResultats(const QSqlDatabase &db, qint64 calcul, QString *error)
{
    Calculateur c(db, calcul);
    return c.run(error);
}

std::optional<ResultatsCout> CalculeResultats(TdmdDatas *dm, QString *error)
{
    DataTable *calcul = dm->tblCalcul;
    ValideSaisie(dm->tblEtablissement);
    ValideSaisie(dm->tblPersonnel);
    ValideSaisie(dm->tblControle);
    ValideSaisie(dm->tblPrevention);
    ValideSaisie(dm->tblMateriel);
    ValideSaisie(calcul);
    const qint64 id = calcul->currentKey();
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
