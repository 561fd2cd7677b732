#include "register/AnalyseNc.h"

#include "register/LectureSqlite.h"

#include <QHash>

namespace olmu {

namespace {

struct Definition
{
    const char *nom;
    const char *libelle;
    GenreColonne genre;
    const char *source; // expression of the query
};

#define OLMU_T GenreColonne::Texte
#define OLMU_E GenreColonne::Entier
const Definition Definitions[] = {
    {"NUMERO", "Numéro", OLMU_E, "NC_NUMERO"},
    {"ORDONNANCIER", "Ordonnancier", OLMU_T, "NC_ORDONNANCIER"},
    {"DATE", "Date", GenreColonne::Date, "NC_DATE"},
    {"PERSONNE", "Personne", OLMU_T, "NC_PERSONNE"},
    {"SERVICE", "Service", OLMU_T, "SE_NOM"},
    {"COMMENTAIRE", "Commentaire", OLMU_T, "NC_COMMENTAIRE"},
    {"ETAPE", "Etape", OLMU_T, "ET_NOM"},
    {"POINT", "Point", OLMU_T, "PO_NOM"},
    {"DESCRIPTION", "Description", OLMU_T, nullptr}, // TexteDescriptionSql("ds")
    {"DECISION", "Décision", OLMU_T, "dc.DE_NOM"},
    {"QTE", "Quantité", OLMU_E, "1"},
    {"GRAVITE_PATIENT", "Gravité patient", OLMU_E, "EN_GR_PATIENT"},
    {"GRAVITE_PERSONNEL", "Gravité personnel", OLMU_E, "EN_GR_PERSONNEL"},
    {"GRAVITE_PROCESS", "Gravité process", OLMU_E, "EN_GR_PROCESS"},
    {"ISOLATEUR", "Equip_Isolateur", OLMU_T, "NC_EQ_ISOLATEUR"},
    {"NC_EQ_ACIDE", "Equip_Acide", OLMU_T, "eqa.PA_NOM"},
    {"NC_EQ_ACIDE_AUTRE", "Equip_Acide_Autre", OLMU_T, "NC_EQ_ACIDE_AUTRE"},
    {"NC_EQ_AUTOMATE", "Equip_Automate", OLMU_T, "eqb.PA_NOM"},
    {"NC_EQ_AUTOMATE_AUTRE", "Equip_Automate_Autre", OLMU_T, "NC_EQ_AUTOMATE_AUTRE"},
    {"NC_EQ_MAINTENANCE", "Equip_Maintenance", OLMU_T, "eqm.PA_NOM"},
    {"NC_EQ_MAINTENANCE_AUTRE", "Equip_Maintenance_Autre", OLMU_T, "NC_EQ_MAINTENANCE_AUTRE"},
    {"NC_EQ_STERILITE", "Equip_Stérilité", OLMU_T, "eqs.PA_NOM"},
    {"NC_EQ_STERILITE_AUTRE", "Equip_Stérilité_Autre", OLMU_T, "NC_EQ_STERILITE_AUTRE"},
    {"NC_EQ_REFIGERATEUR", "Equip_Réfrigerateur", OLMU_T, "NC_EQ_REFIGERATEUR"},
    {"NC_EQ_PC", "Equip_Pc", OLMU_T, "NC_EQ_PC"},
    {"NC_EQ_ELECTRICITE", "Equip_Electricité", OLMU_T, "NC_EQ_ELECTRICITE"},
    {"NC_EQ_FUITE", "Equip_Fuite", OLMU_T, "NC_EQ_FUITE"},
    {"NC_EQ_CONGELATEUR", "Equip_Congélateur", OLMU_T, "NC_EQ_CONGELATEUR"},
    {"NC_EQ_IMPRIMANTE", "Equip_Imprimante", OLMU_T, "NC_EQ_IMPRIMANTE"},
    {"NC_EQ_RESEAU", "Equip_Réseau", OLMU_T, "NC_EQ_RESEAU"},
    {"NC_EQ_INCENDIE", "Equip_Incendie", OLMU_T, "NC_EQ_INCENDIE"},
    {"NC_EN_ZAC", "Envir_Zac", OLMU_T, "enz.PA_NOM"},
    {"NC_EN_ZAC_AUTRE", "Envir_Zac_Autre", OLMU_T, "NC_EN_ZAC_AUTRE"},
    {"NC_EN_DATE", "Envir_Date", OLMU_T, "NC_EN_DATE"},
    {"NC_EN_LECTURE", "Envir_Lecture", OLMU_E, "NC_EN_LECTURE"},
    {"NC_EN_LOCALISATION", "Envir_Localisation", OLMU_T, "NC_EN_LOCALISATION"},
    {"NC_EN_MAINTENANCE", "Envir_Maintenance", OLMU_T, "enm.PA_NOM"},
    {"NC_EN_MAINTENANCE_AUTRE", "Envir_Maintenance_Autre", OLMU_T, "NC_EN_MAINTENANCE_AUTRE"},
    {"NC_EN_ELIMINATION", "Envir_Elimination", OLMU_T, "ene.PA_NOM"},
    {"NC_EN_ELIMINATION_AUTRE", "Envir_Elimination_Autre", OLMU_T, "NC_EN_ELIMINATION_AUTRE"},
};
#undef OLMU_T
#undef OLMU_E

constexpr int ColonneEnvirDate = 33;

} // namespace

QByteArray JointuresParametres()
{
    const char *items[][2] = {{"eqa", "NC_EQ_ACIDE"},       {"eqb", "NC_EQ_AUTOMATE"},
                              {"eqm", "NC_EQ_MAINTENANCE"}, {"eqs", "NC_EQ_STERILITE"},
                              {"enz", "NC_EN_ZAC"},         {"enm", "NC_EN_MAINTENANCE"},
                              {"ene", "NC_EN_ELIMINATION"}};
    QByteArray sql;
    for (const auto &item : items)
        sql += QByteArray(" left join Parametres ") + item[0] + " on " + item[0]
               + ".PA_COMPTEUR = " + item[1] + " and " + item[1] + " > 0";
    return sql;
}

QByteArray TexteDescriptionSql(const char *alias)
{
    const QByteArray nom = QByteArray(alias) + ".DE_NOM";
    return "(case when " + nom
        + " = 'Autre' and coalesce(EN_DESCRIPTION_AUTRE, '') <> ''"
          " then 'Autre : ' || EN_DESCRIPTION_AUTRE else "
        + nom + " end)";
}

QByteArray SourceAnalyse(NiveauAnalyse niveau)
{
    // Every non-conformity, with its first step (if any) or every step, and
    // every look-up by key: 0, negative, empty or unknown gives an empty text.
    QByteArray sql(" from NonConformite");
    if (niveau == NiveauAnalyse::Etapes)
        sql += " left join Etape_NonConformite on EN_NC = NonConformite.NC_COMPTEUR";
    else
        sql += " left join Etape_NonConformite on EN_COMPTEUR ="
               " (select min(f.EN_COMPTEUR) from Etape_NonConformite f"
               " where f.EN_NC = NonConformite.NC_COMPTEUR)";
    sql += " left join Service on SE_COMPTEUR = NC_SERVICE and NC_SERVICE > 0"
           " left join Etape on ET_COMPTEUR = EN_ETAPE and EN_ETAPE > 0"
           " left join Point on PO_COMPTEUR = EN_POINT and EN_POINT > 0"
           " left join Description ds on ds.DE_COMPTEUR = EN_DESCRIPTION and EN_DESCRIPTION > 0"
           " left join Decision dc on dc.DE_COMPTEUR = EN_DECISION and EN_DECISION > 0";
    sql += JointuresParametres();
    return sql;
}

QByteArray ExpressionColonne(const QString &nom)
{
    for (const Definition &d : Definitions)
        if (nom.compare(QLatin1String(d.nom), Qt::CaseInsensitive) == 0)
            return d.source ? QByteArray(d.source) : TexteDescriptionSql("ds");
    return {};
}

QByteArray RequeteAnalyse(NiveauAnalyse niveau)
{
    QByteArray sql("select ");
    for (int c = 0; c < int(std::size(Definitions)); ++c) {
        if (c)
            sql += ", ";
        sql += Definitions[c].source ? QByteArray(Definitions[c].source) : TexteDescriptionSql("ds");
    }
    // The key of the non-conformity last, apart from the columns.
    sql += ", NonConformite.NC_COMPTEUR";
    sql += SourceAnalyse(niveau);
    sql += niveau == NiveauAnalyse::Etapes ? " order by NC_NUMERO, NonConformite.NC_COMPTEUR, EN_COMPTEUR"
                                           : " order by NC_NUMERO, NC_COMPTEUR";
    return sql;
}

TableAnalyse::TableAnalyse()
{
    for (const Definition &d : Definitions) {
        ColonneAnalyse c;
        c.nom = QString::fromUtf8(d.nom);
        c.libelle = QString::fromUtf8(d.libelle);
        c.genre = d.genre;
        m_colonnes.append(c);
    }
}

int TableAnalyse::indexColonne(const QString &nomOuLibelle) const
{
    for (int c = 0; c < m_colonnes.size(); ++c)
        if (m_colonnes.at(c).nom.compare(nomOuLibelle, Qt::CaseInsensitive) == 0
            || m_colonnes.at(c).libelle.compare(nomOuLibelle, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QVariant TableAnalyse::valeur(int ligne, int colonne) const
{
    const ColonneAnalyse &c = m_colonnes.at(colonne);
    const qint32 code = c.codes.at(ligne);
    return code < 0 ? QVariant() : c.valeurs.at(code);
}

void TableAnalyse::vide()
{
    for (ColonneAnalyse &c : m_colonnes) {
        c.valeurs.clear();
        c.codes.clear();
    }
    m_cles.clear();
    m_lignes = 0;
}

void TableAnalyse::ajoute(const QVector<QVariant> &ligne, qint64 cleNc)
{
    m_cles.append(cleNc);
    for (int c = 0; c < m_colonnes.size(); ++c) {
        ColonneAnalyse &col = m_colonnes[c];
        QVariant v = c < ligne.size() ? ligne.at(c) : QVariant();
        if (v.isValid() && v.typeId() == QMetaType::QString && v.toString().isEmpty())
            v = QVariant();
        if (!v.isValid() || (col.genre == GenreColonne::Date && !v.toDate().isValid())) {
            col.codes.append(-1);
            continue;
        }
        if (col.genre == GenreColonne::Entier)
            v = QVariant(v.toLongLong());
        else if (col.genre == GenreColonne::Date)
            v = QVariant(v.toDate());
        else
            v = QVariant(v.toString());
        qint32 code = qint32(col.valeurs.indexOf(v));
        if (code < 0) {
            code = qint32(col.valeurs.size());
            col.valeurs.append(v);
        }
        col.codes.append(code);
    }
    ++m_lignes;
}

bool TableAnalyse::remplit(const QSqlDatabase &dbQualite, QString *erreur)
{
    return remplit(dbQualite.databaseName(), erreur);
}

bool TableAnalyse::remplit(const QString &fichierQualite, QString *erreur)
{
    vide();
    LectureSqlite lecture(fichierQualite);
    if (!lecture.prepare(RequeteAnalyse(m_niveau))) {
        if (erreur)
            *erreur = lecture.erreur();
        return false;
    }
    const int n = int(m_colonnes.size());
    // Each distinct value is converted once: texts are recognised by their
    // bytes, integers by their value.
    QVector<QHash<QByteArray, qint32>> textes(n);
    QVector<QHash<qint64, qint32>> entiers(n);
    // A column whose values all differ (numbers, comments) is kept as it
    // comes, without looking for repeats; the pivot groups equal labels anyway.
    constexpr int Echantillon = 2000;
    QVector<bool> distinctes(n, false);
    QVector<int> nonVides(n, 0);
    // At the step level the rows of one non-conformity follow each other:
    // its own columns are taken over from the row before.
    QVector<bool> colonneEtape(n, false);
    for (const char *nom : {"ETAPE", "POINT", "DESCRIPTION", "DECISION", "GRAVITE_PATIENT",
                            "GRAVITE_PERSONNEL", "GRAVITE_PROCESS"})
        colonneEtape[indexColonne(QLatin1String(nom))] = true;
    const bool reprise = m_niveau == NiveauAnalyse::Etapes;
    while (lecture.suivante()) {
        const qint64 cle = lecture.entier(n);
        const bool memeNc = reprise && m_lignes > 0 && m_cles.constLast() == cle;
        if (m_lignes == Echantillon) {
            for (int c = 0; c < n; ++c) {
                const qsizetype vus = qMax(textes.at(c).size(), entiers.at(c).size());
                if (m_colonnes.at(c).genre != GenreColonne::Date && c != ColonneEnvirDate
                    && nonVides.at(c) > 0 && vus * 10 > nonVides.at(c) * 9) {
                    distinctes[c] = true;
                    textes[c].clear();
                    entiers[c].clear();
                }
            }
        }
        for (int c = 0; c < n; ++c) {
            ColonneAnalyse &col = m_colonnes[c];
            if (memeNc && !colonneEtape.at(c)) {
                col.codes.append(col.codes.constLast());
                continue;
            }
            if (lecture.estNul(c)) {
                col.codes.append(-1);
                continue;
            }
            ++nonVides[c];
            if (distinctes.at(c)) {
                if (col.genre == GenreColonne::Entier) {
                    col.valeurs.append(QVariant(lecture.entier(c)));
                } else {
                    int len = 0;
                    const char *t = lecture.texte(c, &len);
                    if (len == 0) {
                        col.codes.append(-1);
                        continue;
                    }
                    col.valeurs.append(QVariant(QString::fromUtf8(t, len)));
                }
                col.codes.append(qint32(col.valeurs.size() - 1));
                continue;
            }
            if (col.genre == GenreColonne::Entier) {
                const qint64 v = lecture.entier(c);
                auto it = entiers[c].constFind(v);
                if (it == entiers[c].constEnd()) {
                    it = entiers[c].insert(v, qint32(col.valeurs.size()));
                    col.valeurs.append(QVariant(v));
                }
                col.codes.append(it.value());
                continue;
            }
            int len = 0;
            const char *t = lecture.texte(c, &len);
            if (len == 0) {
                col.codes.append(-1);
                continue;
            }
            const QByteArray texte = QByteArray::fromRawData(t, len);
            auto it = textes[c].constFind(texte);
            if (it == textes[c].constEnd()) {
                qint32 code = -1;
                QVariant v;
                if (col.genre == GenreColonne::Date) {
                    // An empty or unreadable date is analysed as empty.
                    const QDate d = LectureSqlite::dateIso(t, len);
                    if (d.isValid())
                        v = QVariant(d);
                } else if (c == ColonneEnvirDate) {
                    const QDate d = LectureSqlite::dateIso(t, len);
                    v = d.isValid() ? QVariant(d.toString(QStringLiteral("dd/MM/yyyy")))
                                    : QVariant(QString::fromUtf8(t, len));
                } else {
                    v = QVariant(QString::fromUtf8(t, len));
                }
                if (v.isValid()) {
                    code = qint32(col.valeurs.size());
                    col.valeurs.append(v);
                }
                it = textes[c].insert(QByteArray(t, len), code);
            }
            col.codes.append(it.value());
        }
        m_cles.append(cle);
        ++m_lignes;
    }
    if (!lecture.erreur().isEmpty()) {
        if (erreur)
            *erreur = lecture.erreur();
        vide();
        return false;
    }
    return true;
}

} // namespace olmu
