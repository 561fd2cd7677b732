// Text colours that stay readable whatever the palette (light, dark, high
// contrast): the contrast ratio of two colours as WCAG defines it, a
// colour moved towards black or white until it reaches a ratio, and a
// widget whose text keeps its colour readable when the palette changes.
#pragma once

#include <QColor>

class QWidget;

namespace olmu {

// The minimum ratio for text (WCAG AA).
inline constexpr double ContrasteTexte = 4.5;

// Relative luminance of a colour (0 black, 1 white).
double relativeLuminance(const QColor &color);
// Contrast ratio of two colours, from 1 (same) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b);

// `wanted` itself when it reads at `minimum` on `background`; otherwise the
// same hue made lighter (on a dark background) or darker until it does.
QColor readableColor(const QColor &wanted, const QColor &background,
                     double minimum = ContrasteTexte);

// Shows the text of `widget` (a label, a check box) in `wanted`, made
// readable against the widget's background and kept so when the palette
// changes (a dark system theme chosen while the program runs).
void setReadableTextColor(QWidget *widget, const QColor &wanted);

} // namespace olmu
