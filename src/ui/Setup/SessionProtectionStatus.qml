import QtQuick
import QtQuick.Controls
import Sarvel

// Under the countdown's dial: what the Shield is doing, whether Do Not Disturb is on, and the
// way to the blocked apps.
Column {
    id: protection
    property color accent: SquircleTokens.accentColor("focus")
    spacing: 8

    SessionProtectionModel { id: lines }
    Component.onCompleted: lines.appeared()

    Row {
        visible: lines.showsLines
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 12; height: 12
            name: lines.shieldSymbol
            pointSize: 12
            color: Ink.white(lines.shieldOpacity)
        }
        Text {
            objectName: "shieldLine"
            width: Math.min(implicitWidth, protection.width - 18)
            text: lines.shieldText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font: AppFont.appFont(12)
            color: Ink.white(lines.shieldOpacity)
        }
    }
    Row {
        visible: lines.showsLines && !lines.showsSetupRow
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 12; height: 12
            name: "moon.fill"
            pointSize: 12
            color: Ink.textTertiary
        }
        Text {
            text: lines.focusText
            font: AppFont.appFont(12)
            color: Ink.textTertiary
        }
    }
    FocusSetupRow {
        visible: lines.showsLines && lines.showsSetupRow
        width: protection.width
        compact: true
        accent: protection.accent
    }
    // A plain button: the pointer and the keyboard both reach it (Tab, then Return or Space),
    // and with the keys on it, it wears the card's accent ring.
    Item {
        id: chooseButton
        objectName: "chooseBlockedApps"
        anchors.horizontalCenter: parent.horizontalCenter
        implicitWidth: chooseLabel.implicitWidth
        implicitHeight: chooseLabel.implicitHeight
        width: implicitWidth
        height: implicitHeight
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: chooseLabel.text
        Accessible.description: "Pick which apps close during focus sessions"
        Accessible.focusable: true
        Accessible.focused: activeFocus
        Accessible.onPressAction: sheet.open()
        Keys.onSpacePressed: (event) => { event.accepted = true; sheet.open() }
        Keys.onReturnPressed: (event) => { event.accepted = true; sheet.open() }
        Keys.onEnterPressed: (event) => { event.accepted = true; sheet.open() }
        Text {
            id: chooseLabel
            topPadding: 4
            text: "Choose blocked apps\u2026"
            font: AppFont.appFont(12, AppFont.Medium)
            color: Ink.textSecondary
        }
        CardShape {
            objectName: "chooseBlockedAppsFocus"
            visible: chooseButton.activeFocus
            x: -6; y: chooseLabel.topPadding - 3
            width: parent.width + 12
            height: parent.height - chooseLabel.topPadding + 6
            radius: 7
            borderInside: true
            color: "transparent"
            borderWidth: 2
            borderColor: protection.accent
        }
        TapHandler { onTapped: sheet.open() }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    // The blocked-apps sheet: "Done" is its default button (Return), and Escape or a click
    // outside closes it too. It takes the keys while it is open and gives them back after.
    Popup {
        id: sheet
        objectName: "blockedAppsSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        // A sheet in the window's layers: it gives the keyboard back to its opener as it closes.
        KeyLayer { open: sheet.visible; scope: sheet.contentItem }
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        padding: 24
        width: 560
        background: CardShape { color: Qt.rgba(8 / 255, 8 / 255, 11 / 255, 1); radius: 16 }
        onClosed: if (chooseButton.visible) chooseButton.forceActiveFocus()
        // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
        contentItem: FocusScope { // qmllint disable deferred-property-id
            implicitHeight: sheetColumn.implicitHeight
            focus: true
            Keys.onReturnPressed: (event) => { event.accepted = true; sheet.close() }
            Keys.onEnterPressed: (event) => { event.accepted = true; sheet.close() }
            Keys.onEscapePressed: (event) => { event.accepted = true; sheet.close() }
            Column {
                id: sheetColumn
                width: parent.width
                spacing: 12
                ObsidianButton {
                    objectName: "blockedAppsDone"
                    anchors.right: parent.right
                    text: "Done"
                    prominent: true
                    accent: protection.accent
                    focus: true
                    onClicked: sheet.close()
                }
                Loader {
                    width: parent.width
                    active: sheet.visible
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    sourceComponent: BlockedAppsCard { width: 512; accent: protection.accent } // qmllint disable unqualified
                }
            }
        }
    }
}
