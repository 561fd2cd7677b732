// What the window tests check across a whole window: every tab visited,
// every control named for screen readers, every text readable under the
// light, dark and high-contrast palettes.
#pragma once

#include <QPalette>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace olmu::test {

// The path of object names (or class names) from `window` down to `w`.
QString widgetPath(const QWidget *w);

// Visits every page of every tab control shown in `within`, inner ones
// included, and calls `check` with the path of tab captions.
void eachTab(QWidget *window, QWidget *within, const QString &path,
             const std::function<void(const QString &)> &check);

// The palette of a dark system theme (Fusion's dark colours) and of a
// high-contrast one (white on black).
QPalette darkPalette();
QPalette highContrastPalette();

// The name a screen reader announces for `w`: its accessible interface's
// name; a drop-down's current value is no name.
QString announcedName(QWidget *w);
// Shown, enabled controls of `window` that take the keyboard focus and that
// a screen reader would announce without a name.
QStringList unnamedControls(QWidget *window);

// Shown labels, fields, check boxes and buttons of `window` whose text reads
// at less than 4.5:1 against their background (with the two colours).
QStringList lowContrast(QWidget *window);

} // namespace olmu::test
