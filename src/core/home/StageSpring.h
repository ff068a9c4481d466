#pragma once

#include <QObject>

// The spring the dashboard's stage moves with (response 0.4 s, damping fraction 0.82), and what a
// metric card draws along the way: it grows from 0.94 of its size about its centre as it fades in,
// while the orb and the boxes fade out. `travel` is 0 with the boxes shown and 1 with a card open.
class StageSpring : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double settleSeconds READ settleSeconds CONSTANT)
public:
    static constexpr double kResponse = 0.4;
    static constexpr double kDampingFraction = 0.82;
    static constexpr double kCardStartScale = 0.94;

    using QObject::QObject;

    // How far the spring has gone from rest toward its target (0 to 1, overshooting a little),
    // `seconds` after it set off.
    Q_INVOKABLE static double position(double seconds, double response = kResponse, double dampingFraction = kDampingFraction);
    // When the spring has come to rest: from then on it stays within 0.001 of its target.
    static double settleTime(double response = kResponse, double dampingFraction = kDampingFraction);
    double settleSeconds() const { return settleTime(); }
    // Where a move from `from` to `to` stands `seconds` after it started.
    Q_INVOKABLE static double travelAt(double from, double to, double seconds);

    Q_INVOKABLE static double cardScale(double travel);
    Q_INVOKABLE static double cardOpacity(double travel);
    // The orb and the four boxes.
    Q_INVOKABLE static double stageOpacity(double travel);
};
