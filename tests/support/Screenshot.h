// Screenshots of the window tests: a widget rendered to a PNG file, to look
// at a screen as a user would.
#pragma once

#include <QString>

class QWidget;

namespace olmu::test {

// The folder named by OLMU_SCREENSHOT_DIR; empty when the variable is unset
// (screenshot tests then skip).
QString screenshotDir();

// Renders `widget` (children included) to `dir`/`name`.png, creating the
// folder when missing. False when the file cannot be written.
bool saveScreenshot(QWidget *widget, const QString &dir, const QString &name);

} // namespace olmu::test
