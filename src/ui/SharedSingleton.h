#pragma once

#include <QJSEngine>
#include <QQmlEngine>

// What a QML singleton wrapper derives from: QML gets the app's own instance of T, and the
// engine never deletes it. Each wrapper keeps its QML_FOREIGN, its name and QML_SINGLETON.
template <typename T> struct SharedSingleton
{
    static T *create(QQmlEngine *, QJSEngine *)
    {
        T *s = T::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};
