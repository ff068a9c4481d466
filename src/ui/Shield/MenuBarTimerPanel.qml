import QtQuick

// The panel of the tray item.
Rectangle {
    implicitWidth: 300
    implicitHeight: 180
    color: "#16161c"
    radius: 12
    border.color: "#2a2a33"
}
