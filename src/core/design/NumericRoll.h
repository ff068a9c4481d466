#pragma once

#include "SpringMotion.h"

#include <QString>

// A number whose changed digits roll to their new values, as the set-up card's minutes and the
// own-goal card's time limit do: each place rolls on one spring, up when the number grows.
namespace NumericRoll {

// Response 0.35 s, damping fraction 0.75.
SpringMotion::Parameters spring();
// The digit at `place` (0 the ones) of a whole number; empty past its first digit or below 0.
QString digitAt(int number, int place);

} // namespace NumericRoll
