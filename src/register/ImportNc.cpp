/*
 * Reads non-conformities from a spreadsheet, matches its columns to the register's fields by title
 * or by a hand mapping, and stores them as incidents with their steps. ImporteNonConformites()
 * drives Importation in a fixed order: prepare(), chargeListes(), prepareEcriture() unless it is a
 * trial, ligne() for each data row, then termine(). Rows sharing a number form one incident, taken
 * or refused as a whole, and the outcome gathers in one ResultatImport. A real import runs inside
 * one transaction, after a snapshot; a trial makes the same checks and writes nothing. Other
 * functions handle the mapping file, the reports and the workbook of refused rows.
 */
#include "register/ImportNc.h"
#include "storage/Transaction.h"

#include "register/ColonnesRegistre.h"
#include "register/LecteurTableur.h"
#include "report/ClasseurXlsx.h"
#include "storage/FichierSortie.h"
#include "storage/FrenchOrder.h"
#include "storage/Sauvegardes.h"
#include "storage/SqliteFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cmath>
#include <optional>

namespace olmu {

namespace {

// Kind of a field, on which convertit() switches to read a cell. Service, Molecule and Utilisateur
// are open lists: an unknown name is created. Item, Etape, Point, Description and Decision are
// fixed lists: an unknown name becomes "Autre" when the list has that entry, and otherwise refuses
// the row.
enum class Genre {
    // The file's number ties rows together into one incident. It is not stored: prepareEcriture()
    // leaves it out and termine() gives new numbers.
    Numero,
    Texte, // largeur: its width (0: no limit)
    Date,
    Entier, // min..max
    Booleen,
    Service,
    Molecule,
    Utilisateur,
    Item, // categorie, companion
    Etape,
    Point,
    Description, // companion EN_DESCRIPTION_AUTRE
    Decision,
};

// One importable field with the rules its cells must meet. prepareEcriture() builds the incident's
// insert from this table, so a new NC_ entry is picked up there by itself; a new EN_ entry also
// needs a place in Index::etapes and in the fixed insert of steps.
struct Champ
{
    // Also the column name, put as it stands into the insert of the incident. Its prefix tells
    // which table it belongs to, see estEtape().
    const char *id;
    Genre genre;
    // Compared with QString::size(), so it counts UTF-16 units and not bytes. It is checked for
    // texts and for names about to be created.
    int largeur; // text width, list name width
    // PA_CATEGORIE of the choices offered. Fields may share one: the three maintenance fields all
    // use 6.
    int categorie; // Item
    // Must be the id of another entry, since Index turns it into a subscript.
    const char *autre; // companion field of an item or a description
    const char *libelle; // French label
    // Compared through cleTitre(), so variants in case, accents or punctuation need no alias of
    // their own.
    const char *alias; // other titles, "|" between them
    qint64 min = 0, max = 0; // Entier
};

// Signed 16-bit bounds for the three gravities, and 32-bit ones for NC_EN_LECTURE. A number
// outside them refuses the row: 40000 as a gravity is above 32767.
constexpr qint64 Min16 = -32768, Max16 = 32767;
constexpr qint64 Min32 = -2147483648LL, Max32 = 2147483647LL;

// The fields, in the order they are offered. The titles of the detailed
// export and the labels of the analysis are matched too (ColonnesDuRegistre()).
const Champ Champs[] = {
    {"NUMERO", Genre::Numero, 0, 0, nullptr, "Numéro", "NC_NUMERO|N°|Numero de la non-conformite"},
    {"NC_DATE", Genre::Date, 0, 0, nullptr, "Date", "DATE|Date de la non-conformite"},
    {"NC_ORDONNANCIER", Genre::Texte, 20, 0, nullptr, "N° d'ordonnancier",
     "Ordonnancier|N° Ordonnancier|N° Ordonancier|N° d'ordonancier"},
    {"NC_PERSONNE", Genre::Texte, 40, 0, nullptr, "Personne déclarante", "PERSONNE"},
    {"NC_SAISI_PAR", Genre::Utilisateur, 50, 0, nullptr, "Saisie par", "Saisi par"},
    {"NC_SERVICE", Genre::Service, 50, 0, nullptr, "Service", "SERVICE"},
    {"NC_COMMENTAIRE", Genre::Texte, 0, 0, nullptr, "Commentaires", "COMMENTAIRE"},
    {"EN_ETAPE", Genre::Etape, 0, 0, nullptr, "Etape", "ETAPE|ET_NOM"},
    {"EN_POINT", Genre::Point, 0, 0, nullptr, "Point", "POINT|PO_NOM"},
    {"EN_DESCRIPTION", Genre::Description, 0, 0, "EN_DESCRIPTION_AUTRE", "Description",
     "DESCRIPTION|DE_NOM"},
    {"EN_DESCRIPTION_AUTRE", Genre::Texte, 50, 0, nullptr, "Précisez (autre)",
     "DESCRIPTION_AUTRE|Autre|Description autre"},
    {"EN_DECISION", Genre::Decision, 0, 0, nullptr, "Décision", "DECISION"},
    {"EN_GR_PATIENT", Genre::Entier, 0, 0, nullptr, "Gravité patient", "GRAVITE_PATIENT|Patient", Min16, Max16},
    {"EN_GR_PERSONNEL", Genre::Entier, 0, 0, nullptr, "Gravité personnel", "GRAVITE_PERSONNEL|Personnel", Min16, Max16},
    {"EN_GR_PROCESS", Genre::Entier, 0, 0, nullptr, "Gravité process", "GRAVITE_PROCESS|Process", Min16, Max16},
    {"NC_EQ_ISOLATEUR", Genre::Texte, 40, 0, nullptr, "Isolateur", "ISOLATEUR"},
    {"NC_EQ_ACIDE", Genre::Item, 100, 1, "NC_EQ_ACIDE_AUTRE", "Acide péracétique", ""},
    {"NC_EQ_ACIDE_AUTRE", Genre::Texte, 50, 0, nullptr, "Acide péracétique (autre)", ""},
    {"NC_EQ_AUTOMATE", Genre::Item, 100, 2, "NC_EQ_AUTOMATE_AUTRE", "Automate", ""},
    {"NC_EQ_AUTOMATE_AUTRE", Genre::Texte, 50, 0, nullptr, "Automate (autre)", ""},
    {"NC_EQ_MAINTENANCE", Genre::Item, 100, 6, "NC_EQ_MAINTENANCE_AUTRE", "Maintenance isolateur", ""},
    {"NC_EQ_MAINTENANCE_AUTRE", Genre::Texte, 50, 0, nullptr, "Maintenance isolateur (autre)", ""},
    {"NC_EQ_STERILITE", Genre::Item, 100, 5, "NC_EQ_STERILITE_AUTRE", "Stérilité", ""},
    {"NC_EQ_STERILITE_AUTRE", Genre::Texte, 50, 0, nullptr, "Stérilité (autre)", ""},
    {"NC_EQ_REFIGERATEUR", Genre::Texte, 50, 0, nullptr, "Réfrigérateurs", ""},
    {"NC_EQ_PC", Genre::Texte, 50, 0, nullptr, "PC", ""},
    {"NC_EQ_ELECTRICITE", Genre::Texte, 50, 0, nullptr, "Electricité", ""},
    {"NC_EQ_FUITE", Genre::Texte, 50, 0, nullptr, "Fuite", ""},
    {"NC_EQ_CONGELATEUR", Genre::Texte, 50, 0, nullptr, "Congélateurs", ""},
    {"NC_EQ_IMPRIMANTE", Genre::Texte, 50, 0, nullptr, "Imprimantes", ""},
    {"NC_EQ_RESEAU", Genre::Texte, 50, 0, nullptr, "Réseau Info", ""},
    {"NC_EQ_INCENDIE", Genre::Texte, 50, 0, nullptr, "Incendie", ""},
    {"NC_EN_ZAC", Genre::Item, 100, 7, "NC_EN_ZAC_AUTRE", "ZAC", ""},
    {"NC_EN_ZAC_AUTRE", Genre::Texte, 50, 0, nullptr, "ZAC (autre)", ""},
    {"NC_EN_DATE", Genre::Date, 0, 0, nullptr, "Date du prélèvement", ""},
    {"NC_EN_LECTURE", Genre::Entier, 0, 0, nullptr, "Lecture à J", "", Min32, Max32},
    {"NC_EN_LOCALISATION", Genre::Texte, 50, 0, nullptr, "Localisation", ""},
    {"NC_EN_MAINTENANCE", Genre::Item, 100, 6, "NC_EN_MAINTENANCE_AUTRE", "Maintenance environnement", ""},
    {"NC_EN_MAINTENANCE_AUTRE", Genre::Texte, 50, 0, nullptr, "Maintenance environnement (autre)", ""},
    {"NC_EN_ELIMINATION", Genre::Item, 100, 4, "NC_EN_ELIMINATION_AUTRE", "Elimination", ""},
    {"NC_EN_ELIMINATION_AUTRE", Genre::Texte, 20, 0, nullptr, "Elimination (autre)", ""},
    {"NC_MOLECULE", Genre::Molecule, 200, 0, nullptr, "Molécule", ""},
    {"NC_POSOLOGIE", Genre::Texte, 200, 0, nullptr, "Dose / Posologie", "Posologie|Dose"},
    {"NC_ANTICIPATION", Genre::Booleen, 0, 0, nullptr, "Anticipation", ""},
    {"NC_HO_HOTTE", Genre::Texte, 40, 0, nullptr, "Hotte", ""},
    {"NC_HO_FLUX", Genre::Item, 100, 8, "NC_HO_FLUX_AUTRE", "Flux d'air", ""},
    {"NC_HO_FLUX_AUTRE", Genre::Texte, 50, 0, nullptr, "Flux d'air (autre)", ""},
    {"NC_HO_MAINTENANCE", Genre::Item, 100, 6, "NC_HO_MAINTENANCE_AUTRE", "Maintenance hotte", ""},
    {"NC_HO_MAINTENANCE_AUTRE", Genre::Texte, 50, 0, nullptr, "Maintenance hotte (autre)", ""},
    {"NC_HO_REFIGERATEUR", Genre::Texte, 50, 0, nullptr, "Hotte : réfrigérateurs", ""},
    {"NC_HO_PC", Genre::Texte, 50, 0, nullptr, "Hotte : PC", ""},
    {"NC_HO_ELECTRICITE", Genre::Texte, 50, 0, nullptr, "Hotte : électricité", ""},
    {"NC_HO_FUITE", Genre::Texte, 50, 0, nullptr, "Hotte : fuite", ""},
    {"NC_HO_CONGELATEUR", Genre::Texte, 50, 0, nullptr, "Hotte : congélateurs", ""},
    {"NC_HO_IMPRIMANTE", Genre::Texte, 50, 0, nullptr, "Hotte : imprimantes", ""},
    {"NC_HO_RESEAU", Genre::Texte, 50, 0, nullptr, "Hotte : réseau info", ""},
    {"NC_HO_INCENDIE", Genre::Texte, 50, 0, nullptr, "Hotte : incendie", ""},
};
// Sizes the arrays of Index and Valeurs as well as m_colonne, so they follow the table when an
// entry is added.
constexpr int NbChamps = int(std::size(Champs));

// Exact, case-sensitive search. Gives -1 for an unknown id and also for the empty string that
// stands for an unmapped column, so callers test the sign before using it as a subscript.
int indexChamp(QStringView id)
{
    for (int i = 0; i < NbChamps; ++i)
        if (id == QLatin1StringView(Champs[i].id))
            return i;
    return -1;
}

int indexChamp(const char *id)
{
    for (int i = 0; i < NbChamps; ++i)
        if (qstrcmp(id, Champs[i].id) == 0)
            return i;
    return -1;
}

// Fields the rules name, found once.
struct Index
{
    // These subscripts are used unchecked in Valeurs and m_colonne, so an id renamed in Champs
    // must be renamed here too: a -1 would reach outside the arrays.
    int numero = indexChamp("NUMERO");
    int date = indexChamp("NC_DATE");
    int ordonnancier = indexChamp("NC_ORDONNANCIER");
    int service = indexChamp("NC_SERVICE");
    int commentaire = indexChamp("NC_COMMENTAIRE");
    int anticipation = indexChamp("NC_ANTICIPATION");
    int etape = indexChamp("EN_ETAPE");
    int point = indexChamp("EN_POINT");
    int description = indexChamp("EN_DESCRIPTION");
    int autre[NbChamps]; // companion of each field, -1 when none
    // Matches placeholders 2 to 9 of the step insert in prepareEcriture(), placeholder 1 being the
    // incident's key. Changing one order without the other would store values in the wrong
    // columns.
    int etapes[8]; // the step's values after EN_NC, in the insert's order
    Index()
    {
        for (int i = 0; i < NbChamps; ++i)
            autre[i] = Champs[i].autre ? indexChamp(Champs[i].autre) : -1;
        const char *const e[] = {"EN_ETAPE", "EN_POINT", "EN_DESCRIPTION", "EN_DESCRIPTION_AUTRE",
                                 "EN_DECISION", "EN_GR_PATIENT", "EN_GR_PERSONNEL", "EN_GR_PROCESS"};
        for (int k = 0; k < 8; ++k)
            etapes[k] = indexChamp(e[k]);
    }
};
// Built at the first call and shared afterwards, so that handling a row does not search the table
// by name again.
const Index &ix()
{
    static const Index index;
    return index;
}

// Tells the fields of Etape_NonConformite from those of NonConformite. The prefix must come first:
// EN_ETAPE is a step field, while NC_EN_DATE belongs to the incident.
bool estEtape(const Champ &c)
{
    return QByteArray(c.id).startsWith("EN_");
}

// Case and accents folded, blanks run together: how names are compared.
QString cleNom(const QString &texte)
{
    // The decomposed form splits "É" into "E" and a combining accent, which the loop then drops.
    const QString d = texte.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    bool blanc = false;
    for (const QChar c : d) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c.isSpace()) {
            // A blank is noted here and written once another character follows, so runs shrink to
            // one space and blanks at both ends vanish: "  Équipe   A " gives "equipe a".
            blanc = !out.isEmpty();
            continue;
        }
        if (blanc)
            out.append(u' ');
        blanc = false;
        out.append(c.toCaseFolded());
    }
    return out;
}

// Letters and digits only: how titles are compared.
QString cleTitre(const QString &texte)
{
    // "N° d'ordonnancier" gives "ndordonnancier" and "GRAVITE_PATIENT" gives "gravitepatient", the
    // same key as "Gravité patient".
    QString out;
    for (const QChar c : cleNom(texte))
        if (c.isLetterOrNumber())
            out.append(c);
    return out;
}

// Folded title to field subscript, built once. The ids, labels and aliases of Champs go in before
// the titles of ColonnesDuRegistre(), so on a clash the table here wins.
const QHash<QString, int> &titresParDefaut()
{
    static const QHash<QString, int> titres = [] {
        QHash<QString, int> h;
        // The first field to claim a key keeps it, and a title without letter or digit is ignored,
        // as it would match unrelated columns.
        auto ajoute = [&h](const QString &t, int i) {
            const QString k = cleTitre(t);
            if (!k.isEmpty() && !h.contains(k))
                h.insert(k, i);
        };
        for (int i = 0; i < NbChamps; ++i) {
            ajoute(QString::fromLatin1(Champs[i].id), i);
            ajoute(QString::fromUtf8(Champs[i].libelle), i);
            for (const QString &a : QString::fromUtf8(Champs[i].alias).split(u'|', Qt::SkipEmptyParts))
                ajoute(a, i);
        }
        // The detailed export's titles and the analysis' labels, for the
        // stored field each column comes from.
        for (const ColonneRegistre &c : ColonnesDuRegistre()) {
            // The stored field named by the column comes first, then the column's own name. A
            // column that leads to no field of Champs cannot be imported and is passed over.
            int i = c.champ.isEmpty() ? -1 : indexChamp(c.champ.constData());
            if (i < 0)
                i = indexChamp(QStringView(c.nom));
            if (i < 0)
                continue;
            ajoute(c.nom, i);
            ajoute(c.titre, i);
            ajoute(c.libelle, i);
        }
        return h;
    }();
    return titres;
}

// ---- statements ------------------------------------------------------------

// A prepared statement on the connection: stepped through the engine when
// its handle is at hand, through the driver otherwise.
class Instruction
{
public:
    // A failed preparation is kept in m_erreur and not reported here: prepareEcriture() looks for
    // it at once, whereas m_present shows it at its first execute().
    Instruction(const QSqlDatabase &db, const QString &sql)
        : m_h(storage::handleOf(db))
        , m_q(db)
    {
        if (m_h) {
            const QByteArray u = sql.toUtf8();
            if (sqlite3_prepare_v2(m_h, u.constData(), int(u.size()), &m_st, nullptr) != SQLITE_OK)
                m_erreur = QString::fromUtf8(sqlite3_errmsg(m_h));
        } else if (!m_q.prepare(sql)) {
            m_erreur = m_q.lastError().text();
        }
    }
    // Does nothing when the driver path was taken, as finalizing a null statement is allowed.
    ~Instruction() { sqlite3_finalize(m_st); }
    Instruction(const Instruction &) = delete;
    Instruction &operator=(const Instruction &) = delete;

    // Positions start at 1, as in SQLite. Bind each value again before each execute(): on the
    // engine path a successful run clears them.
    void lie(int i, const QVariant &v)
    {
        // Qt counts positional values from 0, hence the shift.
        if (!m_h) {
            m_q.bindValue(i - 1, v);
            return;
        }
        // An invalid QVariant, the mark of an absent value in Valeurs, is stored as null.
        if (v.isNull()) {
            sqlite3_bind_null(m_st, i);
        } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int
                   || v.typeId() == QMetaType::Bool) {
            sqlite3_bind_int64(m_st, i, v.toLongLong());
        } else {
            const QByteArray t = v.toString().toUtf8();
            // The bytes live in a local that dies with this call, so SQLite is told to take its
            // own copy.
            sqlite3_bind_text64(m_st, i, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT,
                                SQLITE_UTF8);
        }
    }
    // Runs it; true when it succeeded. `ligne` tells whether a row came.
    bool execute()
    {
        // An error sticks: after a failed preparation or run, later calls fail too and erreur()
        // still tells the first cause.
        if (!m_erreur.isEmpty())
            return false;
        m_ligne = false;
        if (!m_h) {
            if (!m_q.exec()) {
                m_erreur = m_q.lastError().text();
                return false;
            }
            m_ligne = m_q.next();
            m_id = m_q.lastInsertId().toLongLong();
            if (m_ligne)
                m_valeur = m_q.value(0).toLongLong();
            return true;
        }
        // One step is enough: the select is limited to one row, and an insert or delete finishes
        // in a single step.
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW) {
            m_ligne = true;
            m_valeur = sqlite3_column_int64(m_st, 0);
        } else if (rc != SQLITE_DONE) {
            m_erreur = QString::fromUtf8(sqlite3_errmsg(m_h));
            sqlite3_reset(m_st);
            return false;
        }
        // SQLite keeps this id per connection, so after a select or a delete it is still that of
        // an earlier insert. Read dernierId() just after an insert.
        m_id = sqlite3_last_insert_rowid(m_h);
        // Without the reset the statement could not be bound and run again, and a select that gave
        // a row would stay open.
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
        return true;
    }
    bool ligne() const { return m_ligne; }
    // First column of the row as an integer. It means something when ligne() is true; otherwise it
    // may date from an earlier run.
    qint64 valeur() const { return m_valeur; }
    qint64 dernierId() const { return m_id; }
    QString erreur() const { return m_erreur; }

private:
    // Borrowed from the connection, which must outlive this object. When null, the calls go
    // through m_q.
    sqlite3 *m_h;
    sqlite3_stmt *m_st = nullptr;
    QSqlQuery m_q;
    QString m_erreur;
    bool m_ligne = false;
    qint64 m_valeur = 0, m_id = 0;
};

// ---- reference lists ---------------------------------------------------------

// A list's names (folded) to keys, the first in French order winning.
struct Liste
{
    // Keys come from cleNom(), so "Pharmacie" and "PHARMACIE" are one entry. Look names up with
    // the same folding.
    QHash<QString, qint64> parNom;
    qint64 autre = 0; // key of "Autre", 0 when none
    // The first name of a folded key stays, so the order of the calls decides between
    // near-duplicates. Blank names are dropped, since an empty cell must not match an entry.
    void ajoute(const QString &nom, qint64 cle)
    {
        const QString k = cleNom(nom);
        if (k.isEmpty() || parNom.contains(k))
            return;
        parNom.insert(k, cle);
        // Compared without folding, unlike the lookup: the entry has to be spelled "Autre", blanks
        // around it aside.
        if (nom.trimmed() == QLatin1String("Autre") && !autre)
            autre = cle;
    }
};

// The query must give key, name and group, in that order. The group is the category, stage or
// point the name belongs to, and the row order settles which of two equal names wins.
bool chargeListe(const QSqlDatabase &db, const QString &sql, QHash<qint64, Liste> &listes,
                 QString *erreur)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        *erreur = q.lastError().text();
        return false;
    }
    while (q.next())
        listes[q.value(2).toLongLong()].ajoute(q.value(1).toString(), q.value(0).toLongLong());
    return true;
}

// ---- values ------------------------------------------------------------------

QDate litDate(const CelluleTableur &c, bool *lisible)
{
    *lisible = true;
    // A real date cell is taken as it is; a text is parsed below; another kind of cell, such as a
    // number, is unreadable.
    if (c.genre == CelluleTableur::Genre::Date)
        return c.date;
    if (c.genre != CelluleTableur::Genre::Texte) {
        *lisible = false;
        return {};
    }
    // Day first, with one or two digits, separated by slash, dot or dash, and a year of two or
    // four digits. A time after it is accepted and ignored.
    static const QRegularExpression jma(
        QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})(?:\\s+\\d{1,2}:\\d{2}(?::\\d{2})?)?$"));
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ]\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
    const QString t = c.texte.trimmed();
    QRegularExpressionMatch m = iso.match(t);
    if (m.hasMatch()) {
        // The pattern checks the shape alone; isValid() refuses days that do not exist, such as
        // 2024-02-30.
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        *lisible = d.isValid();
        return d;
    }
    m = jma.match(t);
    if (m.hasMatch()) {
        int annee = m.captured(3).toInt();
        // Two-digit years fall between 1970 and 2069: "05/03/24" is 5 March 2024, "69" gives 2069
        // and "70" gives 1970.
        if (m.captured(3).size() == 2)
            annee += annee < 70 ? 2000 : 1900;
        const QDate d(annee, m.captured(2).toInt(), m.captured(1).toInt());
        *lisible = d.isValid();
        return d;
    }
    *lisible = false;
    return {};
}

// A whole number from a number, a boolean or a text cell; nothing when the value has a fraction or
// cannot be read. The field's own bounds are checked by the caller.
std::optional<qint64> litEntier(const CelluleTableur &c)
{
    double v = 0;
    if (c.genre == CelluleTableur::Genre::Nombre) {
        v = c.nombre;
    } else if (c.genre == CelluleTableur::Genre::Booleen) {
        v = c.vrai ? 1 : 0;
    } else if (c.genre == CelluleTableur::Genre::Texte) {
        QString t = c.texte.trimmed();
        t.replace(u',', u'.');
        t.remove(u' ');
        t.remove(QChar(0x00A0));
        bool ok = false;
        v = t.toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Infinity and NaN go first, as they must not be converted to an integer. The bound of 9e15
    // stays below 2^53, up to which a double holds whole numbers exactly.
    if (!std::isfinite(v) || v != std::floor(v) || std::abs(v) > 9e15)
        return std::nullopt;
    return qint64(v);
}

std::optional<bool> litBooleen(const CelluleTableur &c)
{
    if (c.genre == CelluleTableur::Genre::Booleen)
        return c.vrai;
    // 0 and 1 are the numbers taken directly; the rest is judged by the cell's text.
    if (c.genre == CelluleTableur::Genre::Nombre && (c.nombre == 0 || c.nombre == 1))
        return c.nombre == 1;
    // Folding lets "OUI", "Oui" and " oui " match the same word.
    const QString t = cleNom(c.texte);
    static const QStringList vrais = {QStringLiteral("vrai"), QStringLiteral("true"), QStringLiteral("oui"),
                                      QStringLiteral("o"), QStringLiteral("x"), QStringLiteral("1"),
                                      QStringLiteral("yes")};
    static const QStringList faux = {QStringLiteral("faux"), QStringLiteral("false"), QStringLiteral("non"),
                                     QStringLiteral("n"), QStringLiteral("0"), QStringLiteral("no")};
    if (vrais.contains(t))
        return true;
    if (faux.contains(t))
        return false;
    return std::nullopt;
}

// One incident number of the file.
struct Groupe
{
    // An incident leaves Nouveau with its first row. Importe can still fall to Refuse when a later
    // row is bad; Present and Refuse are final, since ligne() returns early on both.
    enum Etat { Nouveau, Importe, Present, Refuse } etat = Nouveau;
    qint64 cle = 0; // NC_COMPTEUR (negative in a trial)
    // Row that opened the incident, replaced in refuseGroupe() by the row at fault, the one later
    // messages quote.
    int premiereLigne = 0;
    QVector<int> lignes; // rows imported so far
};

// State of one import, used once. ligne() relies on m_colonne from prepare() and on the lists from
// chargeListes(); outside a trial it also needs the statements of prepareEcriture().
class Importation
{
public:
    // Options and result are held by reference, so both must outlive this object. Counters and
    // rejections are written straight into the caller's result.
    Importation(const QSqlDatabase &db, const OptionsImport &options, ResultatImport &resultat)
        : m_db(db)
        , m_options(options)
        , r(resultat)
    {
    }

    bool prepare(const QStringList &titres);
    bool chargeListes();
    bool prepareEcriture();
    bool ligne(const QVector<CelluleTableur> &cellules, int numero);
    bool termine();
    QString erreur() const { return m_erreur; }

private:
    struct Valeurs
    {
        // What will be stored; an invalid QVariant means the cell gave nothing. List fields hold a
        // key, dates an ISO text.
        QVariant v[NbChamps];
        // Text for the preview. For stage, point and description it is also the input of their
        // second pass in convertit().
        QString affiche[NbChamps];
        QString nouveau[NbChamps]; // a name to add to its list
        QString inconnu[NbChamps]; // an unknown name sent to "Autre"
    };
    void rejette(int numero, int champ, const QString &raison);
    bool convertit(const QVector<CelluleTableur> &cellules, int numero, Valeurs &v);
    bool cree(int champ, const QString &nom, qint64 *cle);
    bool ecritNc(const Valeurs &v, qint64 *cle);
    bool ecritEtape(const Valeurs &v, qint64 nc);
    bool refuseGroupe(Groupe &g, int numero);
    void apercu(int numero, const QString &etat, const Valeurs *v);
    // Gives back false so that a failing step can end with "return echec(...)". It is for database
    // failures that stop the import, whereas a bad row goes through rejette().
    bool echec(const QString &pourquoi)
    {
        m_erreur = QStringLiteral("Écriture dans le registre impossible : %1").arg(pourquoi);
        return false;
    }

    QSqlDatabase m_db;
    const OptionsImport &m_options;
    ResultatImport &r;
    QString m_erreur;
    QVector<int> m_colonne; // field -> column of the file, -1 when not mapped
    QVector<int> m_champsNc; // mapped fields of the incident
    bool m_etapesLiees = false; // a step field is mapped
    // Title as the file writes it, so that a rejection names the column the user sees.
    QHash<int, QString> m_titreChamp;

    QHash<qint64, Liste> m_items; // by category
    QHash<qint64, Liste> m_points; // by stage
    QHash<qint64, Liste> m_descriptions; // by point
    Liste m_etapes, m_decisions, m_services, m_molecules, m_utilisateurs;
    // Source of the stand-alone keys of a trial, for new names and incidents alike: -1, -2 and so
    // on, leaving 0 to mean "no key".
    qint64 m_creesEssai = 0;

    // Holds incidents that carry a number, by the exact trimmed text of it.
    QHash<QString, Groupe> m_groupes;
    // Highest key and number found before the import. A key above m_cleMax marks an incident added
    // by this run.
    qint64 m_cleMax = 0, m_numeroMax = 0;

    // Prepared once and run again for each row. Apart from m_present they stay null in a trial, so
    // code using them must test m_options.essai first.
    std::unique_ptr<Instruction> m_insNc, m_insEtape, m_present, m_supNc, m_supEtapes;
    // Service, Molecule, Utilisateur, in the order of the subscripts chosen in cree().
    std::unique_ptr<Instruction> m_insListe[3];
};

// Turns the titles into m_colonne and stops at once when no column is recognized or when the date
// has none, before the database is read.
bool Importation::prepare(const QStringList &titres)
{
    r.titres = titres;
    r.champs = AssocieColonnes(titres, m_options.correspondance);
    // AssocieColonnes() gives one field per title; this is the inverse, one column per field,
    // which is what the row code needs.
    m_colonne.fill(-1, NbChamps);
    for (int c = 0; c < r.champs.size(); ++c) {
        const int i = indexChamp(r.champs.at(c));
        if (i >= 0) {
            m_colonne[i] = c;
            m_titreChamp.insert(i, titres.at(c));
        }
    }
    bool aucun = true;
    for (int i = 0; i < NbChamps; ++i) {
        if (m_colonne.at(i) < 0)
            continue;
        aucun = false;
        if (estEtape(Champs[i]))
            m_etapesLiees = true;
    }
    if (aucun) {
        m_erreur = QStringLiteral("La première ligne du fichier ne contient aucun titre de colonne "
                                  "reconnu (par exemple « DATE », « SERVICE », « ETAPE ») : "
                                  "associez les colonnes aux champs du registre.");
        return false;
    }
    // The date is the one compulsory field: it takes part in the search for incidents already
    // present and gives the order of the new numbers.
    if (m_colonne.at(ix().date) < 0) {
        m_erreur = QStringLiteral("Aucune colonne ne donne la date des non-conformités : associez "
                                  "une colonne au champ « Date ».");
        return false;
    }
    return true;
}

// Loads the names to match against and the state of the register before the import. Names are
// sorted in French order and then by key, so that Liste::ajoute() settles duplicates the same way
// on each run.
bool Importation::chargeListes()
{
    installFrenchCollation(m_db);
    const QString ordre = frenchOrderBy();
    QHash<qint64, Liste> un;
    // For lists without a parent: the query gives 0 as group for each row, and the single group is
    // then taken out of the map.
    auto simple = [&](const QString &table, const QString &cle, const QString &nom, Liste &l) {
        un.clear();
        if (!chargeListe(m_db,
                         QStringLiteral("select %1, %2, 0 from %3 where %2 is not null order by %2%4, %1")
                             .arg(cle, nom, table, ordre),
                         un, &m_erreur))
            return false;
        l = un.value(0);
        return true;
    };
    if (!simple(QStringLiteral("Etape"), QStringLiteral("ET_COMPTEUR"), QStringLiteral("ET_NOM"), m_etapes)
        || !simple(QStringLiteral("Decision"), QStringLiteral("DE_COMPTEUR"), QStringLiteral("DE_NOM"), m_decisions)
        || !simple(QStringLiteral("Service"), QStringLiteral("SE_COMPTEUR"), QStringLiteral("SE_NOM"), m_services)
        || !simple(QStringLiteral("Molecule"), QStringLiteral("MO_COMPTEUR"), QStringLiteral("MO_NOM"), m_molecules)
        || !simple(QStringLiteral("Utilisateur"), QStringLiteral("UT_COMPTEUR"), QStringLiteral("UT_NOM"), m_utilisateurs)
        || !chargeListe(m_db, QStringLiteral("select PA_COMPTEUR, PA_NOM, PA_CATEGORIE from Parametres "
                                             "where PA_NOM is not null order by PA_NOM%1, PA_COMPTEUR").arg(ordre),
                        m_items, &m_erreur)
        || !chargeListe(m_db, QStringLiteral("select PO_COMPTEUR, PO_NOM, PO_ETAPE from Point "
                                             "where PO_NOM is not null order by PO_NOM%1, PO_COMPTEUR").arg(ordre),
                        m_points, &m_erreur)
        || !chargeListe(m_db, QStringLiteral("select DE_COMPTEUR, DE_NOM, DE_POINT from Description "
                                             "where DE_NOM is not null order by DE_NOM%1, DE_COMPTEUR").arg(ordre),
                        m_descriptions, &m_erreur)) {
        m_erreur = QStringLiteral("Lecture des listes du registre impossible : %1").arg(m_erreur);
        return false;
    }
    QSqlQuery q(m_db);
    // An empty register gives 0 for both, so the new numbers then start at 1.
    if (!q.exec(QStringLiteral("select coalesce(max(NC_COMPTEUR), 0), coalesce(max(NC_NUMERO), 0) "
                               "from NonConformite"))
        || !q.next()) {
        m_erreur = QStringLiteral("Lecture du registre impossible : %1").arg(q.lastError().text());
        return false;
    }
    m_cleMax = q.value(0).toLongLong();
    m_numeroMax = q.value(1).toLongLong();
    // Finds an incident with the same date, prescription-book number, service and comment. In SQL
    // null is not equal to null, hence the coalesce to '' and 0, the values ligne() looks for when
    // a cell is empty. The last condition keeps out incidents of this run, so two identical
    // unnumbered rows of a file both come in.
    m_present = std::make_unique<Instruction>(
        m_db, QStringLiteral("select NC_COMPTEUR from NonConformite where NC_DATE = ? "
                             "and coalesce(NC_ORDONNANCIER, '') = ? and coalesce(NC_SERVICE, 0) = ? "
                             "and coalesce(NC_COMMENTAIRE, '') = ? and NC_COMPTEUR <= ? limit 1"));
    return true;
}

// Prepares the statements of a real import, and must run before the first ligne(). The incident's
// insert names just the columns in use, so the fields the file lacks keep the table's defaults.
bool Importation::prepareEcriture()
{
    QStringList colonnes {QStringLiteral("NC_NUMERO")}, marques {QStringLiteral("?")};
    // The mapped fields of the incident, and the companion texts of the
    // mapped items (an unknown item's name goes there).
    QSet<int> ecrits;
    // A mapped item may put its unknown name in its companion, which therefore needs a column even
    // when the file has none for it.
    for (int i = 0; i < NbChamps; ++i) {
        if (m_colonne.at(i) >= 0 && Champs[i].autre)
            ecrits.insert(ix().autre[i]);
    }
    for (int i = 0; i < NbChamps; ++i) {
        if ((m_colonne.at(i) < 0 && !ecrits.contains(i)) || estEtape(Champs[i])
            || Champs[i].genre == Genre::Numero)
            continue;
        // The order of m_champsNc is the order of the placeholders; ecritNc() binds along the same
        // list from position 2.
        m_champsNc.append(i);
        colonnes.append(QString::fromLatin1(Champs[i].id));
        marques.append(QStringLiteral("?"));
    }
    // Written as a literal 0, which takes no placeholder and so does not shift the bindings.
    if (m_colonne.at(ix().anticipation) < 0) {
        colonnes.append(QStringLiteral("NC_ANTICIPATION"));
        marques.append(QStringLiteral("0"));
    }
    m_insNc = std::make_unique<Instruction>(
        m_db, QStringLiteral("insert into NonConformite (%1) values (%2)")
                  .arg(colonnes.join(QStringLiteral(", ")), marques.join(QStringLiteral(", "))));
    m_insEtape = std::make_unique<Instruction>(
        m_db, QStringLiteral("insert into Etape_NonConformite (EN_NC, EN_ETAPE, EN_POINT, "
                             "EN_DESCRIPTION, EN_DESCRIPTION_AUTRE, EN_DECISION, EN_GR_PATIENT, "
                             "EN_GR_PERSONNEL, EN_GR_PROCESS) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    m_supEtapes = std::make_unique<Instruction>(
        m_db, QStringLiteral("delete from Etape_NonConformite where EN_NC = ?"));
    m_supNc = std::make_unique<Instruction>(
        m_db, QStringLiteral("delete from NonConformite where NC_COMPTEUR = ?"));
    m_insListe[0] = std::make_unique<Instruction>(m_db, QStringLiteral("insert into Service (SE_NOM) values (?)"));
    m_insListe[1] = std::make_unique<Instruction>(m_db, QStringLiteral("insert into Molecule (MO_NOM) values (?)"));
    m_insListe[2] = std::make_unique<Instruction>(m_db, QStringLiteral("insert into Utilisateur (UT_NOM) values (?)"));
    // A wrong statement is found here, before a row has been handled.
    for (const auto *i : {m_insNc.get(), m_insEtape.get(), m_supEtapes.get(), m_supNc.get(),
                          m_insListe[0].get(), m_insListe[1].get(), m_insListe[2].get()}) {
        if (!i->erreur().isEmpty())
            return echec(i->erreur());
    }
    return true;
}

// Pass -1 as field when the fault concerns the row as a whole; its column is then left empty.
void Importation::rejette(int numero, int champ, const QString &raison)
{
    r.rejets.append({numero, champ >= 0 ? m_titreChamp.value(champ) : QString(), raison});
}

// Reads the mapped cells of a row into v and returns false when at least one was refused. It goes
// on after a fault so that the user gets the faults of the row together. It changes neither the
// database nor the lists: new names are just noted for cree().
bool Importation::convertit(const QVector<CelluleTableur> &cellules, int numero, Valeurs &v)
{
    bool ok = true;
    auto refuse = [&](int i, const QString &raison) {
        rejette(numero, i, raison);
        ok = false;
    };
    // An open list: the key of a known name, or the name put aside for creation if it fits. A
    // service of 60 characters that is not in the list exceeds 50 and is refused.
    auto listeOuverte = [&](int i, Liste &l, const QString &texte) {
        const auto trouve = l.parNom.constFind(cleNom(texte));
        if (trouve != l.parNom.constEnd()) {
            v.v[i] = *trouve;
        } else if (texte.size() > Champs[i].largeur) {
            refuse(i, QStringLiteral("Nom trop long : %1 caractères, %2 au plus.")
                          .arg(texte.size()).arg(Champs[i].largeur));
        } else {
            // No key yet: ligne() creates the name once the row is accepted, so a refused row adds
            // nothing to the lists.
            v.nouveau[i] = texte;
            v.affiche[i] = texte + QStringLiteral(" (nouveau)");
        }
    };
    // A fixed list: the name found, or "Autre" keeping the text, or refused.
    auto listeFixe = [&](int i, const Liste &l, const QString &texte, const QString &quoi) {
        const auto trouve = l.parNom.constFind(cleNom(texte));
        if (trouve != l.parNom.constEnd()) {
            v.v[i] = *trouve;
        } else if (l.autre) {
            v.v[i] = l.autre;
            // Must come before the next line: for a stage, point or description, texte is a
            // reference to v.affiche[i], which is about to be overwritten.
            v.inconnu[i] = texte;
            v.affiche[i] = QStringLiteral("Autre (%1)").arg(texte);
        } else {
            refuse(i, QStringLiteral("« %1 » n'est pas %2 du registre.").arg(texte, quoi));
        }
    };
    for (int i = 0; i < NbChamps; ++i) {
        const int col = m_colonne.at(i);
        if (col < 0)
            continue;
        const Champ &ch = Champs[i];
        const CelluleTableur vide;
        // A row may be shorter than the titles; its missing cells count as empty ones.
        const CelluleTableur &c = col < cellules.size() ? cellules.at(col) : vide;
        const QString texte = c.affichage().trimmed();
        v.affiche[i] = texte;
        // An oversized cell is refused without being interpreted.
        if (c.tropLongue) {
            refuse(i, QStringLiteral("Cellule trop longue (plus de %1 caractères).").arg(LongueurMaxCellule));
            continue;
        }
        switch (ch.genre) {
        case Genre::Numero:
            // Kept as text, so "12" and "012" are two incidents. Empty when the cell is, which
            // makes the row an incident of its own.
            v.v[i] = texte;
            break;
        case Genre::Texte:
            if (ch.largeur > 0 && texte.size() > ch.largeur)
                refuse(i, QStringLiteral("Texte trop long : %1 caractères, %2 au plus.")
                              .arg(texte.size()).arg(ch.largeur));
            else if (!texte.isEmpty())
                v.v[i] = texte;
            break;
        case Genre::Date: {
            if (texte.isEmpty()) {
                // The incident's date is compulsory; the date of the sample may stay empty.
                if (i == ix().date)
                    refuse(i, QStringLiteral("Date manquante."));
                break;
            }
            bool lisible = false;
            const QDate d = litDate(c, &lisible);
            if (!lisible)
                refuse(i, QStringLiteral("Date illisible : « %1 » (jj/mm/aaaa attendu).").arg(texte));
            else if (d.year() < 1900 || d.year() > 2100)
                refuse(i, QStringLiteral("Date hors des limites (1900 à 2100) : %1.").arg(d.toString(QStringLiteral("dd/MM/yyyy"))));
            else {
                // Stored as yyyy-MM-dd, whose text order is the order of dates, which termine()
                // sorts by. The preview shows the French form.
                v.v[i] = d.toString(Qt::ISODate);
                v.affiche[i] = d.toString(QStringLiteral("dd/MM/yyyy"));
            }
            break;
        }
        case Genre::Entier: {
            if (texte.isEmpty())
                break;
            const auto n = litEntier(c);
            if (!n)
                refuse(i, QStringLiteral("Nombre entier attendu : « %1 ».").arg(texte));
            else if (*n < ch.min || *n > ch.max)
                refuse(i, QStringLiteral("Nombre hors des limites (%1 à %2) : %3.").arg(ch.min).arg(ch.max).arg(*n));
            else
                v.v[i] = *n;
            break;
        }
        case Genre::Booleen: {
            if (texte.isEmpty())
                break;
            const auto b = litBooleen(c);
            if (!b)
                refuse(i, QStringLiteral("Oui ou non attendu : « %1 ».").arg(texte));
            else {
                v.v[i] = qint64(*b ? 1 : 0);
                v.affiche[i] = *b ? QStringLiteral("Oui") : QStringLiteral("Non");
            }
            break;
        }
        case Genre::Service:
            if (!texte.isEmpty())
                listeOuverte(i, m_services, texte);
            break;
        case Genre::Molecule:
            if (!texte.isEmpty())
                listeOuverte(i, m_molecules, texte);
            break;
        case Genre::Utilisateur:
            if (!texte.isEmpty())
                listeOuverte(i, m_utilisateurs, texte);
            break;
        case Genre::Item:
            if (!texte.isEmpty())
                listeFixe(i, m_items.value(ch.categorie), texte,
                          QStringLiteral("un choix de la liste « %1 »").arg(QString::fromUtf8(ch.libelle)));
            break;
        case Genre::Decision:
            if (!texte.isEmpty())
                listeFixe(i, m_decisions, texte, QStringLiteral("une décision"));
            break;
        case Genre::Etape:
        case Genre::Point:
        case Genre::Description:
            break; // below, each within the one above
        }
    }
    // Stage, point within the stage, description within the point.
    const int iEtape = ix().etape, iPoint = ix().point,
              iDesc = ix().description;
    // Key of the level above, 0 when there is none. The three levels must be taken from top to
    // bottom, since the same name may exist under several parents.
    qint64 parent = 0;
    for (int i : {iEtape, iPoint, iDesc}) {
        // An empty level resets the parent, so a description without its point is looked up in
        // group 0 and not under the stage.
        if (m_colonne.at(i) < 0 || v.affiche[i].isEmpty()) {
            parent = 0;
            continue;
        }
        const QString &texte = v.affiche[i];
        if (i == iEtape)
            listeFixe(i, m_etapes, texte, QStringLiteral("une étape"));
        else if (i == iPoint)
            listeFixe(i, m_points.value(parent), texte,
                      QStringLiteral("un point de l'étape « %1 »").arg(v.affiche[iEtape]));
        else
            listeFixe(i, m_descriptions.value(parent), texte,
                      QStringLiteral("une description du point « %1 »").arg(v.affiche[iPoint]));
        // When the name became "Autre", this is the key of that entry, and the next level is
        // searched among its children.
        parent = v.v[i].toLongLong();
    }
    // An unknown name sent to "Autre" is kept in the companion text, unless
    // the file gives that text already.
    for (int i = 0; i < NbChamps; ++i) {
        // Fields without a companion, such as the decision, have no place to keep the text and are
        // passed over.
        if (v.inconnu[i].isEmpty() || !Champs[i].autre)
            continue;
        const int a = ix().autre[i];
        if (!v.v[a].toString().isEmpty())
            continue;
        // The companion may be narrower than the name: for Elimination it holds 20 characters, so
        // an unknown name of 25 refuses the row and is not cut.
        if (v.inconnu[i].size() > Champs[a].largeur) {
            refuse(i, QStringLiteral("« %1 » est inconnu et trop long pour le texte « autre » "
                                     "(%2 caractères au plus).")
                          .arg(v.inconnu[i]).arg(Champs[a].largeur));
            continue;
        }
        v.v[a] = v.inconnu[i];
    }
    return ok;
}

// Adds a name to its open list, or gives the key it already has. The new key goes into the loaded
// list, so later rows find the name in convertit() and it is created once.
bool Importation::cree(int i, const QString &nom, qint64 *cle)
{
    Liste *l = nullptr;
    QStringList *creations = nullptr;
    int k = 0;
    switch (Champs[i].genre) {
    case Genre::Service: l = &m_services; creations = &r.services; k = 0; break;
    case Genre::Molecule: l = &m_molecules; creations = &r.molecules; k = 1; break;
    default: l = &m_utilisateurs; creations = &r.personnes; k = 2; break;
    }
    const QString n = cleNom(nom);
    if (const auto t = l->parNom.constFind(n); t != l->parNom.constEnd()) {
        *cle = *t; // created by an earlier row
        return true;
    }
    // A trial hands out a negative key in place of an insert; the rest of the path is the same,
    // and the names are reported as they would be created.
    if (m_options.essai) {
        *cle = -(++m_creesEssai);
    } else {
        Instruction &ins = *m_insListe[k];
        ins.lie(1, nom);
        if (!ins.execute())
            return echec(ins.erreur());
        *cle = ins.dernierId();
    }
    // Filed under the folded name while the database gets the text as typed.
    l->parNom.insert(n, *cle);
    creations->append(nom);
    return true;
}

// Inserts the incident and gives its key, or a negative key in a trial.
bool Importation::ecritNc(const Valeurs &v, qint64 *cle)
{
    if (m_options.essai) {
        *cle = -(++m_creesEssai);
        return true;
    }
    Instruction &ins = *m_insNc;
    // The number is a provisional 0: the final ones depend on the date order of the whole file,
    // known in termine().
    ins.lie(1, qint64(0));
    int p = 2;
    for (int i : std::as_const(m_champsNc))
        ins.lie(p++, v.v[i]);
    if (!ins.execute())
        return echec(ins.erreur());
    *cle = ins.dernierId();
    return true;
}

// Adds the row's step to its incident. A row whose step fields are all empty adds none, so an
// incident can be imported without steps.
bool Importation::ecritEtape(const Valeurs &v, qint64 nc)
{
    if (!m_etapesLiees)
        return true;
    bool quelqueChose = false;
    // Checks the values and not the cells: a companion text filled in by convertit() counts too.
    for (int i : ix().etapes)
        quelqueChose = quelqueChose || !v.v[i].isNull();
    if (!quelqueChose || m_options.essai)
        return true;
    Instruction &ins = *m_insEtape;
    ins.lie(1, nc);
    int p = 2;
    for (int i : ix().etapes) {
        const QVariant &x = v.v[i];
        // no stage, point or description, no gravity: 0; no decision: empty
        const bool zero = Champs[i].genre != Genre::Decision && Champs[i].genre != Genre::Texte;
        ins.lie(p++, x.isNull() && zero ? QVariant(qint64(0)) : x);
    }
    if (!ins.execute())
        return echec(ins.erreur());
    return true;
}

// A row of an incident is refused: the whole incident goes, the rows
// imported before with it too.
bool Importation::refuseGroupe(Groupe &g, int numero)
{
    // An incident refused at its first row has nothing to undo and goes straight to the state
    // change below.
    if (g.etat == Groupe::Importe) {
        if (!m_options.essai) {
            // Steps go before the incident they refer to; if their deletion fails, the incident's
            // is not tried.
            m_supEtapes->lie(1, g.cle);
            m_supNc->lie(1, g.cle);
            if (!m_supEtapes->execute() || !m_supNc->execute())
                return echec(m_supNc->erreur() + m_supEtapes->erreur());
        }
        // The counters take back what the earlier rows added. If rows 2 and 3 came in and row 5 is
        // bad, one incident and two rows are subtracted, and rows 2 and 3 are listed as refused
        // with row 5.
        --r.nonConformites;
        r.importees -= int(g.lignes.size());
        for (int l : std::as_const(g.lignes))
            r.rejets.append({l, QString(),
                             QStringLiteral("Non-conformité refusée avec sa ligne %1.").arg(numero)});
        g.lignes.clear();
    }
    g.etat = Groupe::Refuse;
    // From here on this is the row at fault, quoted to later rows of the same incident.
    g.premiereLigne = numero;
    return true;
}

// Adds a row to the preview until lignesApercu is reached; the import goes on past that limit.
void Importation::apercu(int numero, const QString &etat, const Valeurs *v)
{
    if (r.apercu.size() >= m_options.lignesApercu)
        return;
    ApercuImport a;
    a.ligne = numero;
    a.etat = etat;
    for (int c = 0; c < r.champs.size(); ++c) {
        const int i = indexChamp(r.champs.at(c));
        // One value per column of the file, empty for an unmapped one, so the values stay aligned
        // with the titles.
        a.valeurs.append(i >= 0 && v ? v->affiche[i] : QString());
    }
    r.apercu.append(a);
}

// Handles one data row: convert, find its incident, then skip, refuse or import. Returns false
// when the database fails, which stops the import; a bad row is a normal outcome and returns true.
bool Importation::ligne(const QVector<CelluleTableur> &cellules, int numero)
{
    ++r.lues;
    Valeurs v;
    // Lets the faults of this row be taken back if its incident turns out to be in the register
    // already.
    const int rejetsAvant = int(r.rejets.size());
    const bool valide = convertit(cellules, numero, v);
    const QString numeroNc = v.v[ix().numero].toString();
    // A row without number is an incident of its own, never looked up again:
    // it takes no room in the map.
    Groupe seul;
    const auto trouve = numeroNc.isEmpty() ? m_groupes.end() : m_groupes.find(numeroNc);
    const bool nouveau = trouve == m_groupes.end();
    // A new number enters the map here, which may invalidate trouve; the code below uses nouveau
    // and g. References into the map stay good as long as nothing else is inserted during the row.
    Groupe &g = !nouveau ? *trouve : numeroNc.isEmpty() ? seul : m_groupes[numeroNc];
    if (!nouveau && g.etat == Groupe::Present) {
        ++r.dejaPresentes;
        apercu(numero, QStringLiteral("Déjà présente"), &v);
        r.rejets.resize(rejetsAvant); // its faults do not matter
        return true;
    }
    if (!nouveau && g.etat == Groupe::Refuse) {
        // An invalid row has its own reasons listed by convertit(); a valid one needs this message
        // to explain why it is left out.
        if (valide)
            r.rejets.append({numero, QString(),
                             QStringLiteral("Non-conformité refusée avec sa ligne %1.").arg(g.premiereLigne)});
        apercu(numero, QStringLiteral("Refusée"), &v);
        return true;
    }
    if (!valide) {
        apercu(numero, QStringLiteral("Refusée"), &v);
        return refuseGroupe(g, numero);
    }
    if (nouveau) {
        g.premiereLigne = numero;
        // Already in the register: same date, prescription-book number,
        // service and comment as an incident there before the import.
        const int iService = ix().service;
        // A service about to be created cannot belong to a stored incident, so the search is
        // skipped. The search comes before the creations below, so that an incident already
        // present adds no name to the lists.
        if (v.nouveau[iService].isEmpty()) {
            Instruction &p = *m_present;
            p.lie(1, v.v[ix().date]);
            p.lie(2, v.v[ix().ordonnancier].toString());
            p.lie(3, v.v[iService].isNull() ? qint64(0) : v.v[iService].toLongLong());
            p.lie(4, v.v[ix().commentaire].toString());
            p.lie(5, m_cleMax);
            if (!p.execute())
                return echec(p.erreur());
            // The incident is left as it is in the register; further rows with its number are
            // counted as present without another search.
            if (p.ligne()) {
                g.etat = Groupe::Present;
                ++r.dejaPresentes;
                apercu(numero, QStringLiteral("Déjà présente"), &v);
                return true;
            }
        }
    }
    // New names need their keys before the incident is written, as the insert stores keys.
    for (int i = 0; i < NbChamps; ++i) {
        if (v.nouveau[i].isEmpty())
            continue;
        qint64 cle = 0;
        if (!cree(i, v.nouveau[i], &cle))
            return false;
        v.v[i] = cle;
    }
    // The first row alone writes the incident. Later rows with the same number add steps; their
    // incident fields are checked but not stored.
    if (nouveau) {
        if (!ecritNc(v, &g.cle))
            return false;
        g.etat = Groupe::Importe;
        ++r.nonConformites;
    }
    if (!ecritEtape(v, g.cle))
        return false;
    g.lignes.append(numero);
    ++r.importees;
    apercu(numero, QStringLiteral("À importer"), &v);
    return true;
}

// New incidents numbered after the existing ones, in date order (the file's
// order between incidents of one day).
bool Importation::termine()
{
    // A trial has written nothing that could be numbered.
    if (m_options.essai)
        return true;
    QSqlQuery q(m_db);
    // Keys above m_cleMax pick the incidents of this run. With 120 as highest number, incidents of
    // 3 and 1 January read in that order get 122 and 121. Numbering after the last row also leaves
    // no gap for incidents refused on the way.
    q.prepare(QStringLiteral(
        "update NonConformite set NC_NUMERO = ? + r.n from (select NC_COMPTEUR as k, "
        "row_number() over (order by NC_DATE, NC_COMPTEUR) as n from NonConformite "
        "where NC_COMPTEUR > ?) as r where r.k = NonConformite.NC_COMPTEUR"));
    q.addBindValue(m_numeroMax);
    q.addBindValue(m_cleMax);
    if (!q.exec())
        return echec(q.lastError().text());
    return true;
}

} // namespace

QStringList ChampsImport()
{
    QStringList l;
    for (const Champ &c : Champs)
        l.append(QString::fromLatin1(c.id));
    return l;
}

// Gives for example "Service (NC_SERVICE)"; an unknown id comes back unchanged.
QString LibelleChampImport(const QString &champ)
{
    const int i = indexChamp(champ);
    if (i < 0)
        return champ;
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(Champs[i].libelle), champ);
}

// Reads a mapping saved by EcritCorrespondance(). Entries are added one by one, so on failure the
// mapping may hold part of the file and should not be used.
bool LitCorrespondance(const QString &fichierJson, CorrespondanceImport *correspondance,
                       QString *erreur)
{
    QFile f(fichierJson);
    const QString nom = QDir::toNativeSeparators(fichierJson);
    if (!f.open(QIODevice::ReadOnly)) {
        *erreur = QStringLiteral("Le fichier de correspondance « %1 » ne peut pas être ouvert : %2")
                      .arg(nom, f.errorString());
        return false;
    }
    QJsonParseError pe;
    // Reads 4 MiB at most, which bounds the memory a wrong file can take.
    const QJsonDocument doc = QJsonDocument::fromJson(f.read(4 * 1024 * 1024), &pe);
    const QJsonValue colonnes = doc.object().value(QStringLiteral("colonnes"));
    if (pe.error != QJsonParseError::NoError || !colonnes.isObject()) {
        *erreur = QStringLiteral("Le fichier de correspondance « %1 » n'est pas lisible : un objet "
                                 "JSON {\"colonnes\": {\"Titre\": \"CHAMP\"}} est attendu.")
                      .arg(nom);
        return false;
    }
    const QJsonObject o = colonnes.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // A value that is not a string, null in particular, becomes an empty field: the column is
        // to be ignored even if its title would be recognized. An unknown name is an error, so a
        // misspelled field does not pass unnoticed.
        const QString champ = it.value().isString() ? it.value().toString() : QString();
        if (!champ.isEmpty() && indexChamp(champ) < 0) {
            *erreur = QStringLiteral("Le fichier de correspondance « %1 » associe la colonne « %2 » "
                                     "à un champ inconnu : « %3 ».")
                          .arg(nom, it.key(), champ);
            return false;
        }
        correspondance->parTitre.insert(it.key(), champ);
    }
    return true;
}

bool EcritCorrespondance(const QString &fichierJson, const CorrespondanceImport &correspondance,
                         QString *erreur)
{
    QJsonObject colonnes;
    // An ignored column is written as null, which LitCorrespondance() reads back as an empty
    // field.
    for (auto it = correspondance.parTitre.begin(); it != correspondance.parTitre.end(); ++it)
        colonnes.insert(it.key(), it.value().isEmpty() ? QJsonValue() : QJsonValue(it.value()));
    storage::FichierSortie f(fichierJson);
    if (!f.ouvre(erreur))
        return false;
    // The outcome of the write goes to valide(), which decides the result.
    const bool ecrit
        = f.appareil()->write(QJsonDocument(QJsonObject {{QStringLiteral("colonnes"), colonnes}}).toJson()) >= 0;
    return f.valide(erreur, ecrit);
}

// Gives one field id per title, empty when the column is not used, and assigns a field to one
// column at most. Hand-mapped titles are compared exactly, the default ones folded.
QStringList AssocieColonnes(const QStringList &titres, const CorrespondanceImport &correspondance)
{
    QStringList champs;
    QSet<int> pris;
    const QHash<QString, int> &defaut = titresParDefaut();
    // The hand mapping first, so that a later title it names keeps its field.
    for (const QString &t : titres) {
        // With "Jour" mapped by hand to NC_DATE, a "DATE" column placed before it finds the field
        // reserved and stays unmapped.
        const auto m = correspondance.parTitre.constFind(t);
        if (m != correspondance.parTitre.constEnd() && indexChamp(*m) >= 0)
            pris.insert(indexChamp(*m));
    }
    QSet<int> donnes;
    for (const QString &t : titres) {
        const auto m = correspondance.parTitre.constFind(t);
        int i = -1;
        if (m != correspondance.parTitre.constEnd()) {
            // An empty or unknown field gives -1 here: a title in the hand mapping does not fall
            // back on the default titles.
            i = indexChamp(*m);
        } else {
            i = defaut.value(cleTitre(t), -1);
            if (pris.contains(i))
                i = -1;
        }
        // When two columns lead to the same field, the leftmost keeps it.
        if (i >= 0 && donnes.contains(i))
            i = -1;
        if (i >= 0)
            donnes.insert(i);
        champs.append(i >= 0 ? QString::fromLatin1(Champs[i].id) : QString());
    }
    return champs;
}

// Reads just the first row, whose trimmed texts are the keys a hand mapping must use. On failure
// the list is empty and erreur is filled.
QStringList TitresFichier(const QString &fichier, const QString &feuille, QString *erreur)
{
    auto lecteur = ouvreTableur(fichier, feuille, erreur);
    if (!lecteur)
        return {};
    QVector<CelluleTableur> cellules;
    int numero = 0;
    // No first row means either a read error or an empty file; the reader's error tells which.
    if (!lecteur->suivante(cellules, &numero)) {
        *erreur = !lecteur->erreur().isEmpty()
                      ? lecteur->erreur()
                      : QStringLiteral("Le fichier « %1 » ne contient aucune ligne.")
                            .arg(QDir::toNativeSeparators(fichier));
        return {};
    }
    QStringList titres;
    for (const CelluleTableur &c : std::as_const(cellules))
        titres.append(c.affichage().trimmed());
    return titres;
}

// Runs a whole import or trial. Titles and lists are checked before the write lock is taken, so a
// file with wrong titles does not block the register. Once writing has begun, each failing exit
// goes through annule() and rolls back.
ResultatImport ImporteNonConformites(const QSqlDatabase &dbQualite, const QString &dataDir,
                                     const QString &fichier, const OptionsImport &options,
                                     const ProgressionImport &progression)
{
    ResultatImport r;
    r.essai = options.essai;
    QString erreur;
    auto lecteur = ouvreTableur(fichier, options.feuille, &erreur);
    if (!lecteur) {
        r.erreur = erreur;
        return r;
    }
    QVector<CelluleTableur> cellules;
    int numero = 0;
    if (!lecteur->suivante(cellules, &numero)) {
        r.erreur = !lecteur->erreur().isEmpty()
                       ? lecteur->erreur()
                       : QStringLiteral("Le fichier « %1 » ne contient aucune ligne.")
                             .arg(QDir::toNativeSeparators(fichier));
        return r;
    }
    QStringList titres;
    for (const CelluleTableur &c : std::as_const(cellules))
        titres.append(c.affichage().trimmed());
    // Works on r directly, so the counters gathered up to a failure are still in the result.
    Importation imp(dbQualite, options, r);
    if (!imp.prepare(titres) || !imp.chargeListes()) {
        r.erreur = imp.erreur();
        return r;
    }

    // The write lock first, then the snapshot: it holds exactly what the
    // transaction starts from.
    QSqlDatabase db = dbQualite;
    // Stays empty in a trial, where annule() then has nothing to roll back.
    std::optional<Transaction> transaction;
    // Common exit once the lock step is reached: undo, note the message and return a copy of the
    // result.
    auto annule = [&transaction, &r](const QString &message) {
        if (transaction)
            transaction->rollback();
        r.erreur = message;
        r.ok = false;
        return r;
    };
    if (!options.essai) {
        transaction.emplace(db, Transaction::Verrou::Immediat);
        if (!transaction->started()) {
            r.erreur = QStringLiteral("Le registre est occupé : l'importation n'a pas commencé (%1).")
                           .arg(transaction->error());
            return r;
        }
        const QString copie = storage::nomSauvegarde(dataDir, storage::nomFichier(storage::TypeFichier::Qualite),
                                                     storage::GenreSauvegarde::Instantane);
        QString why;
        // Without a snapshot the import does not start.
        if (!storage::copieEnLigneDuFichier(db.databaseName(), copie, &why))
            return annule(QStringLiteral("L'importation n'a pas commencé : %1").arg(why));
        // Noted as soon as the copy exists, so that the report names it even when the import is
        // then rolled back.
        r.sauvegarde = copie;
        if (!imp.prepareEcriture())
            return annule(imp.erreur());
    }
    int depuis = 0;
    // The title row was consumed above, so this starts with the first data row. The reader sets
    // numero, the row number that messages and EcritLignesRejetees() use.
    while (lecteur->suivante(cellules, &numero)) {
        if (!imp.ligne(cellules, numero))
            return annule(imp.erreur());
        // Called once per 500 rows to keep its cost low: a file of 1200 rows reports after 500 and
        // 1000, then 1.0 at the end. A false answer cancels the import.
        if (progression && ++depuis >= 500) {
            depuis = 0;
            if (!progression(lecteur->avancement())) {
                r.annule = true;
                return annule(QStringLiteral("Importation annulée : le registre n'a pas changé."));
            }
        }
    }
    // The loop also ends on a read error. This test must come before termine() and the commit, or
    // the first part of a damaged file would be kept.
    if (!lecteur->erreur().isEmpty())
        return annule(QStringLiteral("%1 Rien n'a été importé.").arg(lecteur->erreur()));
    if (!imp.termine())
        return annule(imp.erreur());
    QString echec;
    if (transaction && !transaction->commit(&echec))
        return annule(QStringLiteral("Écriture dans le registre impossible : %1").arg(echec));
    if (progression)
        progression(1.0);
    r.ok = true;
    return r;
}

// The keys are read by other programs or scripts by name, so renaming one changes the format. A
// trial gives the same structure, told apart by "essai".
QByteArray RapportImportJson(const ResultatImport &r)
{
    QJsonArray rejets;
    for (const RejetImport &x : r.rejets)
        rejets.append(QJsonObject {{QStringLiteral("ligne"), x.ligne},
                                   {QStringLiteral("colonne"), x.colonne},
                                   {QStringLiteral("raison"), x.raison}});
    const QJsonObject o {
        {QStringLiteral("lues"), r.lues},
        {QStringLiteral("importees"), r.importees},
        {QStringLiteral("deja_presentes"), r.dejaPresentes},
        {QStringLiteral("non_conformites"), r.nonConformites},
        {QStringLiteral("essai"), r.essai},
        {QStringLiteral("creations"),
         QJsonObject {{QStringLiteral("services"), QJsonArray::fromStringList(r.services)},
                      {QStringLiteral("molecules"), QJsonArray::fromStringList(r.molecules)},
                      {QStringLiteral("personnes"), QJsonArray::fromStringList(r.personnes)}}},
        {QStringLiteral("rejets"), rejets},
    };
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

QString RapportImportTexte(const ResultatImport &r)
{
    QStringList l;
    // Refused rows have no counter and are deduced: 10 read, 6 imported and 1 already present
    // leave 3. Counting the rejections would give too many, as a row may have several.
    l << (r.essai ? QStringLiteral("Vérification : %1 ligne(s) lue(s), %2 à importer (%3 "
                                   "non-conformité(s)), %4 déjà présente(s), %5 refusée(s).")
                  : QStringLiteral("Importation : %1 ligne(s) lue(s), %2 importée(s) (%3 "
                                   "non-conformité(s)), %4 déjà présente(s), %5 refusée(s)."))
             .arg(r.lues)
             .arg(r.importees)
             .arg(r.nonConformites)
             .arg(r.dejaPresentes)
             .arg(r.lues - r.importees - r.dejaPresentes);
    const QString verbe = r.essai ? QStringLiteral("à créer") : QStringLiteral("créé(s)");
    if (!r.services.isEmpty())
        l << QStringLiteral("Services %1 : %2").arg(verbe, r.services.join(QStringLiteral(", ")));
    if (!r.molecules.isEmpty())
        l << QStringLiteral("Molécules %1 : %2").arg(verbe, r.molecules.join(QStringLiteral(", ")));
    if (!r.personnes.isEmpty())
        l << QStringLiteral("Personnes %1 : %2").arg(verbe, r.personnes.join(QStringLiteral(", ")));
    for (const RejetImport &x : r.rejets)
        l << (x.colonne.isEmpty() ? QStringLiteral("Ligne %1 : %3")
                                  : QStringLiteral("Ligne %1, colonne « %2 » : %3"))
                 .arg(x.ligne)
                 .arg(x.colonne, x.raison);
    if (!r.sauvegarde.isEmpty())
        l << QStringLiteral("Copie de sauvegarde prise avant l'importation : %1")
                 .arg(QDir::toNativeSeparators(r.sauvegarde));
    return l.join(u'\n');
}

// Reads the source again and copies its refused rows, with their reasons in an added last column,
// so they can be corrected and imported. It needs the same file and sheet as the import,
// unchanged, since rows are matched by number.
bool EcritLignesRejetees(const QString &source, const QString &feuille,
                         const ResultatImport &resultat, const QString &destination,
                         QString *erreur)
{
    // Reasons by row number, as a row may have one for each faulty column.
    QHash<int, QStringList> motifs;
    for (const RejetImport &x : resultat.rejets)
        motifs[x.ligne].append(x.colonne.isEmpty() ? x.raison
                                                   : QStringLiteral("%1 : %2").arg(x.colonne, x.raison));
    auto lecteur = ouvreTableur(source, feuille, erreur);
    if (!lecteur)
        return false;
    QVector<CelluleTableur> cellules;
    int numero = 0;
    if (!lecteur->suivante(cellules, &numero)) {
        *erreur = lecteur->erreur();
        return false;
    }
    QStringList titres;
    for (const CelluleTableur &c : std::as_const(cellules))
        titres.append(c.affichage());
    // Subscript of the added column, just after the last title.
    const int motif = int(titres.size());
    titres.append(QStringLiteral("Motif du refus"));
    ClasseurXlsx classeur;
    if (!classeur.ouvre(destination, QStringLiteral("Lignes refusées"), titres, erreur))
        return false;
    while (lecteur->suivante(cellules, &numero)) {
        const auto m = motifs.constFind(numero);
        if (m == motifs.constEnd())
            continue;
        // Cells beyond the last title are left out, as they would run into the column of reasons.
        for (int c = 0; c < cellules.size() && c < motif; ++c) {
            const CelluleTableur &x = cellules.at(c);
            // Dates and numbers keep their type, so they are read as such when the workbook is
            // imported again; other kinds are written as text.
            switch (x.genre) {
            case CelluleTableur::Genre::Vide: break;
            case CelluleTableur::Genre::Date: classeur.date(c, x.date); break;
            case CelluleTableur::Genre::Nombre: classeur.nombre(c, x.nombre); break;
            default: classeur.texte(c, x.affichage()); break;
            }
        }
        classeur.texte(motif, m->join(QStringLiteral(" ; ")));
        classeur.finLigne();
    }
    // As in the import, the end of the loop may be a read error; the workbook is then not
    // completed and the call fails.
    if (!lecteur->erreur().isEmpty()) {
        *erreur = lecteur->erreur();
        return false;
    }
    return classeur.ferme(erreur);
}

} // namespace olmu
