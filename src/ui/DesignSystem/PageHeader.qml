import QtQuick
import Sarvel

// The page title, written in the script face and revealed word by word, an optional subtitle and
// an accessory row under them, centred with 8 between the rows.
Column {
    id: header
    property string title
    property string subtitle
    default property alias accessory: accessoryHolder.data

    width: parent ? parent.width : implicitWidth
    spacing: 8

    TextGenerateEffect {
        anchors.horizontalCenter: parent.horizontalCenter
        text: header.title
        font: AppFont.scriptAccent(30)
        color: "white"
    }
    Text {
        visible: header.subtitle.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(560, header.width)
        text: header.subtitle
        font: AppFont.appFont(13, AppFont.Regular)
        color: Ink.textSoft
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }
    Item {
        id: accessoryHolder
        anchors.horizontalCenter: parent.horizontalCenter
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
        width: implicitWidth
        height: implicitHeight
    }
}
