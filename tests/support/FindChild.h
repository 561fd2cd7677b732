// Reaching a widget of a window by its object name, as tests do: windows keep
// their widgets private.
#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <source_location>

namespace olmu::test {

// The child of `root` (at any depth) of type T named `name`. When there is
// none the test stops with a message naming the line of the test, the object
// looked for and the object searched, so that a renamed widget is found at once.
template<class T = QObject>
T *child(const QObject *root, const QString &name,
         std::source_location where = std::source_location::current())
{
    if (!root)
        qFatal("%s:%u: looking for \"%s\" under a null object", where.file_name(),
               unsigned(where.line()), qPrintable(name));
    T *found = root->findChild<T *>(name);
    if (!found) {
        const QObject *other = root->findChild<QObject *>(name);
        qFatal("%s:%u: %s (%s \"%s\") has no %s named \"%s\"%s", where.file_name(),
               unsigned(where.line()), other ? "wrong type" : "not found",
               root->metaObject()->className(), qPrintable(root->objectName()),
               T::staticMetaObject.className(), qPrintable(name),
               other ? qPrintable(QStringLiteral(" (it is a %1)")
                                      .arg(QLatin1String(other->metaObject()->className())))
                     : "");
    }
    return found;
}

// The same from a window a test holds in a smart pointer (std::unique_ptr,
// QPointer, QScopedPointer).
template<class T = QObject, class Holder>
requires requires(const Holder &h)
{
    static_cast<const QObject *>(h.get());
}
T *child(const Holder &root, const QString &name,
         std::source_location where = std::source_location::current())
{
    return child<T>(static_cast<const QObject *>(root.get()), name, where);
}

} // namespace olmu::test
