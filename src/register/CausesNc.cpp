/*
 * Turns register rows into ranked figures: a Pareto of one field, a criticality ranking of step
 * descriptions, and short records for given keys. SQL groups first on the analysis expressions,
 * then a hash merges groups with the same label and a sort fixes their order. Both rankings accept
 * optional dates, which the two period functions can supply. Failures come back as nullopt, with a
 * text if the caller passed erreur, whereas PeriodesAnalysables() returns an empty list.
 */
#include "register/CausesNc.h"

#include "register/LectureSqlite.h"
#include "register/Pivot.h"
#include "storage/FrenchOrder.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace olmu {

namespace {

// The names are keys for ExpressionColonne(), except MOLECULE, which CalculePareto() handles
// apart. Their order is the order in which fields are offered and searched.
const char *const ColonnesPareto[] = {
    "ETAPE",           "POINT",          "DESCRIPTION",          "DECISION",
    "SERVICE",         "MOLECULE",       "PERSONNE",             "ISOLATEUR",
    "NC_EQ_ACIDE",     "NC_EQ_AUTOMATE", "NC_EQ_MAINTENANCE",    "NC_EQ_STERILITE",
    "NC_EQ_REFIGERATEUR", "NC_EQ_PC",    "NC_EQ_ELECTRICITE",    "NC_EQ_FUITE",
    "NC_EQ_CONGELATEUR", "NC_EQ_IMPRIMANTE", "NC_EQ_RESEAU",     "NC_EQ_INCENDIE",
    "NC_EN_ZAC",       "NC_EN_LOCALISATION", "NC_EN_MAINTENANCE", "NC_EN_ELIMINATION",
};

// The drug is not a column of the analysis table: its own look-up.
const char ExpressionMolecule[] = "mo.MO_NOM";
// The test for a positive key sits in the join condition, so a row with key 0 or null is still
// counted and only lacks a drug name.
const char JointureMolecule[]
    = " left join Molecule mo on mo.MO_COMPTEUR = NC_MOLECULE and NC_MOLECULE > 0";

// Gives null and empty text the same label, which is why callers must merge groups after the SQL.
QString libelleGroupe(LectureSqlite &lecture, int colonne)
{
    if (lecture.estNul(colonne))
        return LibelleVide();
    const QString t = lecture.chaine(colonne);
    return t.isEmpty() ? LibelleVide() : t;
}

// French order, the empty value after any text.
bool avant(const QString &a, const QString &b)
{
    // When only one side is the empty label it goes last: the result is true if that side is b.
    const bool va = a == LibelleVide(), vb = b == LibelleVide();
    if (va != vb)
        return vb;
    const int c = compareFrench(a, b);
    // Labels that compareFrench() holds equal are split by plain string order. The rows come out
    // of a hash in no fixed order, so such ties could otherwise change place.
    return c != 0 ? c < 0 : a < b;
}

// Compiles the query and binds the dates. With a period, sql must hold two placeholders, the start
// date first; without one, none may be left in it.
bool prepare(LectureSqlite &lecture, const QByteArray &sql,
             const std::optional<BornesPeriode> &periode, QString *erreur)
{
    if (!lecture.prepare(sql)) {
        if (erreur)
            *erreur = lecture.erreur();
        return false;
    }
    if (periode) {
        // ISO text sorts in date order, and between includes both the first and the last day.
        lecture.lieTexte(1, periode->debut.toString(Qt::ISODate));
        lecture.lieTexte(2, periode->fin.toString(Qt::ISODate));
    }
    return true;
}

} // namespace

std::optional<BornesPeriode> BornesPeriodeAnalyse(const QSqlDatabase &db, qint64 periode,
                                                 QString *erreur)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select PE_DEBUT, PE_FIN from Periode where PE_COMPTEUR = ?"));
    q.addBindValue(periode);
    if (!q.exec() || !q.next()) {
        if (erreur)
            *erreur = QStringLiteral("La période %1 n'existe pas.").arg(periode);
        return std::nullopt;
    }
    const QDate debut = q.value(0).toDate(), fin = q.value(1).toDate();
    // toDate() gives an invalid date for null and for unreadable text alike, so both are refused
    // here.
    if (!debut.isValid() || !fin.isValid()) {
        if (erreur)
            *erreur = QStringLiteral("La période %1 n'a pas de date de début ou de fin.").arg(periode);
        return std::nullopt;
    }
    return BornesPeriode {debut, fin};
}

QVector<PeriodeAnalysable> PeriodesAnalysables(const QSqlDatabase &db)
{
    QVector<PeriodeAnalysable> periodes;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select PE_COMPTEUR, PE_DEBUT, PE_FIN from Periode where PE_DEBUT "
                               "is not null and PE_FIN is not null order by PE_DEBUT, PE_COMPTEUR")))
        return periodes;
    while (q.next()) {
        const QDate debut = q.value(1).toDate(), fin = q.value(2).toDate();
        // The query has dropped the nulls; this also drops text that does not read as a date.
        if (debut.isValid() && fin.isValid())
            periodes.append(PeriodeAnalysable {q.value(0).toLongLong(), {debut, fin}});
    }
    return periodes;
}

QVector<ChampCause> ChampsPareto()
{
    const TableAnalyse table;
    QVector<ChampCause> champs;
    for (const char *nom : ColonnesPareto) {
        const QString n = QString::fromLatin1(nom);
        const int c = table.indexColonne(n);
        // The label comes from the analysis table if it has the column. The fallback fits the drug
        // alone, so a name added to ColonnesPareto must exist in that table.
        champs.append(ChampCause {n, c >= 0 ? table.colonne(c).libelle : QStringLiteral("Molécule")});
    }
    return champs;
}

std::optional<ChampCause> ChampParetoParNom(const QString &nom)
{
    // The first field whose name or label matches wins; " service " finds SERVICE.
    for (const ChampCause &c : ChampsPareto())
        if (c.nom.compare(nom.trimmed(), Qt::CaseInsensitive) == 0
            || c.libelle.compare(nom.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

std::optional<ResultatPareto> CalculePareto(const QSqlDatabase &db, const QString &nom,
                                            NiveauAnalyse niveau,
                                            const std::optional<BornesPeriode> &periode,
                                            QString *erreur)
{
    // The SQL is built from the listed field's own name, not from the caller's text, so an unknown
    // name stops here before any query.
    const std::optional<ChampCause> champ = ChampParetoParNom(nom);
    if (!champ) {
        if (erreur)
            *erreur = QStringLiteral("Champ inconnu : %1").arg(nom);
        return std::nullopt;
    }
    const bool molecule = champ->nom == QLatin1String("MOLECULE");
    QByteArray sql = "select " + (molecule ? QByteArray(ExpressionMolecule) : ExpressionColonne(champ->nom))
                     + ", count(*)" + SourceAnalyse(niveau);
    if (molecule)
        sql += JointureMolecule;
    if (periode)
        sql += " where NC_DATE between ? and ?";
    sql += " group by 1";
    LectureSqlite lecture(db);
    if (!prepare(lecture, sql, periode, erreur))
        return std::nullopt;
    // Null and empty texts fall in one group.
    QHash<QString, qint64> nombres;
    // Adds instead of assigning: 3 rows with null and 2 with empty text arrive as two SQL groups
    // and become one of 5.
    while (lecture.suivante())
        nombres[libelleGroupe(lecture, 0)] += lecture.entier(1);
    // The loop also ends on a read error, and only the error text tells that from the last row;
    // partial counts are not returned.
    if (!lecture.erreur().isEmpty()) {
        if (erreur)
            *erreur = lecture.erreur();
        return std::nullopt;
    }
    ResultatPareto r;
    for (auto it = nombres.constBegin(); it != nombres.constEnd(); ++it) {
        r.categories.append(CategoriePareto {it.key(), it.value(), 0, 0});
        r.total += it.value();
    }
    std::sort(r.categories.begin(), r.categories.end(),
              [](const CategoriePareto &a, const CategoriePareto &b) {
                  if (a.nombre != b.nombre)
                      return a.nombre > b.nombre;
                  return avant(a.libelle, b.libelle);
              });
    // Needs the sorted order. Counts 5, 3 and 2 give shares of 50, 30 and 20 and running shares of
    // 50, 80 and 100. Summing integers keeps rounding errors from building up. Without rows the
    // loop does not run, so there is no division by a total of 0.
    qint64 cumul = 0;
    for (CategoriePareto &c : r.categories) {
        cumul += c.nombre;
        c.pourcentage = double(c.nombre) * 100.0 / double(r.total);
        c.cumul = double(cumul) * 100.0 / double(r.total);
    }
    return r;
}

QString LibelleAxeGravite(AxeGravite axe)
{
    switch (axe) {
    case AxeGravite::Patient:
        return QStringLiteral("Gravité patient");
    case AxeGravite::Personnel:
        return QStringLiteral("Gravité personnel");
    case AxeGravite::Process:
        return QStringLiteral("Gravité process");
    case AxeGravite::Max:
        return QStringLiteral("Gravité la plus haute");
    }
    return {};
}

std::optional<QVector<LigneCriticite>> CalculeCriticite(const QSqlDatabase &db, AxeGravite axe,
                                                       const std::optional<BornesPeriode> &periode,
                                                       QString *erreur)
{
    QByteArray gravite;
    switch (axe) {
    case AxeGravite::Patient:
        gravite = "coalesce(EN_GR_PATIENT, 0)";
        break;
    case AxeGravite::Personnel:
        gravite = "coalesce(EN_GR_PERSONNEL, 0)";
        break;
    case AxeGravite::Process:
        gravite = "coalesce(EN_GR_PROCESS, 0)";
        break;
    case AxeGravite::Max:
        // With several arguments SQLite's max compares within one row: gravities 1, 3 and null
        // give 3. Without coalesce a single null would make the whole result null.
        gravite = "max(coalesce(EN_GR_PATIENT, 0), coalesce(EN_GR_PERSONNEL, 0), "
                  "coalesce(EN_GR_PROCESS, 0))";
        break;
    }
    // Every step (a non-conformity without step has none to rank).
    QByteArray sql = "select " + ExpressionColonne(QStringLiteral("DESCRIPTION")) + ", count(*), max("
                     + gravite + "), sum(" + gravite + ")"
                     + SourceAnalyse(NiveauAnalyse::Etapes) + " where EN_COMPTEUR is not null";
    // The query already has its where clause, so the period is added with "and", unlike in
    // CalculePareto().
    if (periode)
        sql += " and NC_DATE between ? and ?";
    sql += " group by 1";
    LectureSqlite lecture(db);
    if (!prepare(lecture, sql, periode, erreur))
        return std::nullopt;
    // Carries the sum rather than the mean, because two means cannot be merged without their
    // counts.
    struct Groupe
    {
        qint64 nombre = 0, max = 0, somme = 0;
    };
    QHash<QString, Groupe> groupes;
    while (lecture.suivante()) {
        const QString libelle = libelleGroupe(lecture, 0);
        auto it = groupes.find(libelle);
        const qint64 nombre = lecture.entier(1), max = lecture.entier(2), somme = lecture.entier(3);
        if (it == groupes.end()) {
            groupes.insert(libelle, Groupe {nombre, max, somme});
        } else {
            it->nombre += nombre;
            it->max = std::max(it->max, max);
            it->somme += somme;
        }
    }
    if (!lecture.erreur().isEmpty()) {
        if (erreur)
            *erreur = lecture.erreur();
        return std::nullopt;
    }
    QVector<LigneCriticite> lignes;
    // Four steps of gravity 3, 2, 1 and 0 give a maximum of 3, a mean of 6 / 4 = 1.5 and a
    // criticality of 4 × 3 = 12. A group comes from at least one row, so nombre is not 0.
    for (auto it = groupes.constBegin(); it != groupes.constEnd(); ++it)
        lignes.append(LigneCriticite {it.key(), it->nombre, it->max,
                                      double(it->somme) / double(it->nombre),
                                      it->nombre * it->max});
    std::sort(lignes.begin(), lignes.end(), [](const LigneCriticite &a, const LigneCriticite &b) {
        if (a.criticite != b.criticite)
            return a.criticite > b.criticite;
        // Twelve steps at gravity 1 and four at gravity 3 both reach 12; the more frequent
        // description goes first.
        if (a.nombre != b.nombre)
            return a.nombre > b.nombre;
        return avant(a.description, b.description);
    });
    return lignes;
}

// Collects the rows in a hash, then walks cles again, since SQL promises no order for an "in"
// list. A known key given twice is listed twice, and an empty list runs no query.
std::optional<QVector<ResumeNc>> ResumeNonConformites(const QSqlDatabase &db,
                                                     const QVector<qint64> &cles, QString *erreur)
{
    QHash<qint64, ResumeNc> trouves;
    LectureSqlite lecture(db);
    // By blocks of keys, each bound as a parameter.
    constexpr int Bloc = 400;
    for (int debut = 0; debut < cles.size(); debut += Bloc) {
        const int n = std::min(Bloc, int(cles.size()) - debut);
        QByteArray marques;
        for (int i = 0; i < n; ++i)
            marques += i ? ",?" : "?";
        const QByteArray sql = "select NonConformite.NC_COMPTEUR, NC_NUMERO, NC_DATE, "
                               + ExpressionColonne(QStringLiteral("SERVICE")) + ", "
                               + ExpressionColonne(QStringLiteral("DESCRIPTION"))
                               + SourceAnalyse(NiveauAnalyse::NonConformite)
                               + " where NonConformite.NC_COMPTEUR in (" + marques + ")";
        if (!lecture.prepare(sql)) {
            if (erreur)
                *erreur = lecture.erreur();
            return std::nullopt;
        }
        // Parameters are numbered from 1 while the keys of a block start at debut.
        for (int i = 0; i < n; ++i)
            lecture.lieEntier(i + 1, cles.at(debut + i));
        while (lecture.suivante()) {
            int len = 0;
            const char *date = lecture.estNul(2) ? nullptr : lecture.texte(2, &len);
            trouves.insert(lecture.entier(0),
                           ResumeNc {lecture.entier(0), lecture.entier(1),
                                     date ? LectureSqlite::dateIso(date, len) : QDate(),
                                     lecture.chaine(3), lecture.chaine(4)});
        }
        if (!lecture.erreur().isEmpty()) {
            if (erreur)
                *erreur = lecture.erreur();
            return std::nullopt;
        }
    }
    QVector<ResumeNc> liste;
    for (qint64 cle : cles)
        if (trouves.contains(cle))
            liste.append(trouves.value(cle));
    return liste;
}

} // namespace olmu
