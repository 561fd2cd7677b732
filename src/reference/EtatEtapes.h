// The printed tree of stages, points and descriptions of the quality file.
#pragma once

#include "report/Report.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace olmu {

struct DescriptionImprimee
{
    QString nom;
    qint64 decision = 0; // DE_DECISION
};
struct PointImprime
{
    QString nom;
    QVector<DescriptionImprimee> descriptions;
};
struct EtapeImprimee
{
    QString nom;
    QVector<PointImprime> points;
};

// Every stage with its points and their descriptions, hidden ones included,
// in entry order.
QVector<EtapeImprimee> chargeArbreEtapes(const QSqlDatabase &dbQualite);

// The standard decision as printed: 1 "Préparation détruite", 2 "Préparation
// administrée", 3 "Préparation recyclée", anything else nothing.
QString texteDecisionStandard(qint64 decision);

report::Document listeEtapes(const QVector<EtapeImprimee> &etapes, const QDate &edition);

} // namespace olmu
