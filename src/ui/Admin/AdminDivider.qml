import QtQuick
import Sarvel

// A hairline between rows.
Rectangle {
    implicitWidth: 100
    implicitHeight: 1
    height: 1
    color: AdminTheme.faint
}
