import QtQuick
import Sarvel

// The goal section's field surface.
CardShape {
    radius: 12
    borderInside: true
    color: Ink.fillField
    borderWidth: 1
    borderColor: Ink.hairline
}
