import QtQuick
import Sarvel

// A metric's glass box on the dashboard's stage; it brightens and grows under the pointer.
Item {
    id: box
    property string text
    property color accent: "white"
    signal tapped()

    implicitWidth: label.implicitWidth + 40
    implicitHeight: label.implicitHeight + 24
    width: implicitWidth
    height: implicitHeight
    scale: hover.hovered ? 1.05 : 1
    Behavior on scale { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: tapped()

    GlassBox {
        anchors.fill: parent
        accent: box.accent
        cornerRadius: 16
        tintOpacity: hover.hovered ? 0.22 : 0.08
        Behavior on tintOpacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
    }
    GlassRimLight { anchors.fill: parent; cornerRadius: 16 }
    Text {
        id: label
        anchors.centerIn: parent
        text: box.text
        textFormat: Text.PlainText
        color: "white"
        font: AppFont.appFont(18, AppFont.Semibold)
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: box.tapped() }
}
