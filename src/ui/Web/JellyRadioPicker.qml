import QtQuick
import Sarvel

// A single-choice picker drawn by the "jelly" page. The page reports its natural size; the
// picker is never wider than that and exactly as high. A choice on the page is reported with
// `picked`; the owner sets `selection`, which the picker never writes itself.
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

    implicitWidth: model.size.width
    implicitHeight: model.size.height

    JellyRadioPickerModel {
        id: model
        items: picker.items
        selection: picker.selection
        label: picker.label
        accentTab: picker.accentTab
        onPicked: (value) => picker.picked(value)
    }

    // Escape and Return go to what holds the picker; the arrows and Space are the page's.
    WebKeysOut { item: picker }

    ReactBitsWebView {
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
