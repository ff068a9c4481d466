pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// A row of mutually exclusive segments. It shows `currentIndex` (none when -1) and asks for a
// change through `picked`, also for the segment already shown; the owner sets the index.
// Tab reaches the row as one stop and the arrow keys ask for the neighbour. The glass tone
// stretches its segments evenly over the row on the dark ground; the compact tone of the admin
// console sizes each to its label.
Item {
    id: picker
    enum Tone { Glass, Compact }
    property int tone: SegmentedPicker.Glass
    property var labels: []
    property int currentIndex: 0
    signal picked(int index)

    readonly property bool compact: tone === SegmentedPicker.Compact

    implicitWidth: segments.implicitWidth + 6
    implicitHeight: compact ? segments.implicitHeight + 6 : 32
    activeFocusOnTab: true
    Accessible.role: Accessible.PageTabList
    Keys.onLeftPressed: if (currentIndex > 0) picked(currentIndex - 1)
    Keys.onRightPressed: if (currentIndex < labels.length - 1) picked(currentIndex + 1)

    CardShape {
        anchors.fill: parent
        radius: picker.compact ? 8 : 9
        borderInside: true
        color: picker.compact ? Ink.white(0.04) : Ink.fillControl
        borderWidth: picker.activeFocus ? 2 : 1
        borderColor: picker.activeFocus ? Ink.white(0.6) : Ink.white(picker.compact ? 0.07 : 0.1)
    }
    Row {
        id: segments
        x: 3; y: 3
        height: picker.compact ? implicitHeight : picker.height - 6
        spacing: picker.compact ? 2 : 0
        Repeater {
            model: picker.labels
            delegate: Item {
                id: segment
                required property int index
                required property string modelData
                readonly property bool selected: index === picker.currentIndex
                width: picker.compact ? implicitWidth : (picker.width - 6) / Math.max(1, picker.labels.length)
                height: picker.compact ? implicitHeight : segments.height
                implicitWidth: label.implicitWidth + (picker.compact ? 20 : 24)
                implicitHeight: label.implicitHeight + 10
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData
                Accessible.selected: selected
                Accessible.onPressAction: picker.picked(index)
                GlassPill {
                    anchors.fill: parent
                    visible: !picker.compact && segment.selected
                    cornerRadius: 7
                }
                CardShape {
                    anchors.fill: parent
                    visible: picker.compact && segment.selected
                    radius: 6
                    color: Ink.white(0.10)
                }
                Text {
                    id: label
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 8)
                    text: segment.modelData
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    font: AppFont.appFont(picker.compact ? 11 : 12, segment.selected ? AppFont.Semibold : AppFont.Medium)
                    color: segment.selected ? "white"
                         : picker.compact ? Ink.white(0.58)
                         : Ink.white(segmentArea.containsMouse ? 0.8 : 0.6)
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
