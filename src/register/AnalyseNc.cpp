/*
 * Flattens the non-conformity register into columns for pivoting: SQL is assembled from the column
 * definitions, and each row holds a code that points into its column's list of values. Reading is
 * lazy: assure() works out which columns are missing and whether rows or groups are wanted, then
 * lit() queries the file and fills the cache. Callers go through assure() before they look at a
 * column. Changing the file or the level empties the cache, and so does a failed or interrupted
 * reading.
 */
#include "register/AnalyseNc.h"

#include "register/ColonnesRegistre.h"
#include "register/LectureSqlite.h"

#include <QHash>
#include <QRegularExpression>

#include <numeric>

namespace olmu {

namespace {

// Built on the first call and kept. A position in this list is also the column's index in
// TableAnalyse, so lit() can fetch an expression with the index it was given.
const QVector<ColonneRegistre> &Definitions()
{
    static const QVector<ColonneRegistre> colonnes = ColonnesAnalysees();
    return colonnes;
}

} // namespace

QByteArray SourceAnalyse(NiveauAnalyse niveau, const QByteArray &expressions)
{
    // Every non-conformity, with its first step (if any) or every step, and
    // every look-up by key: 0, negative, empty or unknown gives an empty text.
    // Given the expressions read, the joins they do not use are left out (a
    // left join on a key neither adds nor removes rows).
    const QString texte = QString::fromLatin1(expressions);
    // A null array means no filter, so the joins are all kept; an empty but non-null one matches
    // nothing. The word boundaries keep a longer identifier from pulling in a join.
    auto utilise = [&](const char *motif) {
        return expressions.isNull() || texte.contains(QRegularExpression(QLatin1String(motif)));
    };
    QByteArray sql(" from NonConformite");
    // The look-ups further down read EN_ETAPE, EN_POINT and the like, so the step table must be
    // joined before them. With steps 12 and 15 on one non-conformity, min() keeps 12; with no step
    // it yields null, nothing joins and the row survives.
    if (niveau == NiveauAnalyse::Etapes)
        sql += " left join Etape_NonConformite on EN_NC = NonConformite.NC_COMPTEUR";
    else if (utilise("\\bEN_|\\bET_NOM\\b|\\bPO_NOM\\b|\\bds\\.|\\bdc\\."))
        sql += " left join Etape_NonConformite on EN_COMPTEUR ="
               " (select min(f.EN_COMPTEUR) from Etape_NonConformite f"
               " where f.EN_NC = NonConformite.NC_COMPTEUR)";
    // The > 0 test belongs to the join condition: in a where clause it would drop the rows without
    // a service instead of leaving their text empty.
    if (utilise("\\bSE_NOM\\b"))
        sql += " left join Service on SE_COMPTEUR = NC_SERVICE and NC_SERVICE > 0";
    if (utilise("\\bET_NOM\\b"))
        sql += " left join Etape on ET_COMPTEUR = EN_ETAPE and EN_ETAPE > 0";
    if (utilise("\\bPO_NOM\\b"))
        sql += " left join Point on PO_COMPTEUR = EN_POINT and EN_POINT > 0";
    if (utilise("\\bds\\."))
        sql += " left join Description ds on ds.DE_COMPTEUR = EN_DESCRIPTION and EN_DESCRIPTION > 0";
    if (utilise("\\bdc\\."))
        sql += " left join Decision dc on dc.DE_COMPTEUR = EN_DECISION and EN_DECISION > 0";
    sql += JointuresParametres(expressions);
    return sql;
}

QByteArray ExpressionColonne(const QString &nom)
{
    for (const ColonneRegistre &d : Definitions())
        if (nom.compare(d.nom, Qt::CaseInsensitive) == 0)
            return d.expression;
    return {};
}

QByteArray RequeteAnalyse(NiveauAnalyse niveau)
{
    QByteArray sql("select ");
    for (int c = 0; c < int(Definitions().size()); ++c) {
        if (c)
            sql += ", ";
        sql += Definitions().at(c).expression;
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
    for (const ColonneRegistre &d : Definitions()) {
        ColonneAnalyse c;
        c.nom = d.nom;
        c.libelle = d.libelle;
        c.genre = d.genre;
        m_colonnes.append(c);
    }
    m_lues = QVector<bool>(m_colonnes.size(), false);
}

int TableAnalyse::indexColonne(const QString &nomOuLibelle) const
{
    for (int c = 0; c < m_colonnes.size(); ++c)
        if (m_colonnes.at(c).nom.compare(nomOuLibelle, Qt::CaseInsensitive) == 0
            || m_colonnes.at(c).libelle.compare(nomOuLibelle, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Asks for row-by-row data, so on a grouped table this throws the groups away and reads just this
// column: row numbers obtained earlier no longer apply. Both indexes must be in range once the
// reading is done.
QVariant TableAnalyse::valeur(int ligne, int colonne) const
{
    assure({colonne}, true);
    const ColonneAnalyse &c = m_colonnes.at(colonne);
    const qint32 code = c.codes.at(ligne);
    return code < 0 ? QVariant() : c.valeurs.at(code);
}

void TableAnalyse::vide()
{
    effaceLues();
}

// Leaves the column definitions, the file, the level and m_erreur alone; lit() counts on that when
// it records an error and then empties the table.
void TableAnalyse::effaceLues() const
{
    for (ColonneAnalyse &c : m_colonnes) {
        c.valeurs.clear();
        c.codes.clear();
    }
    m_lues.fill(false);
    m_cles.clear();
    m_poids.clear();
    m_lignes = 0;
    m_mode = Mode::Vide;
}

void TableAnalyse::setFichier(const QString &fichierQualite)
{
    m_fichier = fichierQualite;
    m_erreur.clear();
    vide();
}

void TableAnalyse::setFichier(const QSqlDatabase &dbQualite)
{
    setFichier(dbQualite.databaseName());
}

void TableAnalyse::ajoute(const QVector<QVariant> &ligne, qint64 cleNc)
{
    // The first row added to an empty or grouped table starts afresh and marks the columns as
    // read, so assure() finds nothing missing and does not go to the file.
    if (m_mode != Mode::Detail) {
        vide();
        m_mode = Mode::Detail;
        m_lues.fill(true);
    }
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
        // Values A, B, A give valeurs {A, B} and codes 0, 1, 0. The conversion above comes first
        // so that equal values have the same type when compared.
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
    setFichier(fichierQualite);
    QVector<int> toutes(m_colonnes.size());
    std::iota(toutes.begin(), toutes.end(), 0);
    const bool ok = assure(toutes, true);
    if (!ok && erreur)
        *erreur = m_erreur;
    return ok;
}

bool TableAnalyse::assure(const QVector<int> &colonnes, bool detail) const
{
    QVector<int> manquantes;
    for (int c : colonnes)
        if (c >= 0 && c < m_colonnes.size() && !m_lues.at(c) && !manquantes.contains(c))
            manquantes.append(c);
    const bool enDetail = m_mode == Mode::Detail;
    // Rows read one by one also serve a grouped request, each weighing 1. Groups serve a request
    // for fewer columns: grouped by service and step, their weights still add up by service alone.
    // An empty table goes on even when no column is asked, since its rows have yet to be counted.
    if (manquantes.isEmpty() && (!detail || m_mode != Mode::Groupee)
        && m_mode != Mode::Vide)
        return true;
    if (m_mode == Mode::Vide && m_fichier.isEmpty())
        return true; // nothing to read from: no rows

    if (enDetail)
        return lit(manquantes, true);
    // Grouped, or nothing read yet: the columns asked, read in the way
    // asked (grouped again by the columns asked when one is added).
    QVector<int> toutes;
    for (int c : colonnes)
        if (c >= 0 && c < m_colonnes.size() && !toutes.contains(c))
            toutes.append(c);
    return lit(toutes, detail);
}

bool TableAnalyse::lit(const QVector<int> &demandees, bool detail) const
{
    // Adding columns to rows already present is the one case where the cache survives the start of
    // the reading; the old keys are kept to check afterwards that both readings line up.
    const bool ajout = m_mode == Mode::Detail && detail;
    QVector<int> cols = demandees;
    // Columns read row by row before, kept in step when the rows changed.
    QVector<qint64> clesAvant;
    if (ajout)
        clesAvant = m_cles;
    else
        effaceLues();
    m_erreur.clear();
    LectureSqlite lecture(m_fichier);
    QByteArray sql("select ");
    for (int k = 0; k < cols.size(); ++k)
        sql += Definitions().at(cols.at(k)).expression + ", ";
    // Column n of the result, after the n columns asked, is the key in one mode and the group's
    // row count in the other; the loop reads both through the same index.
    sql += detail ? QByteArray("NonConformite.NC_COMPTEUR") : QByteArray("count(*)");
    // Starts empty but not null: with no column asked, SourceAnalyse() then leaves its look-up
    // joins out.
    QByteArray expressions("");
    for (int c : cols)
        expressions += Definitions().at(c).expression + ' ';
    sql += SourceAnalyse(m_niveau, expressions);
    if (detail) {
        sql += m_niveau == NiveauAnalyse::Etapes
                   ? " order by NC_NUMERO, NonConformite.NC_COMPTEUR, EN_COMPTEUR"
                   : " order by NC_NUMERO, NC_COMPTEUR";
    } else if (!cols.isEmpty()) {
        sql += " group by ";
        for (int k = 0; k < cols.size(); ++k)
            sql += (k ? ", " : "") + QByteArray::number(k + 1);
        // In no particular order: the pivot sorts its members by value.
    }
    if (!lecture.prepare(sql)) {
        m_erreur = lecture.erreur();
        effaceLues();
        return false;
    }
    const int n = int(cols.size());
    QVector<ColonneAnalyse *> colonnes(n);
    for (int k = 0; k < n; ++k) {
        colonnes[k] = &m_colonnes[cols.at(k)];
        colonnes[k]->valeurs.clear();
        colonnes[k]->codes.clear();
    }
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
    // A step column added to the definitions must be listed here too; otherwise the later steps of
    // a non-conformity would show the value of its first step.
    for (int k = 0; k < n; ++k)
        for (const char *nom : {"ETAPE", "POINT", "DESCRIPTION", "DECISION", "GRAVITE_PATIENT",
                                "GRAVITE_PERSONNEL", "GRAVITE_PROCESS"})
            if (m_colonnes.at(cols.at(k)).nom == QLatin1String(nom))
                colonneEtape[k] = true;
    const bool reprise = detail && m_niveau == NiveauAnalyse::Etapes;
    QVector<qint64> cles;
    QVector<qint64> poids;
    int lignes = 0;
    while (lecture.suivante()) {
        const qint64 cle = lecture.entier(n);
        // Without columns there is no group by, and count(*) then returns one row even for an
        // empty register; that zero is dropped.
        if (!detail && cle == 0)
            continue; // no row at all
        if (m_continuer && (lignes & 4095) == 4095 && !m_continuer()) {
            effaceLues();
            return false;
        }
        // Relies on the order by: the key sorts before EN_COMPTEUR, so two non-conformities
        // sharing a number do not interleave.
        const bool memeNc = reprise && lignes > 0 && cles.constLast() == cle;
        if (lignes == Echantillon) {
            for (int c = 0; c < n; ++c) {
                // With 1900 non-empty cells, 1800 different values pass the nine-tenths test
                // (18000 > 17100) and 1500 do not. A column uses one of the two hashes, hence the
                // maximum. Dates are left out because the short path below does not parse them.
                // Codes already given stay valid, since valeurs is only appended to.
                const qsizetype vus = qMax(textes.at(c).size(), entiers.at(c).size());
                if (colonnes.at(c)->genre != GenreColonne::Date && nonVides.at(c) > 0
                    && vus * 10 > nonVides.at(c) * 9) {
                    distinctes[c] = true;
                    textes[c].clear();
                    entiers[c].clear();
                }
            }
        }
        for (int c = 0; c < n; ++c) {
            ColonneAnalyse &col = *colonnes[c];
            // Cells carried over are not counted in nonVides, so repeated steps do not dilute the
            // share of different values.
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
            // Wraps the bytes without copying, for the look-up alone; the insert below makes a
            // real copy because the key has to outlive the current row.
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
        if (detail)
            cles.append(cle);
        else
            poids.append(cle);
        ++lignes;
    }
    if (!lecture.erreur().isEmpty()) {
        m_erreur = lecture.erreur();
        effaceLues();
        return false;
    }
    // Keys are compared in sequence: 7, 7, 9 before and 7, 9 now means a step has gone, and the
    // old codes would sit beside the wrong rows. The columns are collected before effaceLues()
    // resets m_lues; the emptied table makes the nested call a first reading, so it cannot come
    // back here.
    if (ajout && cles != clesAvant) {
        // The register changed since the first reading: every column read
        // so far is read again with these.
        QVector<int> toutes = cols;
        for (int c = 0; c < m_colonnes.size(); ++c)
            if (m_lues.at(c) && !toutes.contains(c))
                toutes.append(c);
        effaceLues();
        return lit(toutes, true);
    }
    for (int c : cols)
        m_lues[c] = true;
    // Published together, after the checks. m_cles and m_poids are never both filled, which is how
    // cleNc() and poids() choose their defaults.
    m_lignes = lignes;
    if (detail) {
        m_cles = cles;
        m_poids.clear();
        m_mode = Mode::Detail;
    } else {
        m_cles.clear();
        m_poids = poids;
        m_mode = Mode::Groupee;
    }
    return true;
}

} // namespace olmu
