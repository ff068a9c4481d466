import QtQuick
import QtQuick.Controls
import Sarvel

// One entry of an ObsidianMenu: white text, lit under the pointer or the keyboard.
MenuItem {
    id: item
    property bool destructive: false
    implicitHeight: 28
    implicitWidth: Math.max(180, label.implicitWidth + 16)
    // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
    contentItem: Text { // qmllint disable deferred-property-id
        id: label
        leftPadding: 8
        rightPadding: 8
        text: item.text
        textFormat: Text.PlainText
        font: AppFont.appFont(13)
        color: item.destructive ? "#ff6b6b" : "white"
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    background: CardShape {
        radius: 6
        color: item.highlighted ? Ink.fillRaised : "transparent"
    }
}
