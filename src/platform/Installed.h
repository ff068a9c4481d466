#pragma once

#include <QtGlobal>

// The instance the application installed at launch, for a class's `shared()`. Reading it before
// one was installed is a fault in every build, so the process stops naming the class rather
// than handing a null on to whatever reads it next.
template <class T> T *installedInstance(T *instance, const char *className)
{
    if (!instance) [[unlikely]]
        qFatal("%s::shared() was read before the application installed one", className);
    return instance;
}
