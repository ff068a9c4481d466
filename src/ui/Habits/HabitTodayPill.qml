import QtQuick
import Sarvel

// One habit of the today card: the amount pill (goal ring and steps) or the check pill (badge).
// An automatic habit's pill takes no pointer input; its menu still opens.
Item {
    id: pill
    required property int index
    required property string name
    required property string symbol
    required property string badgeSymbol
    required property bool isAmountPill
    required property bool isAutomatic
    required property bool done
    required property real progress
    required property string statusText
    required property string accessibleName
    required property string accessibleValue
    required property string accessibleHint
    required property bool canRemove
    property color accent: "white"
    signal activated()
    signal addOne()
    signal removeOne()
    signal editRequested()

    objectName: "todayPill-" + name
    implicitHeight: Math.max(68, content.implicitHeight + 28)

    CardShape {
        anchors.fill: parent
        radius: 14
        borderInside: true
        color: pill.done ? Qt.rgba(pill.accent.r, pill.accent.g, pill.accent.b, 0.12) : Ink.fillTile
        borderWidth: 1
        borderColor: pill.done ? Qt.rgba(pill.accent.r, pill.accent.g, pill.accent.b, 0.4) : Ink.hairline
    }

    // The main button: the whole pill but the steps.
    ButtonBase {
        id: main
        objectName: "pillMain"
        anchors.fill: parent
        enabled: !pill.isAutomatic || pill.isAmountPill
        focusRingRadius: 17
        accessibleName: pill.isAmountPill ? pill.accessibleName : pill.name
        accessibleValue: pill.isAmountPill ? "" : pill.accessibleValue
        accessibleDescription: pill.isAmountPill ? pill.accessibleHint : ""
        onClicked: pill.activated()
    }

    Row {
        id: content
        x: 16
        width: pill.width - 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: 14

        // Goal ring or badge.
        Item {
            width: 36; height: 36
            anchors.verticalCenter: parent.verticalCenter
            Rectangle {
                visible: !pill.isAmountPill
                anchors.fill: parent
                radius: width / 2
                color: pill.done ? pill.accent : Ink.white(0.07)
            }
            HabitRing {
                visible: pill.isAmountPill
                anchors.fill: parent
                lineWidth: 3
                color: pill.accent
                fraction: pill.progress
            }
            SymbolIcon {
                anchors.centerIn: parent
                width: pill.isAmountPill ? 14 : 16
                height: width
                name: pill.badgeSymbol
                color: pill.isAmountPill ? (pill.done ? pill.accent : Ink.textStrong)
                                         : (pill.done ? "black" : Ink.textStrong)
            }
        }

        Column {
            width: content.width - 36 - 14 - (steps.visible ? steps.width + 14 : 0)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                width: parent.width
                text: pill.name
                textFormat: Text.PlainText
                font: AppFont.appFont(14, AppFont.Semibold)
                color: "white"
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                text: pill.statusText
                textFormat: Text.PlainText
                font: AppFont.appFont(11)
                color: Ink.textFaint
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        Row {
            id: steps
            visible: pill.isAmountPill
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            HabitIconButton {
                objectName: "removeOne"
                symbol: "minus"
                label: "Remove one"
                symbolSize: 11
                enabled: pill.canRemove
                disabledOpacity: 0.35
                onClicked: pill.removeOne()
            }
            HabitIconButton {
                objectName: "addOne"
                symbol: "plus"
                label: "Add one"
                symbolSize: 11
                onClicked: pill.addOne()
            }
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }
    HabitContextMenu {
        id: menu
        HabitMenuAction { text: "Edit…"; onTriggered: pill.editRequested() }
    }
}
