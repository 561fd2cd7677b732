#include "reference/ReferenceRules.h"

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
    QSqlQuery q(db);
    if (!q.prepare(statement)) {
        *error = q.lastError().text();
        return -1;
    }
    q.bindValue(QLatin1Char(':') + parameter, key);
    if (!q.exec() || !q.next()) {
        *error = q.lastError().text();
        return -1;
    }
    return q.value(0).toLongLong();
}

struct Regle
{
    bool main; // on the main file (else the quality file)
    QString statement; // a count with one named parameter
    QString parameter;
    QString message; // refusal when the count is above 0
};

QList<Regle> reglesDe(ListeReference liste)
{
    const QString etapeNc = QStringLiteral("Select count(EN_COMPTEUR) from Etape_NonConformite");
    const QString nc = QStringLiteral("Select count(NC_COMPTEUR) from NonConformite");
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
    case ListeReference::TypePrevention:
        return {Regle {true,
                       QStringLiteral("Select count(PD_COMPTEUR) from PreventionDetail")
                           + QStringLiteral(" where (PD_QUALITE=:PD_QUALITE)"),
                       QStringLiteral("PD_QUALITE"), UtilisePrevention}};
    case ListeReference::Element:
        // An item is a choice of the coded drop-downs of a non-conformity.
        return {qualite(nc
                            + QStringLiteral(
                                " where (:PA_COMPTEUR in (NC_EQ_ACIDE, NC_EQ_AUTOMATE, "
                                "NC_EQ_MAINTENANCE, NC_EQ_STERILITE, NC_HO_FLUX, "
                                "NC_HO_MAINTENANCE, NC_EN_ZAC, NC_EN_MAINTENANCE, "
                                "NC_EN_ELIMINATION))"),
                        QStringLiteral("PA_COMPTEUR"), UtiliseNc)};
    case ListeReference::Salaire:
    case ListeReference::Environnement:
        return {};
    }
    return {};
}

bool estBlancOuControle(QChar c)
{
    return c.unicode() <= 0x20 || c.isSpace() || c.category() == QChar::Other_Control;
}

QString sansBlancsFinaux(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && estBlancOuControle(text.at(end - 1)))
        --end;
    return text.left(end);
}

// Empties the tables in the order given, in one transaction.
bool videTables(const QSqlDatabase &db, const QStringList &tables, QString *error)
{
    QSqlDatabase conn = db;
    if (!conn.transaction()) {
        if (error)
            *error = conn.lastError().text();
        return false;
    }
    for (const QString &table : tables) {
        QSqlQuery q(conn);
        // Table names are the program's own constants, never user text.
        if (!q.exec(QStringLiteral("Delete from ") + table)) {
            if (error)
                *error = q.lastError().text();
            q.finish();
            conn.rollback();
            return false;
        }
    }
    if (!conn.commit()) {
        if (error)
            *error = conn.lastError().text();
        conn.rollback();
        return false;
    }
    return true;
}

// Closes the tables (pending edits posted first), empties the SQL tables,
// reopens the table objects in the order in which they were closed.
bool videEtRouvre(TdmdDatas *dm, const QList<DataTable *> &objects, const QStringList &tables,
                  QString *error)
{
    for (DataTable *t : objects)
        ValideSaisie(t);
    for (DataTable *t : objects)
        t->close();
    const bool ok = videTables(dm->dbQualite(), tables, error);
    for (DataTable *t : objects)
        t->open();
    if (dm->tblEtapeNc)
        dm->tblEtapeNc->refreshLookups();
    return ok;
}

} // namespace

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

bool SupprimeToutesEtapes(TdmdDatas *dm, QString *error)
{
    return videEtRouvre(
        dm,
        {dm->tblListeDescription, dm->tblListePoint, dm->tblEtape, dm->tblPoint,
         dm->tblDescription},
        {QStringLiteral("Description"), QStringLiteral("Point"), QStringLiteral("Etape")}, error);
}

bool SupprimeToutesDecisions(TdmdDatas *dm, QString *error)
{
    return videEtRouvre(dm, {dm->tblDecision}, {QStringLiteral("Decision")}, error);
}

bool SupprimeTousServices(TdmdDatas *dm, QString *error)
{
    return videEtRouvre(dm, {dm->tblService}, {QStringLiteral("Service")}, error);
}

namespace {

// Posts the parent's pending edit; true when there is a parent row to hang a
// child on.
bool parentPret(DataTable *parent)
{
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
    if (!parentPret(dm->tblEtape))
        return false;
    dm->tblPoint->append();
    return true;
}

bool AjouteDescription(TdmdDatas *dm)
{
    if (!parentPret(dm->tblPoint))
        return false;
    dm->tblDescription->append();
    return true;
}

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
    const int width
        = LargeurColonne(dm->dbQualite(), QStringLiteral("Point"), QStringLiteral("PO_NOM"));
    dm->tblPoint->setValue(QStringLiteral("PO_NOM"),
                           CoupeALaLargeur(NettoieTexteColle(clipboardText), width));
    return dm->tblPoint->post();
}

bool AjouteDescriptionDepuisTexte(TdmdDatas *dm, const QString &clipboardText)
{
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
    qsizetype begin = 0;
    while (begin < text.size() && estBlancOuControle(text.at(begin)))
        ++begin;
    return sansBlancsFinaux(text.mid(begin));
}

QString CoupeALaLargeur(const QString &text, int width)
{
    if (width <= 0 || text.size() <= width)
        return text;
    QString cut = text.left(width);
    // Never keep half of a character written as two code units.
    if (cut.at(cut.size() - 1).isHighSurrogate())
        cut.chop(1);
    return sansBlancsFinaux(cut);
}

int LargeurColonne(const QSqlDatabase &db, const QString &table, const QString &column)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("Select type from pragma_table_info(:table) where upper(name) = "
                             "upper(:column)"));
    q.bindValue(QStringLiteral(":table"), table);
    q.bindValue(QStringLiteral(":column"), column);
    if (!q.exec() || !q.next())
        return 0;
    static const QRegularExpression width(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const QRegularExpressionMatch m = width.match(q.value(0).toString());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

CodedList ListeDecisions(const QSqlDatabase &dbQualite)
{
    return CodedList::fromQuery(dbQualite,
                                QStringLiteral("Select DE_COMPTEUR, DE_NOM From Decision Where "
                                               "DE_NOM is not null"));
}

} // namespace olmu
