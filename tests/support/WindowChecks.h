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

// `text` as shown, without its mnemonic mark ("&Quitter" -> "Quitter"):
// what the tests compare, since the window gives its captions and buttons
// their mnemonics when it shows.
QString shownText(const QString &text);

// The mnemonics of what `window` shows: a caption with a mnemonic but no
// field, two captions or buttons with the same letter, a caption of a field or
// a button with a text but no mnemonic. With `press`, Alt + each caption's
// letter must also take the focus to its field.
QStringList mnemonicProblems(QWidget *window, bool press = false);

// The focus chain of what `window` shows, walked with Tab from its first
// field: a field, drop-down, check box or multi-line box that Tab skips,
// reaches twice, or reaches out of reading order (top to bottom, left to right
// within a row; blocks side by side are read one after the other), or a
// control that keeps the focus.
QStringList tabOrderProblems(QWidget *window);

} // namespace olmu::test
