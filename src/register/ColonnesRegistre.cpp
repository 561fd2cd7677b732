/*
 * Holds the register's columns in one constant table and derives from it the lists and SQL
 * fragments used to read them. The table is turned once into a shared vector, which the exported
 * and analysed lists filter without changing its order. Expressions in the table name join
 * aliases, and JointuresParametres() looks for those aliases in the expressions it is given to
 * decide which joins to write. An alias must therefore be spelled the same in both places.
 */
#include "register/ColonnesRegistre.h"

namespace olmu {

namespace {

// One row of the table as plain literals. A null pointer carries meaning here, and
// ColonnesDuRegistre() turns it into an empty text or, for expression, into the computed
// description.
struct Definition
{
    const char *nom;
    const char *titre; // nullptr: not exported
    const char *libelle; // nullptr: not analysed
    GenreColonne genre;
    const char *expression; // nullptr: the description's text
    const char *champ;
};

constexpr GenreColonne T = GenreColonne::Texte;
constexpr GenreColonne E = GenreColonne::Entier;
constexpr GenreColonne D = GenreColonne::Date;
constexpr GenreColonne B = GenreColonne::Booleen;

// The row order is the column order of both lists. QTE has no title, so it is analysed but not
// exported; its expression is the constant 1, so summing it counts rows. NC_MOLECULE has no label,
// so it is exported but not analysed. Coded columns read PA_NOM through an alias such as eqa,
// while champ keeps the stored field.
const Definition Definitions[] = {
    {"NUMERO", "NUMERO", "Numéro", E, "NC_NUMERO", "NC_NUMERO"},
    {"ORDONNANCIER", "Ordonnancier", "Ordonnancier", T, "NC_ORDONNANCIER", "NC_ORDONNANCIER"},
    {"DATE", "DATE", "Date", D, "NC_DATE", "NC_DATE"},
    {"PERSONNE", "PERSONNE", "Personne", T, "NC_PERSONNE", "NC_PERSONNE"},
    {"SERVICE", "SERVICE", "Service", T, "SE_NOM", "NC_SERVICE"},
    {"COMMENTAIRE", "COMMENTAIRE", "Commentaire", T, "NC_COMMENTAIRE", "NC_COMMENTAIRE"},
    {"ETAPE", "ETAPE", "Etape", T, "ET_NOM", "EN_ETAPE"},
    {"POINT", "POINT", "Point", T, "PO_NOM", "EN_POINT"},
    {"DESCRIPTION", "DESCRIPTION", "Description", T, nullptr, "EN_DESCRIPTION"},
    {"DECISION", "DECISION", "Décision", T, "dc.DE_NOM", "EN_DECISION"},
    {"QTE", nullptr, "Quantité", E, "1", nullptr},
    {"GRAVITE_PATIENT", "GRAVITE_PATIENT", "Gravité patient", E, "EN_GR_PATIENT", "EN_GR_PATIENT"},
    {"GRAVITE_PERSONNEL", "GRAVITE_PERSONNEL", "Gravité personnel", E, "EN_GR_PERSONNEL",
     "EN_GR_PERSONNEL"},
    {"GRAVITE_PROCESS", "GRAVITE_PROCESS", "Gravité process", E, "EN_GR_PROCESS", "EN_GR_PROCESS"},
    {"ISOLATEUR", "ISOLATEUR", "Equip_Isolateur", T, "NC_EQ_ISOLATEUR", "NC_EQ_ISOLATEUR"},
    {"NC_EQ_ACIDE", "NC_EQ_ACIDE", "Equip_Acide", T, "eqa.PA_NOM", "NC_EQ_ACIDE"},
    {"NC_EQ_ACIDE_AUTRE", "NC_EQ_ACIDE_AUTRE", "Equip_Acide_Autre", T, "NC_EQ_ACIDE_AUTRE",
     "NC_EQ_ACIDE_AUTRE"},
    {"NC_EQ_AUTOMATE", "NC_EQ_AUTOMATE", "Equip_Automate", T, "eqb.PA_NOM", "NC_EQ_AUTOMATE"},
    {"NC_EQ_AUTOMATE_AUTRE", "NC_EQ_AUTOMATE_AUTRE", "Equip_Automate_Autre", T,
     "NC_EQ_AUTOMATE_AUTRE", "NC_EQ_AUTOMATE_AUTRE"},
    {"NC_EQ_MAINTENANCE", "NC_EQ_MAINTENANCE", "Equip_Maintenance", T, "eqm.PA_NOM",
     "NC_EQ_MAINTENANCE"},
    {"NC_EQ_MAINTENANCE_AUTRE", "NC_EQ_MAINTENANCE_AUTRE", "Equip_Maintenance_Autre", T,
     "NC_EQ_MAINTENANCE_AUTRE", "NC_EQ_MAINTENANCE_AUTRE"},
    {"NC_EQ_STERILITE", "NC_EQ_STERILITE", "Equip_Stérilité", T, "eqs.PA_NOM", "NC_EQ_STERILITE"},
    {"NC_EQ_STERILITE_AUTRE", "NC_EQ_STERILITE_AUTRE", "Equip_Stérilité_Autre", T,
     "NC_EQ_STERILITE_AUTRE", "NC_EQ_STERILITE_AUTRE"},
    {"NC_EQ_REFIGERATEUR", "NC_EQ_REFIGERATEUR", "Equip_Réfrigerateur", T, "NC_EQ_REFIGERATEUR",
     "NC_EQ_REFIGERATEUR"},
    {"NC_EQ_PC", "NC_EQ_PC", "Equip_Pc", T, "NC_EQ_PC", "NC_EQ_PC"},
    {"NC_EQ_ELECTRICITE", "NC_EQ_ELECTRICITE", "Equip_Electricité", T, "NC_EQ_ELECTRICITE",
     "NC_EQ_ELECTRICITE"},
    {"NC_EQ_FUITE", "NC_EQ_FUITE", "Equip_Fuite", T, "NC_EQ_FUITE", "NC_EQ_FUITE"},
    {"NC_EQ_CONGELATEUR", "NC_EQ_CONGELATEUR", "Equip_Congélateur", T, "NC_EQ_CONGELATEUR",
     "NC_EQ_CONGELATEUR"},
    {"NC_EQ_IMPRIMANTE", "NC_EQ_IMPRIMANTE", "Equip_Imprimante", T, "NC_EQ_IMPRIMANTE",
     "NC_EQ_IMPRIMANTE"},
    {"NC_EQ_RESEAU", "NC_EQ_RESEAU", "Equip_Réseau", T, "NC_EQ_RESEAU", "NC_EQ_RESEAU"},
    {"NC_EQ_INCENDIE", "NC_EQ_INCENDIE", "Equip_Incendie", T, "NC_EQ_INCENDIE", "NC_EQ_INCENDIE"},
    {"NC_EN_ZAC", "NC_EN_ZAC", "Envir_Zac", T, "enz.PA_NOM", "NC_EN_ZAC"},
    {"NC_EN_ZAC_AUTRE", "NC_EN_ZAC_AUTRE", "Envir_Zac_Autre", T, "NC_EN_ZAC_AUTRE",
     "NC_EN_ZAC_AUTRE"},
    {"NC_EN_DATE", "NC_EN_DATE", "Envir_Date", D, "NC_EN_DATE", "NC_EN_DATE"},
    {"NC_EN_LECTURE", "NC_EN_LECTURE", "Envir_Lecture", E, "NC_EN_LECTURE", "NC_EN_LECTURE"},
    {"NC_EN_LOCALISATION", "NC_EN_LOCALISATION", "Envir_Localisation", T, "NC_EN_LOCALISATION",
     "NC_EN_LOCALISATION"},
    {"NC_EN_MAINTENANCE", "NC_EN_MAINTENANCE", "Envir_Maintenance", T, "enm.PA_NOM",
     "NC_EN_MAINTENANCE"},
    {"NC_EN_MAINTENANCE_AUTRE", "NC_EN_MAINTENANCE_AUTRE", "Envir_Maintenance_Autre", T,
     "NC_EN_MAINTENANCE_AUTRE", "NC_EN_MAINTENANCE_AUTRE"},
    {"NC_EN_ELIMINATION", "NC_EN_ELIMINATION", "Envir_Elimination", T, "ene.PA_NOM",
     "NC_EN_ELIMINATION"},
    {"NC_EN_ELIMINATION_AUTRE", "NC_EN_ELIMINATION_AUTRE", "Envir_Elimination_Autre", T,
     "NC_EN_ELIMINATION_AUTRE", "NC_EN_ELIMINATION_AUTRE"},
    {"NC_MOLECULE", "NC_MOLECULE", nullptr, T, "MO_NOM", "NC_MOLECULE"},
    {"NC_POSOLOGIE", "NC_POSOLOGIE", nullptr, T, "NC_POSOLOGIE", "NC_POSOLOGIE"},
    {"NC_ANTICIPATION", "NC_ANTICIPATION", nullptr, B, "NC_ANTICIPATION", "NC_ANTICIPATION"},
    {"DESCRIPTION_AUTRE", "DESCRIPTION_AUTRE", nullptr, T, "EN_DESCRIPTION_AUTRE",
     "EN_DESCRIPTION_AUTRE"},
};

// A null pointer gives an empty string, which exportee() and analysee() take as "not in this
// list". The literals hold accents, hence UTF-8.
QString texte(const char *t)
{
    return t ? QString::fromUtf8(t) : QString();
}

} // namespace

const QVector<ColonneRegistre> &ColonnesDuRegistre()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The language runs this initialiser once, even if several threads arrive together.
    static const QVector<ColonneRegistre> colonnes = [] {
        QVector<ColonneRegistre> v;
        for (const Definition &d : Definitions) {
            ColonneRegistre c;
            c.nom = texte(d.nom);
            c.titre = texte(d.titre);
            c.libelle = texte(d.libelle);
            c.genre = d.genre;
            // The alias ds is fixed here, so a query that uses this expression must join
            // Description under that name.
            c.expression = d.expression ? QByteArray(d.expression) : TexteDescriptionSql("ds");
            c.champ = d.champ ? QByteArray(d.champ) : QByteArray();
            v.append(c);
        }
        return v;
    }();
    return colonnes;
}

namespace {

// Copies the columns for which the given member function returns true, in table order. Taking the
// test as a parameter keeps both public lists on the same loop.
QVector<ColonneRegistre> colonnesOu(bool (ColonneRegistre::*garde)() const)
{
    QVector<ColonneRegistre> v;
    for (const ColonneRegistre &c : ColonnesDuRegistre())
        if ((c.*garde)())
            v.append(c);
    return v;
}

} // namespace

QVector<ColonneRegistre> ColonnesExportees()
{
    return colonnesOu(&ColonneRegistre::exportee);
}

QVector<ColonneRegistre> ColonnesAnalysees()
{
    return colonnesOu(&ColonneRegistre::analysee);
}

// A name "Autre" with the text "Flacon" reads "Autre : Flacon"; with a null or empty text it stays
// "Autre". A step without a description has a null name, fails the comparison and gives null. The
// alias goes into the SQL as it stands, so it must be a plain identifier.
QByteArray TexteDescriptionSql(const char *alias)
{
    const QByteArray nom = QByteArray(alias) + ".DE_NOM";
    return "(case when " + nom
        + " = 'Autre' and coalesce(EN_DESCRIPTION_AUTRE, '') <> ''"
          " then 'Autre : ' || EN_DESCRIPTION_AUTRE else "
        + nom + " end)";
}

// Each coded column gets its own join to Parametres, since one row can name up to seven different
// items. These are left joins with the key test in the condition, so a row without a valid code is
// kept and its PA_NOM is null.
QByteArray JointuresParametres(const QByteArray &expressions)
{
    const char *items[][2] = {{"eqa", "NC_EQ_ACIDE"},       {"eqb", "NC_EQ_AUTOMATE"},
                              {"eqm", "NC_EQ_MAINTENANCE"}, {"eqs", "NC_EQ_STERILITE"},
                              {"enz", "NC_EN_ZAC"},         {"enm", "NC_EN_MAINTENANCE"},
                              {"ene", "NC_EN_ELIMINATION"}};
    QByteArray sql;
    for (const auto &item : items)
        if (expressions.isNull() || expressions.contains(QByteArray(item[0]) + '.'))
            sql += QByteArray(" left join Parametres ") + item[0] + " on " + item[0]
               + ".PA_COMPTEUR = " + item[1] + " and " + item[1] + " > 0";
    return sql;
}

} // namespace olmu
