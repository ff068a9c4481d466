import QtQuick
import QtQuick.Controls
import Sarvel

// A test-only view with a question that opens out of view: a page that scrolls holds a panel as
// tall as a long table, with its button near the top and its confirmation centred in the panel,
// far below the window's foot. Opened in the middle of the window, the question is seen
// (LayoutCheckTest shows both).
Flickable {
    id: page
    property bool opensInWindow: false
    width: 600
    height: 400
    contentWidth: width
    contentHeight: panel.height
    clip: true

    Item {
        id: panel
        width: 320
        height: 1600
        PlainButton {
            objectName: "plantedBan"
            x: 20; y: 60
            width: 120; height: 30
            Accessible.name: "Ban account"
        }
        Item {
            id: question
            parent: page.opensInWindow ? Overlay.overlay : panel
            anchors.centerIn: parent
            width: 280; height: 120
            Accessible.role: Accessible.AlertMessage
            Accessible.name: "Ban this account?"
            PlainButton {
                anchors.right: parent.right; anchors.bottom: parent.bottom
                anchors.margins: 12
                width: 100; height: 30
                Accessible.name: "Ban account"
            }
        }
    }
}
