#pragma once

// A spring given by its response (the seconds of one undamped swing) and its damping fraction
// (1 settles without overshoot, less overshoots a little), in the terms of Qt Quick's
// SpringAnimation. That animation steps 16 ms at a time and each step adds `spring` times the
// remaining distance to the velocity and takes away `damping` times the velocity.
namespace SpringMotion {

struct Parameters
{
    double spring = 0;
    double damping = 0;
};

Parameters forResponse(double responseSeconds, double dampingFraction);

} // namespace SpringMotion
