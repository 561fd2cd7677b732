/*
 * Reads and changes calculations, their equipment and their staff lines directly in SQL, outside
 * the tables the pages edit. The three teams have the same structure under different table names,
 * so descriptionEquipe supplies the names and one set of queries serves them all. A staff line can
 * own detail rows, the prevention types selected for it with a percentage; copies must attach them
 * to the new line and deletions must remove them before the line. Changes that touch several rows
 * run in one Transaction and count only once commit succeeds. Writers report failure through their
 * return value and an optional error text, while most readers just return what they have, often an
 * empty list.
 */
#include "costing/CalculStore.h"
#include "storage/Transaction.h"

#include "storage/FrenchOrder.h"
#include "storage/GCode.h"
#include "storage/Moteur.h"
#include "storage/SecretHash.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSet>
#include <algorithm>

namespace olmu {

// The descriptions are static, so the returned reference stays valid for the whole run. The prefix
// builds the column names: for Controle, "%1_CALCUL" becomes CO_CALCUL, and its detail rows point
// back through CD_CONTROLE.
const DescriptionEquipe &descriptionEquipe(Equipe equipe)
{
    static const DescriptionEquipe personnel {QStringLiteral("Personnel"), QStringLiteral("PE"),
                                              QStringLiteral("PersonnelDetail"),
                                              QStringLiteral("PN_PERSONNEL"), QStringLiteral("PN")};
    static const DescriptionEquipe controle {QStringLiteral("Controle"), QStringLiteral("CO"),
                                             QStringLiteral("ControleDetail"),
                                             QStringLiteral("CD_CONTROLE"), QStringLiteral("CD")};
    static const DescriptionEquipe prevention {
        QStringLiteral("Prevention"), QStringLiteral("PR"), QStringLiteral("PreventionDetail"),
        QStringLiteral("PD_PREVENTION"), QStringLiteral("PD")};
    switch (equipe) {
    case Equipe::Preparation:
        return personnel;
    case Equipe::Controle:
        return controle;
    case Equipe::Prevention:
        break;
    }
    return prevention;
}

// Counts the staff lines of one calculation for each post. Lines on posts 3, 3 and 5 give 3→2 and
// 5→1; a post without lines is absent, not zero. A failed query also gives an empty hash, so the
// caller cannot tell it from a calculation without staff.
QHash<qint64, int> LignesParPoste(const QSqlDatabase &db, Equipe equipe, qint64 calcul)
{
    const DescriptionEquipe &d = descriptionEquipe(equipe);
    QSqlQuery q(db);
    // Table and column names are the program's own constants.
    q.prepare(QStringLiteral("Select %1_TYPE, count(*) from %2 Where %1_CALCUL=:CALCUL "
                             "group by %1_TYPE")
                  .arg(d.prefixe, d.table));
    q.bindValue(QStringLiteral(":CALCUL"), calcul);
    QHash<qint64, int> lignes;
    if (!q.exec())
        return lignes;
    while (q.next())
        lignes.insert(q.value(0).toLongLong(), q.value(1).toInt());
    return lignes;
}

namespace {

// Runs a prepared statement; on failure records the engine's message.
bool run(QSqlQuery &q, QString *error)
{
    // The error text is written only on failure and may be null, so callers pass their own pointer
    // straight through.
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace

// ---- posts ----------------------------------------------------------------

QString TypeEtablissement(const QSqlDatabase &db)
{
    // The row with the lowest ET_COMPTEUR decides. No row, or a failed query, gives an empty
    // string, which PostesEtablissement takes as no filter.
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("Select ET_TYPE from Etablissement order by ET_COMPTEUR limit 1"))
        && q.next())
        return q.value(0).toString();
    return {};
}

QList<Poste> PostesEtablissement(const QSqlDatabase &db, const QString &typeEtablissement)
{
    // Stays empty for any other kind, including an empty one, and then every post with a name is
    // offered. "Privé" is compared through QStringLiteral because its accent would not survive
    // QLatin1String in a UTF-8 source.
    QString condition;
    if (typeEtablissement == QLatin1String("Public"))
        condition = QStringLiteral(" and SA_PUBLIC=1");
    else if (typeEtablissement == QStringLiteral("Privé"))
        condition = QStringLiteral(" and SA_PRIVE=1");
    else if (typeEtablissement == QLatin1String("ESPIC"))
        condition = QStringLiteral(" and SA_ESPIC=1");
    QSqlQuery q(db);
    QList<Poste> postes;
    if (!q.exec(QStringLiteral("Select SA_COMPTEUR, SA_POSTE From Salaire "
                               "Where SA_POSTE is not null and trim(SA_POSTE)<>''")
                + condition + QStringLiteral(" order by SA_COMPTEUR")))
        return postes;
    while (q.next())
        postes.append({q.value(0).toLongLong(), q.value(1).toString()});
    return postes;
}

QList<LigneHorsPoste> LignesHorsPostes(const QSqlDatabase &db, const QString &typeEtablissement)
{
    // A set makes the test of each staff line a quick lookup. If no post is offered, all the staff
    // lines count as outside.
    QSet<qint64> offerts;
    for (const Poste &p : PostesEtablissement(db, typeEtablissement))
        offerts.insert(p.numero);
    QList<LigneHorsPoste> lignes;
    for (Equipe equipe : {Equipe::Preparation, Equipe::Controle, Equipe::Prevention}) {
        // The left join keeps lines whose post is not in Salaire; their post name is null and the
        // message shows it as unknown. The plain join drops lines that belong to no calculation.
        const DescriptionEquipe &d = descriptionEquipe(equipe);
        QSqlQuery q(db);
        // Table and column names are the program's own constants.
        if (!q.exec(QStringLiteral("Select CA_COMPTEUR, CA_TITRE, %1_TYPE, SA_POSTE, %1_NOM "
                                   "From %2 join Calcul on CA_COMPTEUR=%1_CALCUL "
                                   "left join Salaire on SA_COMPTEUR=%1_TYPE "
                                   "order by CA_COMPTEUR, %1_TYPE, %1_COMPTEUR")
                        .arg(d.prefixe, d.table)))
            continue;
        while (q.next()) {
            // A null post reads as 0 and is reported unless 0 is an offered number.
            const qint64 poste = q.value(2).toLongLong();
            if (offerts.contains(poste))
                continue;
            lignes.append({q.value(0).toLongLong(), q.value(1).toString(), equipe, poste,
                           q.value(3).toString(), q.value(4).toString()});
        }
    }
    // The lines were gathered team by team. Sorting by calculation alone, and stably, brings each
    // calculation together and keeps the team and post order inside it: Préparation of 4 and 7,
    // then Contrôle of 4, becomes 4 Préparation, 4 Contrôle, 7 Préparation.
    std::stable_sort(lignes.begin(), lignes.end(),
                     [](const LigneHorsPoste &a, const LigneHorsPoste &b) {
                         return a.calcul < b.calcul;
                     });
    return lignes;
}

QString messageLignesHorsPostes(const QString &typeEtablissement,
                                const QList<LigneHorsPoste> &lignes)
{
    // An empty text means there is nothing to report.
    if (lignes.isEmpty())
        return {};
    constexpr int Montrees = 12; // the box stays on the screen
    QString texte = QStringLiteral("Le type d'établissement « %1 » ne propose pas le poste de "
                                   "ces lignes de personnel :\n")
                        .arg(typeEtablissement);
    // Under the title of each calculation, one line per staff line.
    qint64 calcul = -1;
    for (int i = 0; i < lignes.size() && i < Montrees; ++i) {
        const LigneHorsPoste &l = lignes.at(i);
        // The title is written when the calculation changes, so the list must arrive grouped by
        // calculation, as LignesHorsPostes returns it; otherwise titles would repeat.
        if (l.calcul != calcul) {
            calcul = l.calcul;
            texte += QStringLiteral("\n« %1 » :").arg(l.titre);
        }
        const QString equipe = l.equipe == Equipe::Preparation ? QStringLiteral("Préparation")
            : l.equipe == Equipe::Controle                    ? QStringLiteral("Contrôle")
                                                              : QStringLiteral("Prévention");
        const QString poste = l.nomPoste.trimmed().isEmpty() ? QStringLiteral("(inconnu)")
                                                             : l.nomPoste;
        texte += QStringLiteral("\n- %1, %2").arg(equipe, poste);
        if (!l.nom.trimmed().isEmpty())
            texte += QStringLiteral(" : ") + l.nom;
    }
    // With 15 lines, 12 are written and the text ends with "et 3 autres lignes"; with 13 it uses
    // the singular form. Titles do not count towards the 12.
    if (lignes.size() > Montrees) {
        const int autres = int(lignes.size()) - Montrees;
        texte += autres == 1 ? QStringLiteral("\n- et une autre ligne")
                             : QStringLiteral("\n- et %1 autres lignes").arg(autres);
    }
    texte += QStringLiteral("\n\nTant qu'elles restent sur ces postes, elles comptent pour 0 € "
                            "dans le coût. Pour les compter, saisissez-les à nouveau sous un "
                            "poste proposé.");
    return texte;
}

// ---- environment ----------------------------------------------------------

QString LegendeSurface(const QSqlDatabase &db)
{
    struct Prix
    {
        QString nom;
        double prix;
    };
    // Environment rows without a name or a price are left out by the query, so each entry here can
    // be printed in full.
    QList<Prix> prix;
    // Sorted as a French reader expects (accents do not push "électricité"
    // after every plain letter).
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("Select EN_NOM, EN_PRIX From Environnement "
                              "where (EN_NOM is not null) and (EN_PRIX is not null) "
                              "order by EN_NOM")
               + moteurDe(db).ordreFrancais(db) + QStringLiteral(", EN_COMPTEUR"))) {
        while (q.next())
            prix.append({q.value(0).toString(), q.value(1).toDouble()});
    }
    QString texte;
    for (const Prix &p : prix)
        texte += p.nom + QLatin1Char(' ') + formatCourt(p.prix) + QStringLiteral(" €/m², ");
    // Each price ends with a comma and a space; these two characters are cut after the last one.
    // Two entries A and B give "Base (A … €/m², B … €/m²)".
    texte = SupprimeFin(texte, 2);
    return QStringLiteral("Base (") + texte + QLatin1Char(')');
}

// ---- lock password --------------------------------------------------------

QString HashMotDePasse(const QString &motDePasse)
{
    return storage::hacheSecret(motDePasse);
}

bool VerifieMotDePasse(const QString &saisi, const QString &stocke)
{
    // The empty case comes first: without a stored password only an empty entry matches. A stored
    // value that is not in hashed form is compared as it stands, and the others go through
    // verifieSecret.
    if (stocke.isEmpty())
        return saisi.isEmpty();
    if (!storage::estHache(stocke))
        return saisi == stocke;
    return storage::verifieSecret(stocke, saisi);
}

// ---- duplication and deletion ----------------------------------------------

namespace {

// Copies the detail rows of one staff line to another in a single statement. The new line's key is
// selected as a constant in place of the old link, and the order by inserts the copies in the
// sequence of the originals.
bool copieSelections(const QSqlDatabase &db, const DescriptionEquipe &d, qint64 ancienne,
                     qint64 nouvelle, QString *error)
{
    const QString p = d.prefixeDetail;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("Insert into %1 (%2, %3_QUALITE, %3_POURCENTAGE) "
                             "Select :NOUVELLE, %3_QUALITE, %3_POURCENTAGE from %1 "
                             "Where %2=:ANCIENNE order by %3_COMPTEUR")
                  .arg(d.tableDetail, d.lienDetail, p));
    q.bindValue(QStringLiteral(":NOUVELLE"), nouvelle);
    q.bindValue(QStringLiteral(":ANCIENNE"), ancienne);
    return run(q, error);
}

// Copies the staff lines one at a time, because each new key is needed to attach that line's
// detail rows. A single insert from select would not tell which new line came from which old one.
// It opens no transaction and relies on the one of DupliqueCalcul.
bool copieEquipe(const QSqlDatabase &db, Equipe equipe, qint64 source, qint64 copie, QString *error)
{
    const DescriptionEquipe &d = descriptionEquipe(equipe);
    const QString p = d.prefixe;
    QSqlQuery lignes(db);
    lignes.prepare(QStringLiteral("Select %1_COMPTEUR, %1_NOM, %1_POURCENTAGE, %1_TYPE from %2 "
                                  "Where %1_CALCUL=:CALCUL order by %1_COMPTEUR")
                       .arg(p, d.table));
    lignes.bindValue(QStringLiteral(":CALCUL"), source);
    if (!run(lignes, error))
        return false;
    QSqlQuery ajout(db);
    // The key column is left out so that the database assigns it. The engine-specific ending goes
    // with cleInseree, which obtains the new key after the insert.
    ajout.prepare(QStringLiteral("Insert into %2 (%1_CALCUL, %1_NOM, %1_POURCENTAGE, %1_TYPE) "
                                 "values (:CALCUL, :NOM, :POURCENTAGE, :TYPE)")
                      .arg(p, d.table)
                  + moteurDe(db).suiteInsertion(p + QStringLiteral("_COMPTEUR")));
    while (lignes.next()) {
        ajout.bindValue(QStringLiteral(":CALCUL"), copie);
        ajout.bindValue(QStringLiteral(":NOM"), lignes.value(1));
        ajout.bindValue(QStringLiteral(":POURCENTAGE"), lignes.value(2));
        ajout.bindValue(QStringLiteral(":TYPE"), lignes.value(3));
        if (!run(ajout, error))
            return false;
        // The key must be taken before ajout runs again for the next line.
        const qint64 nouvelle = moteurDe(db).cleInseree(ajout);
        if (!copieSelections(db, d, lignes.value(0).toLongLong(), nouvelle, error))
            return false;
    }
    return true;
}

// Finds the detail rows through their staff lines, so it must run while those lines still exist.
// Once they are deleted the inner select is empty and the detail rows would stay behind.
bool supprimeSelections(const QSqlDatabase &db, Equipe equipe, qint64 calcul, QString *error)
{
    const DescriptionEquipe &d = descriptionEquipe(equipe);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("Delete from %1 where %2 in "
                             "(Select %3_COMPTEUR from %4 where %3_CALCUL=:CALCUL)")
                  .arg(d.tableDetail, d.lienDetail, d.prefixe, d.table));
    q.bindValue(QStringLiteral(":CALCUL"), calcul);
    return run(q, error);
}

} // namespace

// Returns the key of the copy, or 0 on any failure. The early returns do no cleanup of their own;
// they leave the transaction uncommitted.
qint64 DupliqueCalcul(const QSqlDatabase &db, qint64 source, QString *error)
{
    Transaction tr(db);
    if (!tr.started()) {
        if (error)
            *error = tr.error();
        return 0;
    }
    // An insert from select that matches no row succeeds without adding anything, so a missing
    // source has to be detected beforehand.
    QSqlQuery existe(db);
    existe.prepare(QStringLiteral("Select CA_COMPTEUR from Calcul Where CA_COMPTEUR=:CA_COMPTEUR"));
    existe.bindValue(QStringLiteral(":CA_COMPTEUR"), source);
    if (!run(existe, error))
        return 0;
    if (!existe.next()) {
        if (error)
            *error = QStringLiteral("Le calcul n° %1 n'existe pas.").arg(source);
        return 0;
    }

    QSqlQuery q(db);
    // The two column lists are matched by position, so a column added to Calcul must go into both
    // at the same place to be copied. The lock flag and the stored password are copied too, so the
    // copy of a locked calculation is locked with the same password.
    q.prepare(QStringLiteral(
        "Insert into Calcul (CA_CTRL_ETA, CA_CTRL_EXT, CA_DESCRIPTIF, CA_FT_AUTOMATE, "
        "CA_FT_COMPTAGE, CA_FT_CONTROLE, CA_FT_DECHET, CA_FT_DECONTAMINATION, "
        "CA_FT_EXTERNALISATION, CA_FT_HOTTE, CA_FT_HYGIENE, CA_FT_ISOLATEUR, CA_FT_PREPARATION, "
        "CA_FT_SURFACE, CA_FT_TRANSPORT, CA_PREP_ETA, CA_PREP_EXT, CA_TITRE, CA_TYPE, "
        "CA_VEROUILLE, CA_PASSE, CA_GRILLE) "
        "Select CA_CTRL_ETA, CA_CTRL_EXT, CA_DESCRIPTIF, CA_FT_AUTOMATE, "
        "CA_FT_COMPTAGE, CA_FT_CONTROLE, CA_FT_DECHET, CA_FT_DECONTAMINATION, "
        "CA_FT_EXTERNALISATION, CA_FT_HOTTE, CA_FT_HYGIENE, CA_FT_ISOLATEUR, CA_FT_PREPARATION, "
        "CA_FT_SURFACE, CA_FT_TRANSPORT, CA_PREP_ETA, CA_PREP_EXT, :CA_TITRE, :CA_TYPE, "
        "CA_VEROUILLE, CA_PASSE, CA_GRILLE from Calcul Where CA_COMPTEUR=:CA_COMPTEUR")
              + moteurDe(db).suiteInsertion(QStringLiteral("CA_COMPTEUR")));
    q.bindValue(QStringLiteral(":CA_TITRE"), QStringLiteral("Simulation (Copie)"));
    // The copy is a simulation whatever the source was. SupprimeCalcul refuses type "C", so the
    // copy of the establishment's own calculation can be deleted although its source cannot.
    q.bindValue(QStringLiteral(":CA_TYPE"), QStringLiteral("S"));
    q.bindValue(QStringLiteral(":CA_COMPTEUR"), source);
    if (!run(q, error))
        return 0;
    const qint64 copie = moteurDe(db).cleInseree(q);

    // This copy has no need of the new equipment keys, so one statement copies all the rows.
    // :COPIE stands third in the select to match MA_CALCUL in the column list.
    QSqlQuery materiel(db);
    materiel.prepare(QStringLiteral(
        "Insert into Materiel (MA_AN_CHOIX, MA_AN_FONCT, MA_CALCUL, MA_CT_ACQUISITION, "
        "MA_CT_AMORTISSEMENT, MA_CT_MAINTENANCE, MA_NBRE_PREP, MA_NOM, MA_TYPE) "
        "Select MA_AN_CHOIX, MA_AN_FONCT, :COPIE, MA_CT_ACQUISITION, MA_CT_AMORTISSEMENT, "
        "MA_CT_MAINTENANCE, MA_NBRE_PREP, MA_NOM, MA_TYPE from Materiel "
        "Where MA_CALCUL=:MA_CALCUL order by MA_COMPTEUR"));
    materiel.bindValue(QStringLiteral(":COPIE"), copie);
    materiel.bindValue(QStringLiteral(":MA_CALCUL"), source);
    if (!run(materiel, error))
        return 0;

    for (Equipe e : {Equipe::Preparation, Equipe::Controle, Equipe::Prevention}) {
        if (!copieEquipe(db, e, source, copie, error))
            return 0;
    }
    // The new key is handed out only after the commit, so a caller never receives the number of a
    // copy that was not kept.
    if (!tr.commit(error))
        return 0;
    return copie;
}

QString messageSuppressionRefusee()
{
    return QStringLiteral("Vous ne pouvez pas supprimer le calcul concernant l'établisement, "
                          "seules les simulations peuvent être supprimées !");
}

// Deletes a calculation with everything that hangs on it, except one of type "C". An unknown
// number is not an error: the type test finds no row, the deletions match nothing and the result
// depends on the commit alone.
bool SupprimeCalcul(const QSqlDatabase &db, qint64 calcul, QString *error)
{
    QSqlQuery type(db);
    type.prepare(QStringLiteral("Select CA_TYPE from Calcul Where CA_COMPTEUR=:CA_COMPTEUR"));
    type.bindValue(QStringLiteral(":CA_COMPTEUR"), calcul);
    if (!run(type, error))
        return false;
    if (type.next() && type.value(0).toString() == QLatin1String("C")) {
        if (error)
            *error = messageSuppressionRefusee();
        return false;
    }
    // Ends the select before the transaction starts, so that no read is still active on this
    // connection during the deletions.
    type.finish();

    Transaction tr(db);
    if (!tr.started()) {
        if (error)
            *error = tr.error();
        return false;
    }
    // The detail rows go first, since they are found through the staff lines deleted below.
    for (Equipe e : {Equipe::Preparation, Equipe::Controle, Equipe::Prevention}) {
        if (!supprimeSelections(db, e, calcul, error))
            return false;
    }
    // The calculation itself comes last, after the rows that refer to it. The staff tables are
    // named directly here, so a change in descriptionEquipe must be repeated in this list.
    const QStringList suppressions = {
        QStringLiteral("Delete from Materiel where MA_CALCUL=:CALCUL"),
        QStringLiteral("Delete from Personnel where PE_CALCUL=:CALCUL"),
        QStringLiteral("Delete from Controle where CO_CALCUL=:CALCUL"),
        QStringLiteral("Delete from Prevention where PR_CALCUL=:CALCUL"),
        QStringLiteral("Delete from Calcul where CA_COMPTEUR=:CALCUL"),
    };
    for (const QString &sql : suppressions) {
        QSqlQuery q(db);
        q.prepare(sql);
        q.bindValue(QStringLiteral(":CALCUL"), calcul);
        if (!run(q, error))
            return false;
    }
    return tr.commit(error);
}

// Deletes one staff line and its selections together. The detail rows go first, so that none is
// left pointing to a deleted line, and a failure in either step skips the commit. A line that does
// not exist is not reported as an error.
bool SupprimeLigneEquipe(const QSqlDatabase &db, Equipe equipe, qint64 ligne, QString *error)
{
    const DescriptionEquipe &d = descriptionEquipe(equipe);
    Transaction tr(db);
    if (!tr.started()) {
        if (error)
            *error = tr.error();
        return false;
    }
    QSqlQuery detail(db);
    detail.prepare(
        QStringLiteral("Delete from %1 where %2=:LIGNE").arg(d.tableDetail, d.lienDetail));
    detail.bindValue(QStringLiteral(":LIGNE"), ligne);
    if (!run(detail, error))
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("Delete from %1 where %2_COMPTEUR=:LIGNE").arg(d.table, d.prefixe));
    q.bindValue(QStringLiteral(":LIGNE"), ligne);
    if (!run(q, error))
        return false;
    return tr.commit(error);
}

// ---- prevention-type selections ---------------------------------------------

QList<ChoixTypePrevention> ListeTypesPrevention(const QSqlDatabase &db)
{
    // Only the key and the name are filled here; AppliqueSelection then sets the ticks and
    // percentages for a given staff line. Types with the same name are ordered by key, which keeps
    // the list stable between calls.
    QList<ChoixTypePrevention> liste;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("Select TP_COMPTEUR, TP_NOM From TypePrevention order by TP_NOM")
                + moteurDe(db).ordreFrancais(db) + QStringLiteral(", TP_COMPTEUR")))
        return liste;
    while (q.next()) {
        ChoixTypePrevention c;
        c.type = q.value(0).toLongLong();
        c.nom = q.value(1).toString();
        liste.append(c);
    }
    return liste;
}

QHash<qint64, double> ChargeSelection(const QSqlDatabase &db, Equipe equipe, qint64 ligne)
{
    const DescriptionEquipe &d = descriptionEquipe(equipe);
    QHash<qint64, double> selection;
    // A line not yet saved has no key, so it has no selection to read.
    if (ligne <= 0)
        return selection;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("Select %1_QUALITE, %1_POURCENTAGE from %2 where %3=:LIGNE")
                  .arg(d.prefixeDetail, d.tableDetail, d.lienDetail));
    q.bindValue(QStringLiteral(":LIGNE"), ligne);
    if (!q.exec())
        return selection;
    // The presence of the key means selected. A null percentage therefore becomes 0 and the type
    // stays in the hash, instead of being dropped.
    while (q.next())
        selection.insert(q.value(0).toLongLong(),
                         q.value(1).isNull() ? 0.0 : q.value(1).toDouble());
    return selection;
}

void AppliqueSelection(QList<ChoixTypePrevention> &liste, const QHash<qint64, double> &selection)
{
    // Every entry is overwritten, so the same list can serve one staff line after another. With
    // types 1 and 2 and a selection of 2→40, type 1 becomes unselected at 0 and type 2 selected at
    // 40.
    for (ChoixTypePrevention &c : liste) {
        c.selection = selection.contains(c.type);
        c.pourcentage = selection.value(c.type, 0.0);
    }
}

// Replaces the whole selection of a staff line by the ticked entries of the list. The old rows are
// deleted and the new ones inserted in one transaction, so types unticked since the last save
// disappear without a comparison. A list with nothing ticked just empties the selection.
bool EnregistreSelection(const QSqlDatabase &db, Equipe equipe, qint64 ligne,
                         const QList<ChoixTypePrevention> &liste, QString *error)
{
    // Without a saved line there is nothing to attach the selection to; this counts as success and
    // leaves the database untouched.
    if (ligne <= 0)
        return true;
    const DescriptionEquipe &d = descriptionEquipe(equipe);
    Transaction tr(db);
    if (!tr.started()) {
        if (error)
            *error = tr.error();
        return false;
    }
    QSqlQuery efface(db);
    efface.prepare(
        QStringLiteral("Delete from %1 where %2=:LIGNE").arg(d.tableDetail, d.lienDetail));
    efface.bindValue(QStringLiteral(":LIGNE"), ligne);
    if (!run(efface, error))
        return false;
    QSqlQuery ajout(db);
    ajout.prepare(QStringLiteral("Insert into %1 (%2, %3_QUALITE, %3_POURCENTAGE) "
                                 "values (:LIGNE, :QUALITE, :POURCENTAGE)")
                      .arg(d.tableDetail, d.lienDetail, d.prefixeDetail));
    for (const ChoixTypePrevention &c : liste) {
        // The percentage of an unticked type is not stored, so it comes back as 0 at the next
        // load. A ticked type at 0 does get a row and stays ticked.
        if (!c.selection)
            continue;
        ajout.bindValue(QStringLiteral(":LIGNE"), ligne);
        ajout.bindValue(QStringLiteral(":QUALITE"), c.type);
        ajout.bindValue(QStringLiteral(":POURCENTAGE"), c.pourcentage);
        if (!run(ajout, error))
            return false;
    }
    return tr.commit(error);
}

} // namespace olmu
