import QtQuick

// A card drawn with a Rectangle's radius, whose corners are circular arcs: the corner check must
// refuse it, read from its source (CircularCornersTest) and shown on a screen (ScreenCheckTest).
Item {
    width: 120
    height: 80
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: "teal"
    }
}
