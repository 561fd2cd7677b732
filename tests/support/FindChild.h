// Reaching a widget of a window by its object name, as tests do: windows keep
// their widgets private.
#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace olmu::test {

// The child of `root` (at any depth) of type T named `name`; the test stops
// when there is none.
template<class T = QObject> T *child(const QObject *root, const QString &name)
{
    T *found = root->findChild<T *>(name);
    if (!found)
        qFatal("No child named %s", qPrintable(name));
    return found;
}

} // namespace olmu::test
