import QtQuick
import QtQuick.Controls
import Sarvel

// The application's tooltip: a small dark tag over the item it is declared in. Its text is
// always plain: titles come from calendars, Canvas and other programs, and markup in them must
// never be read (an image tag would make the engine fetch its address on hover).
ToolTip {
    id: tip
    // Whether the pointer asks for it (usually a hover); an empty text never shows.
    property bool shown: false

    visible: shown && text.length > 0
    padding: 0
    leftPadding: 9; rightPadding: 9; topPadding: 5; bottomPadding: 6
    margins: 6
    // Long texts wrap at a readable width rather than running across the window.
    contentWidth: Math.min(Math.ceil(measure.advanceWidth) + 1, 280)
    font: AppFont.appFont(11, AppFont.Medium)

    contentItem: Text {
        objectName: "toolTipText"
        text: tip.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: tip.font
        color: Ink.textBright
    }
    background: CardShape {
        radius: 7
        borderInside: true
        color: Qt.rgba(0.086, 0.086, 0.106, 0.97)
        borderWidth: 1
        borderColor: Ink.edge
    }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 90 } }

    TextMetrics {
        id: measure
        font: tip.font
        text: tip.text
    }
}
