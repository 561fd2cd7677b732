/*
 * Grabs a widget as a PNG into a folder, such as the one an environment variable names, creating
 * the folder first.
 */
#include "support/Screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace olmu::test {

QString screenshotDir()
{
    return qEnvironmentVariable("OLMU_SCREENSHOT_DIR");
}

bool saveScreenshot(QWidget *widget, const QString &dir, const QString &name)
{
    if (!widget || !QDir().mkpath(dir))
        return false;
    return widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace olmu::test
