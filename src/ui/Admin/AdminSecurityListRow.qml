import QtQuick
import Sarvel

// A line of the Security page's lists: the account at the left, one line, shortened in the
// middle; what is said of it at the right. A divider above every line but the first.
Item {
    id: row
    property bool first: false
    property string leftLabel
    property string rightLabel
    property color rightColor: "white"
    property font rightFont: AppFont.monospacedDigit(12, AppFont.Semibold)
    property bool leftMono: false

    width: parent ? parent.width : 0
    implicitHeight: (first ? 0 : 1) + Math.max(leftText.implicitHeight, rightText.implicitHeight) + 14

    AdminDivider { visible: !row.first; width: row.width }
    Text {
        id: leftText
        objectName: "securityRowLeft"
        x: 0
        y: (row.first ? 0 : 1) + 7
        width: Math.min(implicitWidth, row.width - rightText.implicitWidth - 12)
        text: row.leftLabel
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        font: row.leftMono ? Qt.font({ family: "monospace", pixelSize: 12 }) : AppFont.appFont(12, AppFont.Regular)
        color: AdminTheme.text
    }
    Text {
        id: rightText
        anchors.right: parent.right
        anchors.verticalCenter: leftText.verticalCenter
        text: row.rightLabel
        textFormat: Text.PlainText
        font: row.rightFont
        color: row.rightColor
    }
}
