import QtQuick
import QtQuick.Controls
import Sarvel

// Every outside source of schoolwork and calendar data, each with its state and one button.
// Connecting Canvas or Google Classroom opens the link sheet on that method.
Item {
    id: card
    objectName: "calendarConnectionsCard"
    readonly property alias viewModel: connections
    readonly property color accent: SquircleTokens.accentColor("calendar")

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 48

    CalendarConnectionsModel {
        id: connections
        onLinkSheetRequested: (method) => {
            sheetLoader.method = method
            linkSheet.open()
        }
    }

    LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 16 }

    Column {
        id: column
        x: 24; y: 24
        width: card.width - 48
        spacing: 16
        Text {
            text: "CONNECTIONS"
            font.family: AppFont.appFont(10, AppFont.Bold).family
            font.pixelSize: 10
            font.weight: Font.Bold
            font.letterSpacing: 1
            color: Ink.textFaint
        }
        Repeater {
            model: connections
            delegate: CalendarConnectionRow {
                required property var model
                objectName: "connectionRow"
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                width: column.width // qmllint disable unqualified
                icon: model.icon
                title: model.title
                detail: model.detail
                isConnected: model.isConnected
                buttonTitle: model.buttonTitle
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                accent: card.accent // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                onPressed: connections.press(model.key) // qmllint disable unqualified
            }
        }
    }

    Popup {
        id: linkSheet
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        // A sheet in the window's layers: it gives the keyboard back to its opener as it closes.
        KeyLayer { open: linkSheet.visible; scope: linkSheet.contentItem }
        background: null
        onClosed: connections.sheetClosed()
        // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
        contentItem: Loader { // qmllint disable deferred-property-id
            id: sheetLoader
            property int method: CanvasAPIManager.AccessToken
            // A new sheet each time it opens, so its fields start empty.
            active: linkSheet.visible
            sourceComponent: LinkCanvasSheet {
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                startMethod: sheetLoader.method // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                onCloseRequested: linkSheet.close() // qmllint disable unqualified
            }
        }
    }
}
