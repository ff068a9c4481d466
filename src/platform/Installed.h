#pragma once

#include <QtGlobal>

// The instance the application installed at launch, for a class's `shared()`. Reading it before
// one was installed is a fault that stops the program with the class's name, as a failed assert
// would, in every build (release included) rather than compiled out.
template <class T> T *installedInstance(T *instance, const char *className)
{
    if (!instance) [[unlikely]]
        qFatal("%s::shared() was read before the application installed one", className);
    return instance;
}
