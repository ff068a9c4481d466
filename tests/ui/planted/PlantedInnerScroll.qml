import QtQuick
import Sarvel

// A test-only view with a list that scrolls inside a page that scrolls: a panel of forty messages
// that stops at 160 points and scrolls within itself. As a plain column of every row the page
// scrolls instead (LayoutCheckTest shows both).
Flickable {
    id: page
    property bool plainColumn: false
    width: 400
    height: 360
    contentWidth: width
    contentHeight: panel.height
    clip: true

    ObsidianCard {
        id: panel
        width: page.width
        height: messages.height + 48
        ListView {
            id: messages
            objectName: "plantedMessages"
            x: 24; y: 24
            width: panel.width - 48
            height: page.plainColumn ? contentHeight : Math.min(contentHeight, 160)
            interactive: contentHeight > height
            clip: true
            model: 40
            delegate: Text {
                required property int index
                text: "Message " + (index + 1)
                font: AppFont.appFont(13)
                color: "white"
            }
        }
    }
}
