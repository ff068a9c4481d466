#pragma once

#include "AdminFormat.h"

#include <QObject>

// The console's colours a view model gives a text, a dot or a figure: the views map each to the
// palette in one place. Text is the console's body text, Soft white at 85 %, Dim white at 55 %,
// AmberDim amber at 70 %.
namespace AdminTone {
Q_NAMESPACE

enum class Tone { Text, White, Soft, Muted, Dim, Teal, Green, Amber, AmberDim, Red };
Q_ENUM_NS(Tone)

// A change's colour follows the comparison alone: up is green, down red, no change muted.
inline Tone ofTrend(AdminFormat::Trend trend)
{
    switch (trend) {
    case AdminFormat::Trend::Up:
        return Tone::Green;
    case AdminFormat::Trend::Down:
        return Tone::Red;
    case AdminFormat::Trend::Flat:
        break;
    }
    return Tone::Muted;
}

} // namespace AdminTone
