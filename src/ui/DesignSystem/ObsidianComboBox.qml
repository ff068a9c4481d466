pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Sarvel

// A pop-up picker on the dark surfaces: a faint plate with the chosen entry, and a dark list that
// drops down with the entry under the pointer lit. `placeholder` shows while nothing is chosen.
ComboBox {
    id: combo
    property string placeholder
    font: AppFont.appFont(13)
    implicitHeight: 32
    implicitWidth: Math.max(140, labelText.implicitWidth + 10 + 28)
    background: CardShape {
        radius: 8
        borderInside: true
        color: Ink.white(combo.hovered ? 0.09 : 0.06)
        borderWidth: 1
        borderColor: combo.visualFocus ? Ink.white(0.4) : Ink.edge
    }
    // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
    contentItem: Text { // qmllint disable deferred-property-id
        id: labelText
        leftPadding: 10
        rightPadding: 28
        text: combo.currentIndex >= 0 ? combo.displayText : combo.placeholder
        textFormat: Text.PlainText
        font: combo.font
        color: combo.currentIndex >= 0 ? "white" : Ink.textCaption
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: SymbolIcon {
        x: combo.width - width - 10
        anchors.verticalCenter: parent.verticalCenter
        width: 10; height: 10
        name: "chevron.up.chevron.down"
        color: Ink.textTertiary
    }
    delegate: ItemDelegate {
        id: entry
        required property int index
        width: ListView.view ? ListView.view.width : combo.width
        height: 28
        highlighted: combo.highlightedIndex === index
        contentItem: Text {
            leftPadding: 6
            text: combo.textAt(entry.index)
            textFormat: Text.PlainText
            font: combo.font
            color: "white"
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        background: CardShape {
            radius: 6
            color: entry.highlighted ? Ink.fillHover : "transparent"
        }
    }
    // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
    popup: Popup { // qmllint disable deferred-property-id
        y: combo.height + 4
        width: Math.max(combo.width, 160)
        height: Math.min(list.contentHeight + topPadding + bottomPadding, 320)
        padding: 4
        // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
        contentItem: ListView { // qmllint disable deferred-property-id
            id: list
            clip: true
            model: combo.popup.visible ? combo.delegateModel : null
            currentIndex: combo.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}
        }
        background: CardShape {
            radius: 10
            borderInside: true
            color: "#1c1b22"
            borderWidth: 1
            borderColor: Ink.edge
        }
    }
}
