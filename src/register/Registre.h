// Rules of the non-conformity register: numbering, deletion, renumbering,
// searches, steps and observation periods. No dialogs here: the windows ask
// and call these.
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace olmu {

class DataTable;

// ---- register (table NonConformite) ----------------------------------------

// Appends a non-conformity dated `date`, numbered one above the largest
// number, and posts it; the new row is the current row. False on error.
bool AjouteNonConformite(DataTable *nc, const QDate &date);

// Deletes the current non-conformity and all its steps in one transaction.
// The cursor then stays at the same position (the last row when the deleted
// one was last). A row still being inserted is simply dropped.
bool SupprimeNonConformite(DataTable *nc, QString *error = nullptr);

// Numbers every non-conformity 1, 2, 3... in creation order (NC_COMPTEUR),
// in one transaction, then orders the table by NC_COMPTEUR and goes to the
// first row.
bool RenumeroteNonConformites(DataTable *nc, QString *error = nullptr);

// Number search: orders the table by NC_NUMERO and moves to the row whose
// number equals the text's value. Empty text, a text that is not a whole
// number or no match: false, the cursor stays.
bool RechercheNumero(DataTable *nc, const QString &text);

// Prescription-book search: orders the table by NC_ORDONNANCIER and moves to
// the first row whose number begins with the text, case ignored; the text is
// taken literally (quotes, "%" and "_" included). Empty text: nothing, false.
bool RechercheOrdonnancier(DataTable *nc, const QString &text);

// ---- steps (table Etape_NonConformite) -------------------------------------

// A gravity score typed in a box: a fraction is rounded to the nearest whole
// number (halves away from zero), the result kept within -32768..32767; an
// empty or unreadable text is 0.
int Gravite(const QString &text);

// What the step window hands over when "Valider" is pressed.
struct SaisieEtape
{
    qint64 etape = 0; // 0 when no stage is chosen
    qint64 point = 0; // 0 when no point is chosen
    qint64 description = 0; // 0 when no description is chosen
    QString descriptionNom; // name shown for the description
    QString descriptionAutre; // text of "Précisez (autre) :"
    qint64 decision = 0; // 0 keeps the stored decision
    QString patient, personnel, process; // texts of the gravity boxes
};

// Writes a step: a new row of `etapes` (it takes EN_NC from its master) when
// `nouvelle`, otherwise the current row. Stage, point and description are
// written as their key or 0. With a description chosen, EN_DESCRIPTION_AUTRE
// becomes the typed text when the description is "Autre" and is emptied
// otherwise; without one it is left alone. The decision is written only when
// one is chosen. Then the row is posted. False when there is no current step
// to modify or the post fails.
bool EcritEtape(DataTable *etapes, bool nouvelle, const SaisieEtape &saisie);

// ---- observation periods (table Periode of the quality file) ---------------

// Number of non-conformities dated between both dates, both included.
int CompteNcPeriode(const QSqlDatabase &db, const QDate &debut, const QDate &fin);

// The same count, prepared once for many periods.
class ComptePeriode
{
public:
    explicit ComptePeriode(const QSqlDatabase &db);
    bool pret() const { return m_pret; }
    // nullopt on a database error (erreur() says which).
    std::optional<qint64> compte(const QDate &debut, const QDate &fin);
    QSqlError erreur() const;

private:
    QSqlQuery m_requete;
    bool m_pret = false;
};

// A period's rate in percent, Arrondi(3, count / preparations * 100), when
// there is a count and more than 0 preparations; otherwise `ancienTaux`.
QVariant TauxPeriode(const QVariant &nbNc, qint64 nbPrep, const QVariant &ancienTaux);

// Recomputes the current period and posts it: the count when both dates are
// filled; the rate Arrondi(3, count / preparations * 100) when there is a
// count and more than 0 preparations. Otherwise each keeps its former value.
bool CalculePeriode(DataTable *periodes);

// Recomputes every period that is not finished, in one transaction; the
// cursor ends on the last period. False (and nothing changed) when a period
// cannot be written.
bool CalculePeriodes(DataTable *periodes);
// The same; on failure `error` receives the French reason, naming the file
// (read-only, used by another program, or the engine's message).
bool CalculePeriodes(DataTable *periodes, QString *error);

// Appends a period starting `date`, open, and posts it.
bool AjoutePeriode(DataTable *periodes, const QDate &date);

// Marks every period finished; the cursor ends on the last period.
bool TermineToutesPeriodes(DataTable *periodes, QString *error = nullptr);

// Number of periods not finished yet (the pending edit included).
int ComptePeriodesOuvertes(DataTable *periodes);
// The question asked before "Terminer" finishes them; empty when every
// period is finished already.
QString QuestionTerminePeriodes(int ouvertes);

// Why a period may not have these dates (its start after its end); empty
// when they are acceptable (either date may be missing).
QString ControleDatesPeriode(const QVariant &debut, const QVariant &fin);

// The question asked before a non-conformity keeps the date `date` (in the
// future, or empty so that it counts in no period); empty when the date
// needs no confirmation.
QString QuestionDateNc(const QDate &date, const QDate &today);

// The name shown for a step's description: "Autre : " and the text typed in
// "Précisez (autre) :" for the description "Autre" with a text; the name
// otherwise.
QString TexteDescription(const QString &nom, const QString &autre);

// NC_COMPTEUR of the non-conformity numbered `numero` (NC_NUMERO); 0 when
// none has it, -1 when several have it (before a renumbering). `error`
// holds the French message then.
qint64 CleNonConformite(const QSqlDatabase &db, qint64 numero, QString *error = nullptr);

struct Periode
{
    qint64 cle = 0; // PE_COMPTEUR
    QVariant debut, fin; // QDate or null
    QVariant nbPrep, nbNc; // qint64 or null
    QVariant pctNc; // double or null
    bool terminee = false;
};

// Every period, in the table's order.
QVector<Periode> ListePeriodes(DataTable *periodes);

// The non-conformities of a period, ordered by number, with the name of
// the user who entered each: Numéro, Date, N° Ordonnancier, Personne
// déclarante, Saisie par (and the key, column 5, not for display). Every row
// is read when the list is loaded, so that no statement stays open on the
// file (it would lock out every other writer).
class NcPeriodeModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    explicit NcPeriodeModel(QObject *parent = nullptr);
    // Lists the non-conformities dated within [debut, fin]; empties the list
    // when either date is missing.
    void charge(const QSqlDatabase &db, const QVariant &debut, const QVariant &fin);
    void vide();
    // Number of rows of the period (all of them, fetched or not).
    int total() const { return m_total; }
    qint64 numeroAt(int row) const;
    qint64 cleAt(int row) const; // NC_COMPTEUR
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    int m_total = 0;
};

} // namespace olmu
