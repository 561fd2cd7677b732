/*
 * Maintains the register of non-conformities, their steps and the observation periods, working on
 * DataTable objects supplied by the caller. Single rows are written through the table itself
 * (append or edit, setValue, post, with cancel when post fails), while bulk changes go straight to
 * the database in a transaction and are followed by a refresh, because the table does not see them
 * otherwise. A pending edit has to be settled before such a bulk change. For the periods,
 * ComptePeriode counts the non-conformities between two dates, TauxPeriode turns the count into a
 * percentage, and NcPeriodeModel lists the rows behind that count using the same date bounds.
 */
#include "register/Registre.h"
#include "storage/Transaction.h"

#include "storage/CodedList.h"
#include "storage/DataTable.h"
#include "storage/GCode.h"
#include "storage/SqliteFile.h"

#include <QDir>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <limits>

namespace olmu {

namespace {

// NC_NUMERO is the number people see and may be rewritten by RenumeroteNonConformites. NC_COMPTEUR
// is the key that the steps refer to through EN_NC, so renumbering leaves those links intact.
const QString NcNumero = QStringLiteral("NC_NUMERO");
const QString NcCompteur = QStringLiteral("NC_COMPTEUR");

// Runs statements in one transaction; rolls back on the first failure.
bool executeEnTransaction(QSqlDatabase db, const QList<QPair<QString, QVariantList>> &statements,
                          QString *error)
{
    // Leaving this function without reaching commit undoes the statements already run, so the
    // early returns below need no explicit rollback.
    Transaction transaction(db);
    if (!transaction.started()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    // Values are bound in list order to the question marks of their statement. The query lives
    // inside the loop, so it is destroyed before the commit.
    for (const auto &st : statements) {
        QSqlQuery q(db);
        bool ok = q.prepare(st.first);
        if (ok) {
            for (const QVariant &v : st.second)
                q.addBindValue(v);
            ok = q.exec();
        }
        if (!ok) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return transaction.commit(error);
}

// Dates are bound as yyyy-MM-dd text, whose alphabetical order is also date order: "2024-03-09"
// sorts before "2024-03-10". The "between" comparisons on NC_DATE depend on this.
QVariant isoDate(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

} // namespace

// ---- register -----------------------------------------------------------------

bool AjouteNonConformite(DataTable *nc, const QDate &date)
{
    if (!nc || !nc->isOpen())
        return false;
    // A row still being edited has to be accepted first; if it is refused, nothing is appended.
    if (!ValideSaisie(nc))
        return false;
    // The number is read and the row written under the writers' lock: two
    // workstations adding at once never get the same number.
    if (!nc->append())
        return false;
    Transaction transaction(nc->database(), Transaction::Verrou::Immediat);
    if (!transaction.started()) {
        // The row was appended before the lock was requested, so it must be dropped here or the
        // table would stay in insertion.
        nc->cancel();
        nc->reportWriteFailure(transaction.error());
        return false;
    }
    nc->setValue(QStringLiteral("NC_DATE"), date);
    // The appended row is not stored yet, so it is not counted.
    nc->setValue(NcNumero, NumeroNcSuivant(nc->database()));
    if (!nc->post()) {
        nc->cancel();
        return false;
    }
    QString error;
    // After a successful post there is no pending row left to cancel. If the commit fails, only a
    // refresh brings the table back to what the file holds.
    if (!transaction.commit(&error)) {
        nc->reportWriteFailure(error);
        nc->refresh();
        return false;
    }
    return true;
}

bool SupprimeNonConformite(DataTable *nc, QString *error)
{
    if (!nc || !nc->isOpen() || nc->currentRow() < 0)
        return false;
    // A row being inserted is not stored yet, so cancelling the insertion is the whole deletion
    // and no SQL is run.
    if (nc->state() == DataTable::Insert) {
        nc->cancel();
        return true;
    }
    if (nc->state() == DataTable::Edit)
        nc->cancel();
    // Key and row position are read before the deletion because the refresh below can change both.
    const qint64 key = nc->currentKey();
    const int row = nc->currentRow();
    if (key <= 0)
        return false;
    // The steps go first and the non-conformity second, in one transaction, so a failure cannot
    // leave steps without their parent or a parent stripped of its steps.
    if (!executeEnTransaction(
            nc->database(),
            {{QStringLiteral("Delete from Etape_NonConformite where EN_NC=?"), {key}},
             {QStringLiteral("Delete from NonConformite where NC_COMPTEUR=?"), {key}}},
            error))
        return false;
    nc->refresh();
    // The cursor stays at the same position, or moves to the new last row. Deleting row 4 of 5
    // (counted from 0) leaves 4 rows, and min(4, 3) selects row 3.
    if (nc->recordCount() > 0)
        nc->setCurrentRow(qMin(row, nc->recordCount() - 1));
    return true;
}

bool RenumeroteNonConformites(DataTable *nc, QString *error)
{
    if (!nc || !nc->isOpen())
        return false;
    if (!ValideSaisie(nc)) {
        if (error)
            *error = nc->lastError();
        return false;
    }
    // Numbers are dealt out from 1 in key order: keys 4, 7 and 9 become numbers 1, 2 and 3. "is
    // distinct from" leaves correct rows unwritten and, unlike "<>", also catches rows whose
    // number is null.
    const QString sql = QStringLiteral(
        "Update NonConformite set NC_NUMERO = r.rn "
        "from (select NC_COMPTEUR as k, row_number() over (order by NC_COMPTEUR) as rn "
        "from NonConformite) as r "
        "where NonConformite.NC_COMPTEUR = r.k and NonConformite.NC_NUMERO is distinct from r.rn");
    if (!executeEnTransaction(nc->database(), {{sql, {}}}, error))
        return false;
    // The update bypassed the table, so its rows must be read again. When the order is already the
    // key, asking for that order would change nothing, hence the explicit refresh.
    if (nc->orderBy() == NcCompteur)
        nc->refresh();
    else
        nc->setOrderBy(NcCompteur);
    nc->first();
    return true;
}

bool RechercheNumero(DataTable *nc, const QString &text)
{
    const QString t = text.trimmed();
    if (!nc || !nc->isOpen() || t.isEmpty())
        return false;
    // The sort changes before the text is parsed, so the table ends up ordered by number even when
    // the text is not a whole number and the search answers false.
    nc->setOrderBy(NcNumero);
    bool ok = false;
    const qint64 numero = t.toLongLong(&ok);
    if (!ok)
        return false;
    return nc->locate(NcNumero, numero);
}

bool RechercheOrdonnancier(DataTable *nc, const QString &text)
{
    if (!nc || !nc->isOpen() || text.isEmpty())
        return false;
    // The table is sorted on the searched column before the lookup. Unlike in RechercheNumero, the
    // text is used as typed, without trimming.
    nc->setOrderBy(QStringLiteral("NC_ORDONNANCIER"));
    return nc->locate(QStringLiteral("NC_ORDONNANCIER"), text,
                      DataTable::Partial | DataTable::CaseInsensitive);
}

// ---- steps --------------------------------------------------------------------

int Gravite(const QString &text)
{
    // Empty, unreadable and non-finite entries all count as 0, so a severity is always a number
    // once stored.
    if (text.trimmed().isEmpty())
        return 0;
    bool ok = false;
    const double v = lireNombre(text, &ok);
    if (!ok || !std::isfinite(v))
        return 0;
    const double r = Arrondi(0, v);
    // The limits are tested on the double, before the cast, because converting an out-of-range
    // double to int is undefined. An entry of 40000 gives 32767 and one of -40000 gives -32768.
    if (r <= double(std::numeric_limits<qint16>::min()))
        return std::numeric_limits<qint16>::min();
    if (r >= double(std::numeric_limits<qint16>::max()))
        return std::numeric_limits<qint16>::max();
    return int(r);
}

bool EcritEtape(DataTable *etapes, bool nouvelle, const SaisieEtape &s)
{
    if (!etapes || !etapes->isOpen())
        return false;
    if (nouvelle) {
        etapes->append();
    } else {
        // Changing a step needs a current row that is already stored; a row still being inserted
        // is refused.
        if (etapes->currentRow() < 0 || etapes->state() == DataTable::Insert)
            return false;
        etapes->edit();
    }
    etapes->setValue(QStringLiteral("EN_ETAPE"), qMax<qint64>(0, s.etape));
    etapes->setValue(QStringLiteral("EN_POINT"), qMax<qint64>(0, s.point));
    etapes->setValue(QStringLiteral("EN_DESCRIPTION"), qMax<qint64>(0, s.description));
    // The free text is kept only for an "Autre" description, trimmed and cut to 50 characters. Any
    // other description clears it to null, so text from an earlier choice does not linger. Without
    // a description the column is left untouched.
    if (s.description > 0) {
        const QString autre = estAutre(s.descriptionNom) ? s.descriptionAutre.trimmed() : QString();
        etapes->setValue(QStringLiteral("EN_DESCRIPTION_AUTRE"),
                         autre.isEmpty() ? QVariant() : QVariant(autre.left(50)));
    }
    // With no decision chosen the column is not written, so an existing step keeps the decision it
    // had.
    if (s.decision > 0)
        etapes->setValue(QStringLiteral("EN_DECISION"), s.decision);
    etapes->setValue(QStringLiteral("EN_GR_PATIENT"), Gravite(s.patient));
    etapes->setValue(QStringLiteral("EN_GR_PERSONNEL"), Gravite(s.personnel));
    etapes->setValue(QStringLiteral("EN_GR_PROCESS"), Gravite(s.process));
    if (!etapes->post()) {
        etapes->cancel();
        return false;
    }
    return true;
}

// ---- observation periods ------------------------------------------------------

ComptePeriode::ComptePeriode(const QSqlDatabase &db)
    : m_requete(db)
{
    // Prepared once so that one object can count many periods. A failed preparation is remembered
    // in m_pret, and compte() then answers nullopt.
    m_pret = m_requete.prepare(QStringLiteral("Select count(NC_COMPTEUR) from NonConformite"
                                              " where (NC_DATE between ? and ?)"));
}

// Counts the non-conformities dated from debut to fin, both days included. nullopt means the query
// failed, which is different from a count of 0; erreur() then gives the reason.
std::optional<qint64> ComptePeriode::compte(const QDate &debut, const QDate &fin)
{
    if (!m_pret)
        return std::nullopt;
    m_requete.addBindValue(isoDate(debut));
    m_requete.addBindValue(isoDate(fin));
    if (!m_requete.exec())
        return std::nullopt;
    const qint64 n = m_requete.next() ? m_requete.value(0).toLongLong() : 0;
    // Releases the result while keeping the statement prepared, so the read does not stay open and
    // the next call can bind new dates.
    m_requete.finish();
    return n;
}

QSqlError ComptePeriode::erreur() const
{
    return m_requete.lastError();
}

int CompteNcPeriode(const QSqlDatabase &db, const QDate &debut, const QDate &fin)
{
    // Here a failed query also reads as 0. Code that must tell a failure from an empty period uses
    // ComptePeriode directly.
    return int(ComptePeriode(db).compte(debut, fin).value_or(0));
}

QVariant TauxPeriode(const QVariant &nbNc, qint64 nbPrep, const QVariant &ancienTaux)
{
    // Without a count there is nothing to divide: the rate stays as it was.
    if (nbPrep > 0 && !nbNc.isNull())
        return Arrondi(3, nbNc.toDouble() / double(nbPrep) * 100.0);
    return ancienTaux;
}

// Recalculates the current period only, through the table's own row, and ends by validating it.
// PE_TERMINEE is not consulted here, unlike in CalculePeriodes.
bool CalculePeriode(DataTable *periodes)
{
    if (!periodes || periodes->currentRow() < 0)
        return false;
    const QVariant debut = periodes->value(QStringLiteral("PE_DEBUT"));
    const QVariant fin = periodes->value(QStringLiteral("PE_FIN"));
    QVariant nbNc = periodes->value(QStringLiteral("PE_NB_NC"));
    // Without both dates there is no interval to count, so the stored count is kept and still
    // serves for the rate.
    if (!debut.isNull() && !fin.isNull()) {
        nbNc = CompteNcPeriode(periodes->database(), debut.toDate(), fin.toDate());
        periodes->setValue(QStringLiteral("PE_NB_NC"), nbNc);
    }
    const QVariant ancienTaux = periodes->value(QStringLiteral("PE_PCT_NC"));
    const QVariant taux
        = TauxPeriode(nbNc, periodes->integer(QStringLiteral("PE_NB_PREP")), ancienTaux);
    // An unchanged rate is not assigned again.
    if (taux != ancienTaux)
        periodes->setValue(QStringLiteral("PE_PCT_NC"), taux);
    return ValideSaisie(periodes);
}

bool CalculePeriodes(DataTable *periodes)
{
    // The caller asks for no message, but a failed write is still announced through
    // reportWriteFailure.
    return CalculePeriodes(periodes, nullptr);
}

namespace {

// Why a write to the file of `db` failed, in French, naming the file.
QString raisonEcriture(const QSqlDatabase &db, const QSqlError &e)
{
    const QString path = db.databaseName();
    // SQLite's extended codes keep the primary code in their low byte: 517 (a form of BUSY) masked
    // with 0xff gives 5, so the variants share the same message.
    switch (e.nativeErrorCode().toInt() & 0xff) {
    case 8: // SQLITE_READONLY
        return storage::messageLectureSeule(path);
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return storage::messageFichierOccupe(path);
    default:
        break;
    }
    return QStringLiteral("Le fichier « %1 » n'a pas pu être écrit : %2")
        .arg(QDir::toNativeSeparators(path),
             e.databaseText().isEmpty() ? e.text() : e.databaseText());
}

} // namespace

bool CalculePeriodes(DataTable *periodes, QString *error)
{
    if (!periodes || !periodes->isOpen()) {
        if (error)
            *error = QStringLiteral("La table des périodes n'est pas ouverte.");
        return false;
    }
    if (!ValideSaisie(periodes)) {
        if (error)
            *error = periodes->lastError();
        return false; // the pending edit stays for the user to correct
    }
    // All the periods or none: a stop midway leaves every period as it was.
    // One count and one update, each prepared once; a period whose figures
    // do not change is not written.
    QSqlDatabase db = periodes->database();
    Transaction transaction(db);
    ComptePeriode compte(db);
    QSqlQuery ecrit(db);
    bool ok = compte.pret()
        && ecrit.prepare(QStringLiteral(
            "Update Periode set PE_NB_NC = ?, PE_PCT_NC = ? where PE_COMPTEUR = ?"));
    QString echec;
    QSqlError erreur;
    if (!ok) {
        erreur = compte.pret() ? ecrit.lastError() : compte.erreur();
        echec = erreur.text();
    }
    bool ecrites = false;
    // The rows come from the table as it was loaded, while the updates go directly to the file. No
    // refresh happens inside the loop, so row numbers and keys keep matching.
    for (int row = 0; ok && row < periodes->recordCount(); ++row) {
        // A finished period keeps its figures even if non-conformities inside its dates are added
        // or removed later.
        if (periodes->valueAt(row, QStringLiteral("PE_TERMINEE")).toBool())
            continue;
        const QVariant debut = periodes->valueAt(row, QStringLiteral("PE_DEBUT"));
        const QVariant fin = periodes->valueAt(row, QStringLiteral("PE_FIN"));
        const QVariant ancienNb = periodes->valueAt(row, QStringLiteral("PE_NB_NC"));
        const QVariant ancienTaux = periodes->valueAt(row, QStringLiteral("PE_PCT_NC"));
        QVariant nbNc = ancienNb;
        if (!debut.isNull() && !fin.isNull()) {
            const std::optional<qint64> n = compte.compte(debut.toDate(), fin.toDate());
            if (!n) {
                erreur = compte.erreur();
                echec = erreur.text();
                ok = false;
                break;
            }
            nbNc = *n;
        }
        const QVariant prep = periodes->valueAt(row, QStringLiteral("PE_NB_PREP"));
        // A missing number of preparations becomes 0, which makes TauxPeriode return the old rate.
        const qint64 nbPrep = prep.isNull() ? 0 : qint64(prep.toDouble());
        const QVariant taux = TauxPeriode(nbNc, nbPrep, ancienTaux);
        // Nullness is compared first because a null converts to 0: without that test, a count
        // going from null to 0 would look unchanged and never be stored. The values are then
        // compared as numbers, whatever type the variants hold.
        const bool memeNb = nbNc.isNull() == ancienNb.isNull()
            && (nbNc.isNull() || nbNc.toLongLong() == ancienNb.toLongLong());
        const bool memeTaux = taux.isNull() == ancienTaux.isNull()
            && (taux.isNull() || taux.toDouble() == ancienTaux.toDouble());
        if (memeNb && memeTaux)
            continue;
        // A typed null variant writes NULL to the column instead of a 0.
        ecrit.addBindValue(nbNc.isNull() ? QVariant(QMetaType::fromType<qint64>())
                                         : QVariant(nbNc.toLongLong()));
        ecrit.addBindValue(taux.isNull() ? QVariant(QMetaType::fromType<double>())
                                         : QVariant(taux.toDouble()));
        ecrit.addBindValue(periodes->keyAt(row));
        if (!ecrit.exec()) {
            erreur = ecrit.lastError();
            echec = erreur.text();
            ok = false;
            break;
        }
        ecrites = true;
    }
    ecrit.finish();
    if (ok && transaction.started())
        ok = transaction.commit();
    if (!ok) {
        // No message yet generally means the commit failed. The connection's error is read before
        // the rollback, which could replace it.
        if (echec.isEmpty()) {
            erreur = db.lastError();
            echec = erreur.text();
        }
        transaction.rollback();
        periodes->reportWriteFailure(echec);
        if (error)
            *error = raisonEcriture(db, erreur);
    }
    if (ecrites || !ok)
        periodes->refresh(); // what the file holds now
    // The cursor goes to the last period after a failure too, once the checks at the top have
    // passed.
    periodes->last();
    return ok;
}

bool AjoutePeriode(DataTable *periodes, const QDate &date)
{
    if (!periodes || !periodes->isOpen())
        return false;
    if (!ValideSaisie(periodes))
        return false;
    periodes->append();
    // The end date is not set here; until the period has one, the calculations do not count its
    // non-conformities.
    periodes->setValue(QStringLiteral("PE_DEBUT"), date);
    periodes->setValue(QStringLiteral("PE_TERMINEE"), false);
    if (!periodes->post()) {
        periodes->cancel();
        return false;
    }
    return true;
}

bool TermineToutesPeriodes(DataTable *periodes, QString *error)
{
    if (!periodes || !periodes->isOpen())
        return false;
    if (!ValideSaisie(periodes)) {
        if (error)
            *error = periodes->lastError();
        return false;
    }
    // Every period is marked, whatever its dates. CalculePeriodes skips them from then on, so
    // final figures have to be calculated before this call.
    if (!executeEnTransaction(periodes->database(),
                              {{QStringLiteral("Update Periode set PE_TERMINEE=1"), {}}}, error))
        return false;
    periodes->refresh();
    periodes->last();
    return true;
}

int ComptePeriodesOuvertes(DataTable *periodes)
{
    if (!periodes || !periodes->isOpen())
        return 0;
    int n = 0;
    // A null flag reads as false, so such a period counts as open, just as CalculePeriodes treats
    // it.
    for (int row = 0; row < periodes->recordCount(); ++row)
        n += periodes->valueAt(row, QStringLiteral("PE_TERMINEE")).toBool() ? 0 : 1;
    return n;
}

QString QuestionTerminePeriodes(int ouvertes)
{
    // An empty text means there is nothing to ask.
    if (ouvertes <= 0)
        return {};
    if (ouvertes == 1)
        return QStringLiteral("Voulez-vous réellement terminer la période en cours ? Elle ne sera "
                              "plus prise en compte lors des calculs.");
    return QStringLiteral("Voulez-vous réellement terminer les %1 périodes en cours ? Elles ne "
                          "seront plus prises en compte lors des calculs.")
        .arg(ouvertes);
}

// Returns the reason for refusal, or an empty text when the dates are accepted. A missing or
// invalid date passes, so a period can be filled in step by step, and equal dates pass because a
// period may last one day.
QString ControleDatesPeriode(const QVariant &debut, const QVariant &fin)
{
    const QDate d = debut.toDate(), f = fin.toDate();
    if (debut.isNull() || fin.isNull() || !d.isValid() || !f.isValid() || d <= f)
        return {};
    return QStringLiteral("La date de début (%1) est postérieure à la date de fin (%2)")
        .arg(formatDate(d), formatDate(f));
}

QString QuestionDateNc(const QDate &date, const QDate &today)
{
    if (!date.isValid())
        return QStringLiteral("La date de la non-conformité est vide : elle ne sera comptée dans "
                              "aucune période d'observation. Laisser la date vide ?");
    // Today's date passes without a question; only a later day asks for confirmation.
    if (date > today)
        return QStringLiteral("La date du %1 est postérieure à aujourd'hui (%2). "
                              "Garder cette date ?")
            .arg(formatDate(date), formatDate(today));
    return {};
}

QString TexteDescription(const QString &nom, const QString &autre)
{
    if (nom == QLatin1String("Autre") && !autre.isEmpty())
        return QStringLiteral("Autre : ") + autre;
    return nom;
}

// Finds the key behind a displayed number. The result is positive for a single match, 0 when none
// exists or the query fails, and -1 when several rows share the number, so callers must test for
// more than 0 before using it.
qint64 CleNonConformite(const QSqlDatabase &db, qint64 numero, QString *error)
{
    QSqlQuery q(db);
    // Two rows are enough to tell a unique number from a duplicated one, so the search stops
    // there.
    q.prepare(QStringLiteral("Select NC_COMPTEUR from NonConformite where NC_NUMERO = ? "
                             "order by NC_COMPTEUR limit 2"));
    q.addBindValue(numero);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return 0;
    }
    if (!q.next()) {
        if (error)
            *error = QStringLiteral("Aucune non-conformité ne porte le numéro %1.").arg(numero);
        return 0;
    }
    const qint64 cle = q.value(0).toLongLong();
    if (q.next()) {
        if (error)
            *error = QStringLiteral("Plusieurs non-conformités portent le numéro %1 : "
                                    "renumérotez le registre.")
                         .arg(numero);
        return -1;
    }
    return cle;
}

QVector<Periode> ListePeriodes(DataTable *periodes)
{
    QVector<Periode> list;
    if (!periodes || !periodes->isOpen())
        return list;
    // Dates and figures stay as variants so that an empty cell remains distinct from 0.
    for (int row = 0; row < periodes->recordCount(); ++row) {
        Periode p;
        p.cle = periodes->valueAt(row, QStringLiteral("PE_COMPTEUR")).toLongLong();
        p.debut = periodes->valueAt(row, QStringLiteral("PE_DEBUT"));
        p.fin = periodes->valueAt(row, QStringLiteral("PE_FIN"));
        p.nbPrep = periodes->valueAt(row, QStringLiteral("PE_NB_PREP"));
        p.nbNc = periodes->valueAt(row, QStringLiteral("PE_NB_NC"));
        p.pctNc = periodes->valueAt(row, QStringLiteral("PE_PCT_NC"));
        p.terminee = periodes->valueAt(row, QStringLiteral("PE_TERMINEE")).toBool();
        list.append(p);
    }
    return list;
}

// ---- list of the non-conformities of a period ---------------------------------

NcPeriodeModel::NcPeriodeModel(QObject *parent)
    : QSqlQueryModel(parent)
{ }

void NcPeriodeModel::charge(const QSqlDatabase &db, const QVariant &debut, const QVariant &fin)
{
    // An incomplete period empties the list, so rows of the previously shown period do not remain.
    if (debut.isNull() || fin.isNull() || !debut.toDate().isValid() || !fin.toDate().isValid()) {
        vide();
        return;
    }
    m_total = CompteNcPeriode(db, debut.toDate(), fin.toDate());
    QSqlQuery q(db);
    // The column order matters: data() formats column 1 as a date, numeroAt() reads column 0 and
    // cleAt() reads column 5. The left join keeps non-conformities whose NC_SAISI_PAR matches no
    // user, with an empty name.
    q.prepare(QStringLiteral(
        "Select NC_NUMERO, NC_DATE, NC_ORDONNANCIER, NC_PERSONNE, UT_NOM, NC_COMPTEUR"
        " from NonConformite"
        " left join Utilisateur on UT_COMPTEUR = NC_SAISI_PAR"
        " Where (NC_DATE between ? and ?)"
        " Order by NC_NUMERO, NC_COMPTEUR"));
    q.addBindValue(isoDate(debut.toDate()));
    q.addBindValue(isoDate(fin.toDate()));
    q.exec();
    setQuery(std::move(q));
    // Every row is read now: a statement left part-read would keep the file
    // locked against every other writer for as long as the list is shown.
    while (canFetchMore())
        fetchMore();
    const QStringList titles
        = {QStringLiteral("Numéro"), QStringLiteral("Date"), QStringLiteral("N° Ordonnancier"),
           QStringLiteral("Personne déclarante"), QStringLiteral("Saisie par")};
    // Titles can only be set once the query is in place, since the model refuses headers for
    // columns it does not have. The sixth column, the key, gets no title.
    for (int i = 0; i < titles.size(); ++i)
        setHeaderData(i, Qt::Horizontal, titles.at(i));
}

void NcPeriodeModel::vide()
{
    m_total = 0;
    clear();
}

qint64 NcPeriodeModel::numeroAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    return record(row).value(0).toLongLong();
}

// Gives the key of a row, or 0 when the row is outside the list, so 0 must be treated as "no
// selection".
qint64 NcPeriodeModel::cleAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    return record(row).value(5).toLongLong();
}

QVariant NcPeriodeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // Alignment is answered here for all columns: numbers to the right, the rest to the left.
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 ? int(Qt::AlignRight | Qt::AlignVCenter)
                                   : int(Qt::AlignLeft | Qt::AlignVCenter);
    const QVariant v = QSqlQueryModel::data(index, role);
    // Only the displayed text is reformatted; other roles still get the stored value. Keeping 10
    // characters drops any time part: "2024-03-09T00:00:00" is read as "2024-03-09".
    if (role == Qt::DisplayRole && index.column() == 1 && !v.isNull())
        return formatDate(QDate::fromString(v.toString().left(10), Qt::ISODate));
    return v;
}

} // namespace olmu
