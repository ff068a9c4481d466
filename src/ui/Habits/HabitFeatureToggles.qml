pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// The four feature switches, one row each: icon, title and explanation, and the switch.
Column {
    id: list
    required property HabitFeatureListModel rows
    property color accent: "white"
    spacing: 10

    Repeater {
        model: list.rows
        delegate: Item {
            id: row
            required property int index
            required property string symbol
            required property string title
            required property string detail
            required property bool checked
            objectName: "featureRow-" + title
            width: list.width
            implicitHeight: Math.max(texts.implicitHeight, toggle.implicitHeight) + 24

            CardShape {
                anchors.fill: parent
                radius: 12
                color: Ink.fillTile
            }
            SymbolIcon {
                id: icon
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 22; height: 17
                name: row.symbol
                color: list.accent
            }
            Column {
                id: texts
                anchors.left: icon.right
                anchors.leftMargin: 14
                anchors.right: toggle.left
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: row.title
                    font: AppFont.appFont(13, AppFont.Semibold)
                    color: "white"
                }
                Text {
                    width: parent.width
                    text: row.detail
                    font: AppFont.appFont(11)
                    color: Ink.textCaption
                    wrapMode: Text.WordWrap
                }
            }
            GlassSwitch {
                id: toggle
                objectName: "featureSwitch"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                checked: row.checked
                Accessible.name: row.title
                onToggled: list.rows.setChecked(row.index, !checked)
            }
        }
    }
}
