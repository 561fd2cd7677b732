// What makes every window usable without a mouse and with a screen reader,
// set once for the whole program instead of in each window:
//
// - every control is named for assistive technology: from the label that
//   stands before it (a label ending in ":" left of it in a grid or form
//   layout, or before it in a row, becomes its buddy), from its group's
//   title for a check box or an item view, from its hint (tooltip or status
//   tip) for a button that only shows an icon; a control in a titled group
//   is described by the group's title;
// - Tab leaves every list and grid (arrows move inside them);
// - Ctrl+PgDn / Ctrl+PgUp go to the next / previous tab and Ctrl+1…Ctrl+9
//   to a given tab of the innermost tab control holding the focus (the
//   window's main tab control when the focus is in none of them);
//   with Shift as well, they act on the window's main tab control;
// - every caption of a field and every button with a text gets a mnemonic
//   (Alt + its underlined letter) of its own among what the window shows at
//   once: the ones written in the program stay, the others get the first
//   free letter, word starts first, in reading order.
//
//     installAccessibilityAids(); // once, when the main window is built
#pragma once

#include <QString>

class QWidget;

namespace olmu {

// Installs both aids for the whole application (only once however often
// it is called). Windows are named when they show, and again whenever one
// of their pages shows.
void installAccessibilityAids();

// Names every control of `root` that has no accessible name yet (see above).
void nameControls(QWidget *root);

// The text of a label as a name: without mnemonic marks, HTML tags and the
// trailing colon ("&Date :" -> "Date").
QString accessibleLabelText(const QString &labelText);

// The mnemonic letter of a caption or button text, in lower case ("Da&te" ->
// 't'), or a null character.
QChar mnemonicOf(const QString &text);
// The text without its mnemonic mark ("&&" stays).
QString withoutMnemonic(const QString &text);

} // namespace olmu
