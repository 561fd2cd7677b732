// What every chart of the register shares: whole-number ticks for counts,
// labels shortened to fit an axis, a palette of distinct colours, and the
// chart printed through the report preview or written as PDF, PNG or SVG.
#pragma once

#include "report/Report.h"

#include <QColor>
#include <QList>
#include <QString>

class QChartView;
class QValueAxis;
class QWidget;

namespace olmu {

// Twelve distinct colours, told apart with colour-vision deficiencies.
const QList<QColor> &couleursGraphique();

// A value axis from 0 to at least `max`: counts get whole-number ticks
// (1, 2, 5, 10, 20... apart), other values a nice decimal scale.
void regleAxeValeurs(QValueAxis *axe, double max, bool entiers);

// A label cut to `longueur` characters when longer: "…" in the middle,
// both ends kept.
QString libelleCourt(const QString &libelle, int longueur);

// The chart as one landscape page of a printed document.
report::Document documentGraphique(QChartView *vue, const QString &titre);
// Writes the chart as PDF, SVG or PNG after the name's extension (PNG when
// it has none), through a temporary file. False with a French message.
bool enregistreGraphique(QChartView *vue, const QString &titre, const QString &fichier,
                         QString *erreur);
// Asks for a file name (prompts) and writes the chart; says when it fails.
void exporteGraphiqueUi(QWidget *parent, QChartView *vue, const QString &titre);
// Previews the chart's page, from which it prints.
void imprimeGraphiqueUi(QWidget *parent, QChartView *vue, const QString &titre);

} // namespace olmu
