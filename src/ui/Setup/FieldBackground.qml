import QtQuick
import Sarvel

// The goal section's field surface.
Rectangle {
    radius: 12
    color: Ink.fillField
    border.width: 1
    border.color: Ink.hairline
}
