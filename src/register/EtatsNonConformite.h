// The two printed documents of the register: the sheet of one
// non-conformity and the list of the non-conformities of a period.
#pragma once

#include "report/Report.h"

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace olmu {

// ---- sheet -------------------------------------------------------------------

struct EtapeFiche
{
    QString etape, point, description;
};

struct FicheNc
{
    qint64 compteur = 0;
    QString etNom, etType, etReferent;
    // The printed text of each field of the sheet, by column name: dates as
    // dd/MM/yyyy, a choice as its item's name ("Autre : " and the companion
    // text for the item "Autre"), NC_SAISI_PAR as the user's name.
    QHash<QString, QString> texte;
    QVector<EtapeFiche> etapes; // in entry order
    QString champ(const char *colonne) const { return texte.value(QString::fromLatin1(colonne)); }
};

// The printed text of a choice: the item's name, or "Autre : " followed by
// the companion text when the name is exactly "Autre".
QString texteChoix(const QString &nom, const QString &autre);

// Reads non-conformity `ncCompteur` (NC_COMPTEUR) with its steps and the
// establishment. Nothing when it does not exist (`error` holds the message).
std::optional<FicheNc> chargeFicheNc(const QSqlDatabase &dbMain, const QSqlDatabase &dbQualite,
                                     qint64 ncCompteur, QString *error = nullptr);

report::Document ficheNonConformite(const FicheNc &fiche, const QDate &edition,
                                    const QString &mention);

// ---- list of a period --------------------------------------------------------

struct LigneListeNc
{
    qint64 numero = 0;
    QString etape, point, description;
    qint64 compteur = 0; // NC_COMPTEUR
    bool etapeSaisie = false; // false: a non-conformity without any step
};

struct ListePeriode
{
    QDate debut, fin;
    QVector<LigneListeNc> lignes;
    // Distinct non-conformities listed, and their steps.
    int nombreNc() const;
    int nombreEtapes() const;
};

// The summary line of the list: "5 non-conformité(s), 7 étape(s)".
QString resumeListe(const ListePeriode &liste);

// The message that stops the printing of a period's list: a missing date
// (or no period at all); empty when both dates are there.
QString motifListeImpossible(bool periodeExiste, const QVariant &debut, const QVariant &fin);

// Every non-conformity dated within both dates (included), ordered by
// number: one row per step, or one row with empty cells when it has no step;
// a stage, point or description that does not exist prints empty. The
// description "Autre" prints "Autre : " and the text typed with it.
QVector<LigneListeNc> lignesListeNc(const QSqlDatabase &dbQualite, const QDate &debut,
                                    const QDate &fin);
// The same through a read-only connection of its own on the quality file
// (any thread).
QVector<LigneListeNc> lignesListeNc(const QString &fichierQualite, const QDate &debut,
                                    const QDate &fin);

// Reads period `peCompteur` (PE_COMPTEUR of the quality file) and its rows.
// Nothing when it does not exist or lacks a date (`error` holds the message).
std::optional<ListePeriode> chargeListePeriode(const QSqlDatabase &dbQualite, qint64 peCompteur,
                                               QString *error = nullptr);

report::Document listeNonConformites(const ListePeriode &liste, const QDate &edition);

} // namespace olmu
