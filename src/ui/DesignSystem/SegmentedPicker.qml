import QtQuick
import Sarvel

// A row of mutually exclusive segments on a dark ground. It shows `currentIndex` and asks for a
// change through `picked`; the owner sets the index.
Item {
    id: picker
    property var labels: []
    property int currentIndex: 0
    signal picked(int index)

    implicitWidth: segments.implicitWidth + 6
    implicitHeight: 32
    activeFocusOnTab: true
    Accessible.role: Accessible.PageTabList
    Keys.onLeftPressed: if (currentIndex > 0) picked(currentIndex - 1)
    Keys.onRightPressed: if (currentIndex < labels.length - 1) picked(currentIndex + 1)

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: Ink.fillControl
        border.width: picker.activeFocus ? 2 : 1
        border.color: picker.activeFocus ? Ink.white(0.6) : Ink.divider
    }
    Row {
        id: segments
        x: 3; y: 3
        height: picker.height - 6
        Repeater {
            model: picker.labels
            delegate: Item {
                id: segment
                required property int index
                required property string modelData
                readonly property bool selected: index === picker.currentIndex
                width: (picker.width - 6) / Math.max(1, picker.labels.length)
                height: segments.height
                implicitWidth: label.implicitWidth + 24
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData
                Accessible.selected: selected
                Accessible.onPressAction: picker.picked(index)
                GlassPill {
                    anchors.fill: parent
                    visible: segment.selected
                    cornerRadius: 7
                }
                Text {
                    id: label
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 8)
                    text: segment.modelData
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    font: AppFont.appFont(12, segment.selected ? AppFont.Semibold : AppFont.Medium)
                    color: segment.selected ? "white" : Ink.white(segmentArea.containsMouse ? 0.8 : 0.6)
                }
                MouseArea {
                    id: segmentArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: picker.picked(segment.index)
                }
            }
        }
    }
}
