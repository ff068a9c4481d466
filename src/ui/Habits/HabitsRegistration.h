#pragma once

#include "habits/HabitStore.h"

#include <QJSEngine>
#include <QQmlEngine>

// The habit store as a QML singleton under its own name, owned by C++.
struct HabitStoreForeign
{
    Q_GADGET
    QML_FOREIGN(HabitStore)
    QML_NAMED_ELEMENT(HabitStore)
    QML_SINGLETON
public:
    static HabitStore *create(QQmlEngine *, QJSEngine *)
    {
        auto *s = HabitStore::shared();
        QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
        return s;
    }
};
