import QtQuick
import Sarvel

// A checkbox with a rich label whose links go to `linkActivated`; a click on the label's words
// leaves the box as it is.
Row {
    id: box
    property bool checked: false
    property string label          // rich text
    property string accessibleText
    signal toggled()
    signal linkActivated(string link)

    spacing: 8
    width: parent ? parent.width : 320

    Item {
        width: 16
        height: 16
        y: 1
        CheckBase {
            id: tick
            objectName: "checkboxTick"
            // The pointer may land a little outside the drawn box.
            x: -4; y: -4
            width: 24; height: 24
            topInset: 4; bottomInset: 4; leftInset: 4; rightInset: 4
            accessibleName: box.accessibleText
            checked: box.checked
            focusMargin: 1
            focusRingRadius: 7
            onClicked: box.toggled()
            background: CardShape {
                radius: 4
                borderInside: true
                color: box.checked ? Qt.rgba(0.84, 0.79, 1.0, 0.9) : Ink.fillControl
                borderWidth: 1
                borderColor: box.checked ? "transparent" : Ink.edgeFocus
            }
            contentItem: Item {
                Text {
                    anchors.centerIn: parent
                    visible: box.checked
                    text: "✓"
                    color: "#0b0b0f"
                    font: AppFont.appFont(11, AppFont.Bold)
                }
            }
        }
    }
    Text {
        width: box.width - 16 - box.spacing
        text: SignInTexts.tinted(box.label)
        textFormat: Text.RichText
        wrapMode: Text.WordWrap
        font: AppFont.appFont(12, AppFont.Medium)
        color: Ink.textStrong
        linkColor: SignInTexts.linkTint
        onLinkActivated: (link) => box.linkActivated(link)
        HoverHandler { cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor }
    }
}
