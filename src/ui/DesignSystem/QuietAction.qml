import QtQuick
import Sarvel

// A small, dimmed secondary action; the padding counts as part of its click area.
ButtonBase {
    id: action
    property string symbol
    // The label's colour; a destructive action tints it.
    property color textColor: Ink.textTertiary

    padding: 10
    focusMargin: 4
    focusRingRadius: 8
    // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon {
                visible: action.symbol.length > 0
                name: action.symbol
                pointSize: 12
                width: 12; height: 12
                anchors.verticalCenter: parent.verticalCenter
                color: label.color
            }
            Text {
                id: label
                text: action.text
                font: AppFont.appFont(13, AppFont.Medium)
                color: action.textColor
            }
        }
    }
}
