#pragma once

#include "design/MotionPreference.h"

// Whether the app's Reduce Motion switch is on; the view models that animate ask it when they do.
inline bool appReducesMotion()
{
    MotionPreference *m = MotionPreference::shared();
    return m && m->reduceMotion();
}
