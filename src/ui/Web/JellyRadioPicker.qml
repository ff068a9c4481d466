pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// A single-choice picker drawn by the "jelly" page. The page reports its natural size; the
// picker is never wider than that and exactly as high. A choice on the page is reported with
// `picked`; the owner sets `selection`, which the picker never writes itself. Until the page has
// drawn, the picker draws its choices itself as the page first draws them, so a card never shows
// without its picker; the page fades in over that stand-in, which leaves once the page is whole.
Item {
    id: picker

    property var items: []
    property string selection
    property string label
    // A tab key whose accent tints the picker; left undefined it follows the selected tab.
    property var accentTab

    // The page has measured itself: `implicitWidth` is its natural width, not the first guess.
    readonly property bool measured: model.measured

    signal picked(string value)

    // The page's own size once it has measured itself, the stand-in's until then.
    implicitWidth: model.measured ? model.size.width : standIn.implicitWidth
    implicitHeight: model.measured ? model.size.height : standIn.implicitHeight

    JellyRadioPickerModel {
        id: model
        items: picker.items
        selection: picker.selection
        label: picker.label
        accentTab: picker.accentTab
        onPicked: (value) => picker.picked(value)
    }

    // The page's first picture, drawn here: the group's capsule, and the choices with the chosen
    // one on the accent. Centred as the page centres its group.
    Item {
        id: standIn
        objectName: "pickerStandIn"
        // The page's group: 1 of border and 4 of padding round its buttons, 2 between them.
        readonly property int inset: 5
        readonly property string activeColor: {
            const c = String(model.props.activeColor || "")
            return /^#[0-9a-fA-F]{6}$/.test(c) ? c : "#c4b5fd"
        }
        anchors.centerIn: parent
        implicitWidth: choices.implicitWidth + 2 * inset
        implicitHeight: choices.implicitHeight + 2 * inset
        width: implicitWidth
        height: implicitHeight
        // Whole beneath the page while it fades in: the same picture under a half-drawn page
        // keeps the choices at full strength, where two half-faded pictures dim them.
        visible: pageView.pageOpacity < 1
        Accessible.ignored: true

        CardShape {
            anchors.fill: parent
            radius: height / 2
            color: Ink.white(0.06)
            borderColor: Ink.white(0.10)
            borderWidth: 1
            borderInside: true
        }
        Row {
            id: choices
            x: standIn.inset
            y: standIn.inset
            spacing: 2
            Repeater {
                model: picker.items
                delegate: Item {
                    id: choice
                    required property string modelData
                    readonly property bool chosen: modelData === picker.selection
                    implicitWidth: label.implicitWidth + 32
                    implicitHeight: label.implicitHeight + 16
                    width: implicitWidth
                    height: implicitHeight
                    CardShape {
                        anchors.fill: parent
                        visible: choice.chosen
                        radius: height / 2
                        color: standIn.activeColor
                    }
                    Text {
                        id: label
                        anchors.centerIn: parent
                        text: choice.modelData
                        textFormat: Text.PlainText
                        // The page's face: Montserrat SemiBold at 13 pixels.
                        font.family: "Montserrat"
                        font.weight: Font.DemiBold
                        font.pixelSize: 13
                        color: choice.chosen ? "#15121c" : Qt.rgba(242 / 255, 242 / 255, 247 / 255, 0.72)
                    }
                    TapHandler { onTapped: picker.picked(choice.modelData) }
                }
            }
        }
    }

    // Escape and Return go to what holds the picker; the arrows and Space are the page's.
    WebKeysOut { item: picker }

    ReactBitsWebView {
        id: pageView
        anchors.centerIn: parent
        width: Math.min(parent.width, model.size.width)
        height: model.size.height
        page: "jelly"
        takesInput: true
        props: model.props
        pointerMode: "off"
        onMessage: (text) => model.receive(text)
    }
}
