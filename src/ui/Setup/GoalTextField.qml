import QtQuick
import QtQuick.Controls
import Sarvel

// A goal typed by the student: it wraps, grows from one line to three, and then scrolls inside
// itself, so a long goal never pushes the card's buttons out of view.
Flickable {
    id: box
    property string text
    property string placeholderText
    property string accessibleName
    property bool editable: true
    readonly property alias area: area
    readonly property real lineHeight: metrics.lineSpacing
    // Return (without Shift) submits instead of breaking the line.
    property bool submitsOnReturn: false
    signal edited(string text)
    signal submitted()

    // The text area sets the content size itself and keeps the caret in view.
    implicitHeight: Math.min(area.implicitHeight, 3 * lineHeight)
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    interactive: contentHeight > height
    ScrollBar.vertical: ScrollBar { policy: box.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

    function focusField() { area.forceActiveFocus() }

    FontMetrics { id: metrics; font: area.font }

    TextArea.flickable: TextArea {
        id: area
        objectName: box.objectName + "Area"
        padding: 0
        placeholderText: box.placeholderText
        placeholderTextColor: Ink.placeholder
        text: box.text
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        font: AppFont.appFont(14)
        color: "white"
        selectionColor: Ink.selection
        selectedTextColor: "white"
        background: null
        enabled: box.editable
        Accessible.name: box.accessibleName
        onTextChanged: if (text !== box.text) box.edited(text)
        Keys.onReturnPressed: (event) => {
            if (!box.submitsOnReturn || (event.modifiers & Qt.ShiftModifier)) {
                event.accepted = false
                return
            }
            box.submitted()
        }
    }
}
