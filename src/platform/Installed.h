#pragma once

#include <QtGlobal>

// The instance the application installed at launch, for a class's `shared()`. Reading it before
// one was installed is a fault, reported with the class's name in every build (release
// included) rather than compiled out; the caller gets the null it asked for.
template <class T> T *installedInstance(T *instance, const char *className)
{
    if (!instance) [[unlikely]]
        qCritical("%s::shared() was read before the application installed one", className);
    return instance;
}
