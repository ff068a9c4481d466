import QtQuick

// The fibre background behind the sign-in screen and the home page.
Item {
    property color lineColor: "white"
    property color glowColor: "white"
    property int layers: 5
}
