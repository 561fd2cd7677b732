// Rules of the reference lists kept by the administrator: what may be deleted
// (usage counts made before any question), the delete-all operations, the
// adds, and the cleaning of a text pasted from the clipboard.
#pragma once

#include "storage/CodedList.h"

#include <QSqlDatabase>
#include <QString>

namespace olmu {

class DataTable;
class TdmdDatas;

// The lists, each edited through one table object of the data module.
enum class ListeReference {
    Categorie, // tblCategorie
    Element, // tblParametre (items of the current category)
    Etape, // tblEtape
    Point, // tblPoint (points of the current stage)
    Description, // tblDescription (descriptions of the current point)
    Decision, // tblDecision
    Service, // tblService
    Molecule, // tblMolecule
    Salaire, // tblSalaire
    Environnement, // tblEnvironnement
    TypePrevention // tblTypePrevention
};

DataTable *tableDeListe(TdmdDatas *dm, ListeReference liste);

// Why the row `key` of the list may not be deleted: the fixed message of the
// first rule it breaks, or an empty text when it may be deleted. Every count
// is made here, before anything is asked. A count that cannot be made refuses
// with the engine's error.
QString RefusSuppression(TdmdDatas *dm, ListeReference liste, qint64 key);
// The confirmation asked before deleting a row of the list.
QString QuestionSuppression(ListeReference liste);

// ---- delete-all (each in one transaction; false and `error` on failure) --
inline constexpr const char *QuestionToutesEtapes
    = "Voulez-vous réellement effacer toutes les étapes, les points et les descriptions ?";
inline constexpr const char *QuestionToutesDecisions
    = "Voulez-vous réellement effacer toutes les décisions ?";
inline constexpr const char *QuestionTousServices
    = "Voulez-vous réellement effacer tous les services ?";

// The three lists a delete-all empties.
enum class ToutSupprimer {
    Etapes, // stages, points and descriptions
    Decisions,
    Services
};

// Why the whole list may not be emptied: how many of its items are in use
// (by a step, or by a non-conformity for the services) and by how many
// non-conformities; empty when none is used. The same uses as the single
// "Supprimer" checks. A count that cannot be made refuses with the engine's
// error.
QString RefusSuppressionTout(TdmdDatas *dm, ToutSupprimer liste);
// The question asked before a delete-all.
QString QuestionSuppressionTout(ToutSupprimer liste);
// Empties the list: Description, Point and Etape for the stages. Nothing is
// deleted (false, `error` holding the refusal) when an item is in use; the
// check and the deletes run in one transaction. `error` is a whole French
// message (the refusal, or the engine's error).
bool SupprimeTout(TdmdDatas *dm, ToutSupprimer liste, QString *error = nullptr);
bool SupprimeToutesEtapes(TdmdDatas *dm, QString *error = nullptr);
bool SupprimeToutesDecisions(TdmdDatas *dm, QString *error = nullptr);
bool SupprimeTousServices(TdmdDatas *dm, QString *error = nullptr);

// ---- adds ----------------------------------------------------------------
// Each posts what the add depends on first (the parent row), then appends;
// the appended row is left in Insert state for the user to fill in. A row of
// a child list needs a current parent row: without one nothing is added and
// the result is false.
bool AjouteCategorie(TdmdDatas *dm);
bool AjouteElement(TdmdDatas *dm); // PA_ADMIN false
bool AjouteEtape(TdmdDatas *dm);
bool AjoutePoint(TdmdDatas *dm);
bool AjouteDescription(TdmdDatas *dm);
bool AjouteLigne(TdmdDatas *dm, ListeReference liste);

// A point (of the current stage) or a description (of the current point)
// named after a text pasted from the clipboard: the text is cleaned and cut
// to the column's width, and the row is posted. False when there is no
// parent row or posting failed.
bool AjoutePointDepuisTexte(TdmdDatas *dm, const QString &clipboardText);
bool AjouteDescriptionDepuisTexte(TdmdDatas *dm, const QString &clipboardText);

// ---- text ----------------------------------------------------------------
// The text without its leading and trailing blanks and control characters
// (line breaks inside it stay).
QString NettoieTexteColle(const QString &text);
// The text cut to `width` characters (no cut when width <= 0), then without
// the blanks the cut may have left at its end.
QString CoupeALaLargeur(const QString &text, int width);
// Declared width of a text column ("VARCHAR(100)" -> 100); 0 when the
// declaration gives none or the column is unknown.
int LargeurColonne(const QSqlDatabase &db, const QString &table, const QString &column);

// ---- standard decisions --------------------------------------------------
// Key and name of each named decision, by name: the list of the
// "Décision standard" drop-down of descriptions.
CodedList ListeDecisions(const QSqlDatabase &dbQualite);

} // namespace olmu
