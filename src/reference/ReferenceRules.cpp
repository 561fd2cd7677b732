/*
 * Guards the reference lists: counts in SQL whether a row or a whole list is still used, empties
 * lists, appends rows and prepares pasted text. For a single row, RefusSuppression runs the rules
 * that reglesDe returns through compte and gives back the first refusal. For a whole list,
 * SupprimeTout posts and closes the table objects, lets videTables count again and delete inside
 * one transaction, then reopens them. Child rows are added only after parentPret has posted the
 * parent, since they need its key. An empty text means "no objection" throughout, and a count of
 * -1 means the statement failed.
 */
#include "reference/ReferenceRules.h"
#include "storage/Moteur.h"
#include "storage/Transaction.h"

#include "storage/Datas_dmd.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace olmu {

namespace {

const QString UtiliseQualite = QStringLiteral(
    "Vous ne pouvez supprimer cet élément, il est utilisé dans la saisie des coûts de la "
    "qualité !");
const QString UtiliseNc = QStringLiteral(
    "Vous ne pouvez supprimer cet élément, il est utilisé dans la saisie des non conformités !");
const QString UtilisePrevention = QStringLiteral(
    "Vous ne pouvez supprimer cet élément, il est utilisé dans la saisie des coûts de "
    "prévention !");

// One count with the row's key bound to the named parameter. -1 and `error`
// when the statement fails.
qint64 compte(const QSqlDatabase &db, const QString &statement, const QString &parameter,
              qint64 key, QString *error)
{
    // `error` is written without a null test here, so the caller must pass a real string.
    QSqlQuery q(db);
    if (!q.prepare(statement)) {
        *error = q.lastError().text();
        return -1;
    }
    // The rules hold the parameter name without its colon, while the statement has it: "EN_ETAPE"
    // is bound as ":EN_ETAPE".
    q.bindValue(QLatin1Char(':') + parameter, key);
    // A missing result row is treated like a failed statement. Both give -1, which no count can
    // return, so a failure is never read as "not used".
    if (!q.exec() || !q.next()) {
        *error = q.lastError().text();
        return -1;
    }
    return q.value(0).toLongLong();
}

// One reason to refuse a deletion, kept as data: which database to ask, what to count and what to
// tell the user. RefusSuppression runs them without knowing the list they belong to.
struct Regle
{
    bool main; // on the main file (else the quality file)
    QString statement; // a count with one named parameter
    QString parameter;
    QString message; // refusal when the count is above 0
};

// The order of the rules is the order of the messages: the first rule with a count above 0 is the
// one shown. A new place that refers to a list row needs a rule here, or its rows could be deleted
// while in use.
QList<Regle> reglesDe(ListeReference liste)
{
    // The two prefixes are completed by a where clause in the cases below, which is why those
    // clauses begin with a space.
    const QString etapeNc = QStringLiteral("Select count(EN_COMPTEUR) from Etape_NonConformite");
    const QString nc = QStringLiteral("Select count(NC_COMPTEUR) from NonConformite");
    // Shortens the cases for rules on the quality file by setting `main` to false. TypePrevention,
    // counted on the main file, builds its Regle directly.
    const auto qualite
        = [](const QString &statement, const QString &parameter, const QString &message) {
              return Regle {false, statement, parameter, message};
          };
    switch (liste) {
    case ListeReference::Categorie:
        return {qualite(
            QStringLiteral(
                "Select count(PA_COMPTEUR) from Parametres where (PA_CATEGORIE=:PA_CATEGORIE)"),
            QStringLiteral("PA_CATEGORIE"),
            QStringLiteral("Cette catégorie comporte un ou plusieurs éléments, veuillez d'abord "
                           "les supprimer !"))};
    // A stage that is both used in a step and has points gets the UtiliseQualite message, as that
    // rule is listed first. Once no step uses it, the message about its points appears.
    case ListeReference::Etape:
        return {qualite(etapeNc + QStringLiteral(" where (EN_ETAPE=:EN_ETAPE)"),
                        QStringLiteral("EN_ETAPE"), UtiliseQualite),
                qualite(QStringLiteral(
                            "Select count(PO_COMPTEUR) from Point where (PO_ETAPE=:PO_ETAPE)"),
                        QStringLiteral("PO_ETAPE"),
                        QStringLiteral(
                            "Cet élément contient des points, veuillez d'abord les supprimer !"))};
    case ListeReference::Point:
        return {
            qualite(etapeNc + QStringLiteral(" where (EN_POINT=:EN_POINT)"),
                    QStringLiteral("EN_POINT"), UtiliseQualite),
            qualite(QStringLiteral(
                        "Select count(DE_COMPTEUR) from Description where (DE_POINT=:DE_POINT)"),
                    QStringLiteral("DE_POINT"),
                    QStringLiteral("Cet élément contient des descriptions, veuillez d'abord "
                                   "les supprimer !"))};
    case ListeReference::Description:
        return {qualite(etapeNc + QStringLiteral(" where (EN_DESCRIPTION=:EN_DESCRIPTION)"),
                        QStringLiteral("EN_DESCRIPTION"), UtiliseNc)};
    case ListeReference::Decision:
        return {qualite(etapeNc + QStringLiteral(" where (EN_DECISION=:EN_DECISION)"),
                        QStringLiteral("EN_DECISION"), UtiliseNc)};
    case ListeReference::Service:
        return {qualite(nc + QStringLiteral(" where (NC_SERVICE=:NC_SERVICE)"),
                        QStringLiteral("NC_SERVICE"), UtiliseNc)};
    case ListeReference::Molecule:
        return {qualite(nc + QStringLiteral(" where (NC_MOLECULE=:NC_MOLECULE)"),
                        QStringLiteral("NC_MOLECULE"), UtiliseNc)};
    // PreventionDetail is counted on the main database, hence `true`. With `false` the statement
    // would be sent to the quality database instead.
    case ListeReference::TypePrevention:
        return {Regle {true,
                       QStringLiteral("Select count(PD_COMPTEUR) from PreventionDetail")
                           + QStringLiteral(" where (PD_QUALITE=:PD_QUALITE)"),
                       QStringLiteral("PD_QUALITE"), UtilisePrevention}};
    // The test is turned round: the one bound key is looked for among nine columns of each
    // non-conformity, so a single parameter is enough. A null column does not hide a match in
    // another one, and a row using the item in two columns counts once.
    case ListeReference::Element:
        // An item is a choice of the coded drop-downs of a non-conformity.
        return {qualite(nc
                            + QStringLiteral(
                                " where (:PA_COMPTEUR in (NC_EQ_ACIDE, NC_EQ_AUTOMATE, "
                                "NC_EQ_MAINTENANCE, NC_EQ_STERILITE, NC_HO_FLUX, "
                                "NC_HO_MAINTENANCE, NC_EN_ZAC, NC_EN_MAINTENANCE, "
                                "NC_EN_ELIMINATION))"),
                        QStringLiteral("PA_COMPTEUR"), UtiliseNc)};
    // With no rules, the loop in RefusSuppression does not run and the deletion is not refused.
    case ListeReference::Salaire:
    case ListeReference::Environnement:
        return {};
    }
    // Reached only by a value outside the enumeration. As the switch has no default, a compiler
    // can warn when a new list is left out.
    return {};
}

// The three tests overlap on purpose: the first takes the space and the ASCII controls below it,
// isSpace adds the other Unicode spaces such as the no-break space, and the category adds controls
// from U+007F to U+009F.
bool estBlancOuControle(QChar c)
{
    return c.unicode() <= 0x20 || c.isSpace() || c.category() == QChar::Other_Control;
}

QString sansBlancsFinaux(const QString &text)
{
    // Walks back from the end: "ab", a space and a line break have size 4 and stop at 2. A text
    // made only of blanks goes down to 0 and gives an empty text, and the `end > 0` test keeps the
    // index valid.
    qsizetype end = text.size();
    while (end > 0 && estBlancOuControle(text.at(end - 1)))
        --end;
    return text.left(end);
}

// "1 décision", "5 décisions".
QString nombreDe(qint64 n, const QString &singulier, const QString &pluriel)
{
    // French uses the singular for 0 and 1, so the plural starts at 2.
    return QString::number(n) + QLatin1Char(' ') + (n > 1 ? pluriel : singulier);
}

// One kind of item counted before a delete-all, with the words needed to name it in the refusal.
// `feminin` decides the agreement of the participle in refusTout.
struct Usage
{
    // These are plain literals with accents, decoded later with fromUtf8, so they must be stored
    // as UTF-8.
    const char *singulier, *pluriel;
    bool feminin;
    const char *count; // items of the list that something uses
};

// Everything a delete-all needs to know about a list. `usages` counts items of the list, while
// `nonConformites` counts the records that use them, so the two numbers in the message can differ.
struct DefinitionTout
{
    QList<Usage> usages;
    const char *nonConformites; // non-conformities using any item of the list
    QStringList tables; // emptied in this order
};

// The usage counts use "in (Select ...)", where nulls in the referring column do no harm. An item
// used by ten steps still counts once, because the rows counted are those of the list.
DefinitionTout definitionTout(ToutSupprimer liste)
{
    switch (liste) {
    // Several steps can belong to one non-conformity, hence count(distinct EN_NC): three steps of
    // the same one count as 1. The tables go from child to parent, so that no description is left
    // without its point, nor a point without its stage, between two deletes.
    case ToutSupprimer::Etapes:
        return {{{"étape", "étapes", true,
                  "Select count(*) from Etape where ET_COMPTEUR in "
                  "(Select EN_ETAPE from Etape_NonConformite)"},
                 {"point", "points", false,
                  "Select count(*) from Point where PO_COMPTEUR in "
                  "(Select EN_POINT from Etape_NonConformite)"},
                 {"description", "descriptions", true,
                  "Select count(*) from Description where DE_COMPTEUR in "
                  "(Select EN_DESCRIPTION from Etape_NonConformite)"}},
                "Select count(distinct EN_NC) from Etape_NonConformite where "
                "EN_ETAPE in (Select ET_COMPTEUR from Etape) or "
                "EN_POINT in (Select PO_COMPTEUR from Point) or "
                "EN_DESCRIPTION in (Select DE_COMPTEUR from Description)",
                {QStringLiteral("Description"), QStringLiteral("Point"), QStringLiteral("Etape")}};
    case ToutSupprimer::Decisions:
        return {{{"décision", "décisions", true,
                  "Select count(*) from Decision where DE_COMPTEUR in "
                  "(Select EN_DECISION from Etape_NonConformite)"}},
                "Select count(distinct EN_NC) from Etape_NonConformite where "
                "EN_DECISION in (Select DE_COMPTEUR from Decision)",
                {QStringLiteral("Decision")}};
    // The service is held by the non-conformity row itself, so a plain count needs no distinct.
    case ToutSupprimer::Services:
        return {{{"service", "services", false,
                  "Select count(*) from Service where SE_COMPTEUR in "
                  "(Select NC_SERVICE from NonConformite)"}},
                "Select count(*) from NonConformite where "
                "NC_SERVICE in (Select SE_COMPTEUR from Service)",
                {QStringLiteral("Service")}};
    }
    return {};
}

// Counterpart of compte for statements without a parameter, with the same -1 result on failure and
// the same need for a non-null `error`.
qint64 compteSimple(const QSqlDatabase &db, const char *statement, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QString::fromUtf8(statement)) || !q.next()) {
        *error = q.lastError().text();
        return -1;
    }
    return q.value(0).toLongLong();
}

// Builds the refusal from the counts. With 1 stage and 5 points used by 3 non-conformities, it
// says "1 étape et 5 points sont utilisés dans la saisie de 3 non-conformités".
QString refusTout(const QSqlDatabase &db, ToutSupprimer liste)
{
    const DefinitionTout def = definitionTout(liste);
    QStringList parties;
    qint64 total = 0;
    // Starts true and falls to false at the first masculine noun that is in use, because one
    // masculine noun makes the whole French agreement masculine.
    bool feminin = true;
    QString error;
    for (const Usage &u : def.usages) {
        const qint64 n = compteSimple(db, u.count, &error);
        if (n < 0)
            return QStringLiteral("Erreur de la base de données : ") + error;
        // Unused kinds are left out of the sentence and must not affect the gender either, so they
        // are skipped before `feminin` is updated.
        if (n == 0)
            continue;
        total += n;
        feminin = feminin && u.feminin;
        parties.append(
            nombreDe(n, QString::fromUtf8(u.singulier), QString::fromUtf8(u.pluriel)));
    }
    // Nothing is used: the empty text allows the deletion, and the second count is not needed.
    if (total == 0)
        return {};
    const qint64 nc = compteSimple(db, def.nonConformites, &error);
    if (nc < 0)
        return QStringLiteral("Erreur de la base de données : ") + error;
    // The last part is set aside to be joined with "et", the others with commas: "1 étape, 5
    // points et 2 descriptions". A single part stays as it is. takeLast is valid because a total
    // above 0 means at least one part.
    QString liste_ = parties.takeLast();
    if (!parties.isEmpty())
        liste_ = parties.join(QStringLiteral(", ")) + QStringLiteral(" et ") + liste_;
    const bool pluriel = total > 1;
    // The endings are added in the order feminine, then plural: one decision gives "est utilisée",
    // two give "sont utilisées", two services "sont utilisés".
    const QString verbe = (pluriel ? QStringLiteral("sont utilisé") : QStringLiteral("est utilisé"))
        + (feminin ? QStringLiteral("e") : QString()) + (pluriel ? QStringLiteral("s") : QString());
    return QStringLiteral("Vous ne pouvez pas tout supprimer : %1 %2 dans la saisie de %3. "
                          "Rien n'a été supprimé.")
        .arg(liste_, verbe,
             nombreDe(nc, QStringLiteral("non-conformité"), QStringLiteral("non-conformités")));
}

// Checks that nothing is in use, then empties the tables in the order given,
// all in one transaction.
bool videTables(const QSqlDatabase &db, ToutSupprimer liste, QString *error)
{
    // No path below rolls back by hand. The early returns count on this object going out of scope
    // without a commit.
    Transaction transaction(db);
    if (!transaction.started()) {
        if (error)
            *error = QStringLiteral("Erreur de la base de données : ") + transaction.error();
        return false;
    }
    // Counted again even if the caller has already shown RefusSuppressionTout: an item may have
    // come into use while the question was open. The count comes before the first delete, within
    // the same transaction.
    const QString refus = refusTout(db, liste);
    if (!refus.isEmpty()) {
        if (error)
            *error = refus;
        return false;
    }
    // The order of the list matters, see definitionTout. If a later delete fails, the earlier ones
    // have not been committed.
    for (const QString &table : definitionTout(liste).tables) {
        QSqlQuery q(db);
        // Table names are the program's own constants, never user text.
        if (!q.exec(QStringLiteral("Delete from ") + table)) {
            if (error)
                *error = QStringLiteral("Erreur de la base de données : ") + q.lastError().text();
            return false;
        }
    }
    // A local text receives the engine's message because `error` may be null and needs the French
    // prefix in front.
    QString echec;
    if (!transaction.commit(&echec)) {
        if (error)
            *error = QStringLiteral("Erreur de la base de données : ") + echec;
        return false;
    }
    return true;
}

} // namespace

// Gives the data module's own table object for a list, not a new one. Null is returned only for a
// value outside the enumeration, and AjouteLigne and SupprimeAvecControle test for it.
DataTable *tableDeListe(TdmdDatas *dm, ListeReference liste)
{
    switch (liste) {
    case ListeReference::Categorie:
        return dm->tblCategorie;
    case ListeReference::Element:
        return dm->tblParametre;
    case ListeReference::Etape:
        return dm->tblEtape;
    case ListeReference::Point:
        return dm->tblPoint;
    case ListeReference::Description:
        return dm->tblDescription;
    case ListeReference::Decision:
        return dm->tblDecision;
    case ListeReference::Service:
        return dm->tblService;
    case ListeReference::Molecule:
        return dm->tblMolecule;
    case ListeReference::Salaire:
        return dm->tblSalaire;
    case ListeReference::Environnement:
        return dm->tblEnvironnement;
    case ListeReference::TypePrevention:
        return dm->tblTypePrevention;
    }
    return nullptr;
}

QString RefusSuppression(TdmdDatas *dm, ListeReference liste, qint64 key)
{
    // Stops at the first failed count or broken rule, so later statements are not run. A failed
    // count refuses the deletion, because the row may well be in use.
    for (const Regle &regle : reglesDe(liste)) {
        QString error;
        const qint64 n = compte(regle.main ? dm->dbMain() : dm->dbQualite(), regle.statement,
                                regle.parameter, key, &error);
        if (n < 0)
            return QStringLiteral("Erreur de la base de données : ") + error;
        if (n > 0)
            return regle.message;
    }
    return {};
}

QString QuestionSuppression(ListeReference liste)
{
    switch (liste) {
    case ListeReference::Etape:
    case ListeReference::Point:
    case ListeReference::Salaire:
    case ListeReference::Environnement:
    case ListeReference::TypePrevention:
        return QStringLiteral("Voullez-vous réellement effacer l'enregistrement ?");
    default:
        return QStringLiteral("Voulez-vous réellement effacer l'enregistrement ?");
    }
}

// This count runs outside any transaction and serves to inform the user beforehand. The one that
// protects the data is repeated in videTables.
QString RefusSuppressionTout(TdmdDatas *dm, ToutSupprimer liste)
{
    return refusTout(dm->dbQualite(), liste);
}

QString QuestionSuppressionTout(ToutSupprimer liste)
{
    switch (liste) {
    case ToutSupprimer::Etapes:
        return QString::fromUtf8(QuestionToutesEtapes);
    case ToutSupprimer::Decisions:
        return QString::fromUtf8(QuestionToutesDecisions);
    case ToutSupprimer::Services:
        return QString::fromUtf8(QuestionTousServices);
    }
    return {};
}

bool SupprimeTout(TdmdDatas *dm, ToutSupprimer liste, QString *error)
{
    // The stages involve five table objects although three SQL tables are emptied:
    // tblListeDescription and tblListePoint have to be closed and reopened as well.
    QList<DataTable *> objects;
    switch (liste) {
    case ToutSupprimer::Etapes:
        objects = {dm->tblListeDescription, dm->tblListePoint, dm->tblEtape, dm->tblPoint,
                   dm->tblDescription};
        break;
    case ToutSupprimer::Decisions:
        objects = {dm->tblDecision};
        break;
    case ToutSupprimer::Services:
        objects = {dm->tblService};
        break;
    }
    // Pending edits are posted, the table objects closed while the SQL
    // tables are emptied, then reopened in the order in which they were closed.
    for (DataTable *t : objects)
        ValideSaisie(t);
    // A separate loop, so that every edit has been posted before the first table object is closed.
    for (DataTable *t : objects)
        t->close();
    // The result is kept rather than returned at once, since the table objects must be reopened
    // whether or not the deletion succeeded.
    const bool ok = videTables(dm->dbQualite(), liste, error);
    for (DataTable *t : objects)
        t->open();
    // The lookups of the step table are refreshed after the reopening, so that they read the lists
    // as they now stand. The table object may be absent, hence the test.
    if (dm->tblEtapeNc)
        dm->tblEtapeNc->refreshLookups();
    return ok;
}

bool SupprimeToutesEtapes(TdmdDatas *dm, QString *error)
{
    return SupprimeTout(dm, ToutSupprimer::Etapes, error);
}

bool SupprimeToutesDecisions(TdmdDatas *dm, QString *error)
{
    return SupprimeTout(dm, ToutSupprimer::Decisions, error);
}

bool SupprimeTousServices(TdmdDatas *dm, QString *error)
{
    return SupprimeTout(dm, ToutSupprimer::Services, error);
}

namespace {

// Posts the parent's pending edit; true when there is a parent row to hang a
// child on.
bool parentPret(DataTable *parent)
{
    // Posting comes first because a parent just added may have no stored key yet. The tests then
    // demand an open table, a current row and a key above 0, so a parent that still has no key
    // makes the add fail.
    ValideSaisie(parent);
    return parent->isOpen() && parent->currentRow() >= 0 && parent->currentKey() > 0;
}

} // namespace

bool AjouteCategorie(TdmdDatas *dm)
{
    dm->tblCategorie->append();
    return true;
}

bool AjouteElement(TdmdDatas *dm)
{
    if (!parentPret(dm->tblCategorie))
        return false;
    // A default, so that an item left as it was added is still "untouched".
    dm->tblParametre->setDefaultValue(QStringLiteral("PA_ADMIN"), false);
    // The default has to be set before this append for the new row to start with it.
    dm->tblParametre->append();
    return true;
}

bool AjouteEtape(TdmdDatas *dm)
{
    dm->tblEtape->append();
    return true;
}

bool AjoutePoint(TdmdDatas *dm)
{
    // The current stage is posted before the point is appended, as the point is to belong to it.
    if (!parentPret(dm->tblEtape))
        return false;
    dm->tblPoint->append();
    return true;
}

bool AjouteDescription(TdmdDatas *dm)
{
    // Only the direct parent is checked: a point with a stored key is enough to hold a
    // description.
    if (!parentPret(dm->tblPoint))
        return false;
    dm->tblDescription->append();
    return true;
}

// The child lists must pass through their own functions, which check the parent row. The default
// branch serves lists without a parent, which need nothing more than an append.
bool AjouteLigne(TdmdDatas *dm, ListeReference liste)
{
    switch (liste) {
    case ListeReference::Categorie:
        return AjouteCategorie(dm);
    case ListeReference::Element:
        return AjouteElement(dm);
    case ListeReference::Etape:
        return AjouteEtape(dm);
    case ListeReference::Point:
        return AjoutePoint(dm);
    case ListeReference::Description:
        return AjouteDescription(dm);
    default:
        if (DataTable *t = tableDeListe(dm, liste)) {
            t->append();
            return true;
        }
        return false;
    }
}

bool AjoutePointDepuisTexte(TdmdDatas *dm, const QString &clipboardText)
{
    if (!AjoutePoint(dm))
        return false;
    // The width is read from the database on each call, so the cut follows the declared column.
    // When it is unknown the result is 0 and the text is not cut.
    const int width
        = LargeurColonne(dm->dbQualite(), QStringLiteral("Point"), QStringLiteral("PO_NOM"));
    // Cleaning comes before cutting, so that leading blanks do not use up the width. With width 5,
    // two spaces followed by "abcdef" give "abcde"; cutting first would leave "abc".
    dm->tblPoint->setValue(QStringLiteral("PO_NOM"),
                           CoupeALaLargeur(NettoieTexteColle(clipboardText), width));
    return dm->tblPoint->post();
}

bool AjouteDescriptionDepuisTexte(TdmdDatas *dm, const QString &clipboardText)
{
    // On success the new row is current and in Insert state, so the value below goes into it.
    // Without a current point the function stops before anything is written.
    if (!AjouteDescription(dm))
        return false;
    const int width
        = LargeurColonne(dm->dbQualite(), QStringLiteral("Description"), QStringLiteral("DE_NOM"));
    dm->tblDescription->setValue(QStringLiteral("DE_NOM"),
                                 CoupeALaLargeur(NettoieTexteColle(clipboardText), width));
    return dm->tblDescription->post();
}

QString NettoieTexteColle(const QString &text)
{
    // For a text made only of blanks, `begin` reaches the size and mid returns an empty text.
    // Blanks between words are not touched, as each scan stops at the first other character.
    qsizetype begin = 0;
    while (begin < text.size() && estBlancOuControle(text.at(begin)))
        ++begin;
    return sansBlancsFinaux(text.mid(begin));
}

QString CoupeALaLargeur(const QString &text, int width)
{
    // The width is compared with the number of UTF-16 code units, so a character outside the basic
    // plane counts as 2.
    if (width <= 0 || text.size() <= width)
        return text;
    // The cut text has at least one unit, since width is at least 1 here, so reading its last unit
    // is valid. With width 3, "ab" followed by an emoji would end on half of it; that half is
    // dropped and "ab" remains.
    QString cut = text.left(width);
    // Never keep half of a character written as two code units.
    if (cut.at(cut.size() - 1).isHighSurrogate())
        cut.chop(1);
    // The cut may fall just after a space: "abc def" at width 4 becomes "abc " and then "abc".
    return sansBlancsFinaux(cut);
}

int LargeurColonne(const QSqlDatabase &db, const QString &table, const QString &column)
{
    QList<ColonneDeclaree> colonnes;
    QString error;
    // A failure is not reported: 0 stands for "no known width", and CoupeALaLargeur then leaves
    // the text whole.
    if (!moteurDe(db).colonnes(db, table, &colonnes, &error))
        return 0;
    QString type;
    for (const ColonneDeclaree &c : std::as_const(colonnes)) {
        // Column names are compared without regard to case, as engines may return them in another
        // case than the one used here.
        if (c.nom.compare(column, Qt::CaseInsensitive) == 0)
            type = c.type;
    }
    // Accepts one number alone in parentheses, with or without spaces: "VARCHAR( 100 )" gives 100,
    // while "DECIMAL(10,2)" does not match and gives 0. Being static, the expression is built
    // once.
    static const QRegularExpression width(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const QRegularExpressionMatch m = width.match(type);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

CodedList ListeDecisions(const QSqlDatabase &dbQualite)
{
    // The key is DE_COMPTEUR, the value that the usage counts look for in EN_DECISION.
    return CodedList::fromQuery(dbQualite,
                                QStringLiteral("Select DE_COMPTEUR, DE_NOM From Decision Where "
                                               "DE_NOM is not null"));
}

} // namespace olmu
