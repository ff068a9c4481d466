import QtQuick
import Sarvel

// A 1 pt hairline, fainter when subtle.
Rectangle {
    property bool subtle: false
    implicitHeight: 1
    height: 1
    color: Ink.white(subtle ? 0.1 : 0.16)
    Accessible.ignored: true
}
