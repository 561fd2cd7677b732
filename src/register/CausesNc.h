// The causes of the non-conformities: a Pareto of any field (categories by
// descending count, their share and cumulative share) and the criticality
// ranking of the step descriptions (frequency × highest gravity). Both group
// on the analysis table's own columns, straight in the database, over the
// whole register or one observation period.
#pragma once

#include "register/AnalyseNc.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

namespace olmu {

// The dates of an observation period (PE_COMPTEUR of the quality file's
// Periode). nullopt with a French message when the period does not exist or
// lacks a date.
struct BornesPeriode
{
    QDate debut, fin;
};
std::optional<BornesPeriode> BornesPeriodeAnalyse(const QSqlDatabase &dbQualite, qint64 periode,
                                                 QString *erreur);

// The periods an analysis can be limited to: both dates filled, by start
// date.
struct PeriodeAnalysable
{
    qint64 cle = 0;
    BornesPeriode bornes;
};
QVector<PeriodeAnalysable> PeriodesAnalysables(const QSqlDatabase &dbQualite);

// A field offered to the Pareto: a column of the analysis table or the drug.
struct ChampCause
{
    QString nom; // SERVICE, ETAPE, MOLECULE...
    QString libelle; // Service, Etape, Molécule...
};
// Stage, point, description, decision, service, drug, person and every
// finding, in that order.
QVector<ChampCause> ChampsPareto();
// A Pareto field by name or label (case ignored); nullopt when unknown.
std::optional<ChampCause> ChampParetoParNom(const QString &nom);

struct CategoriePareto
{
    QString libelle; // "(vide)" for the empty value
    qint64 nombre = 0;
    double pourcentage = 0; // of the total, 0-100
    double cumul = 0; // running share up to this category, 0-100
};
struct ResultatPareto
{
    qint64 total = 0;
    QVector<CategoriePareto> categories; // by descending count, ties in French order
};

// The Pareto of `champ` (a name ChampParetoParNom knows) over the rows of
// the level, within a period's dates when given. Null and empty texts make
// one "(vide)" category, which comes last among its ties. nullopt with the
// message on an unknown field or a database error.
std::optional<ResultatPareto> CalculePareto(const QSqlDatabase &dbQualite, const QString &champ,
                                            NiveauAnalyse niveau,
                                            const std::optional<BornesPeriode> &periode,
                                            QString *erreur);

// The gravity a criticality rests on: one of the three, or the highest of
// the three per step.
enum class AxeGravite { Patient, Personnel, Process, Max };
QString LibelleAxeGravite(AxeGravite axe);

struct LigneCriticite
{
    QString description; // "(vide)" for a step without description
    qint64 nombre = 0; // steps
    qint64 graviteMax = 0;
    double graviteMoyenne = 0;
    qint64 criticite = 0; // nombre × graviteMax
};

// Every step description with its frequency, highest and mean gravity on
// the axis and its criticality; by descending criticality, then descending
// frequency, then French order. An empty gravity counts as 0, as the step
// window stores it. nullopt with the message on a database error.
std::optional<QVector<LigneCriticite>> CalculeCriticite(const QSqlDatabase &dbQualite,
                                                       AxeGravite axe,
                                                       const std::optional<BornesPeriode> &periode,
                                                       QString *erreur);

// A non-conformity behind a figure of the analysis, as its list shows it.
struct ResumeNc
{
    qint64 cle = 0; // NC_COMPTEUR
    qint64 numero = 0;
    QDate date;
    QString service;
    QString description; // of its first step
};
// The non-conformities of the given keys, in the keys' order (unknown keys
// left out). nullopt with the message on a database error.
std::optional<QVector<ResumeNc>> ResumeNonConformites(const QSqlDatabase &dbQualite,
                                                     const QVector<qint64> &cles, QString *erreur);

} // namespace olmu
