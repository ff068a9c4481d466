import QtQuick
import Sarvel

// A label at the left and its value at the right; a long value wraps, right-aligned, and can be
// selected and copied.
Item {
    id: row
    property string label
    property string value
    property color valueColor: AdminTheme.text

    implicitWidth: labelText.implicitWidth + 12 + valueText.implicitWidth
    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight) + 14

    Text {
        id: labelText
        y: 7
        width: Math.min(implicitWidth, row.width * 0.6)
        text: row.label
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: AppFont.appFont(12, AppFont.Regular)
        color: Qt.rgba(1, 1, 1, 0.70)
    }
    TextEdit {
        id: valueText
        y: 7 + labelText.baselineOffset - baselineOffset
        anchors.right: parent.right
        width: Math.min(implicitWidth, row.width - labelText.width - 12)
        text: row.value
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        horizontalAlignment: TextEdit.AlignRight
        font: AppFont.monospacedDigit(12, AppFont.Semibold)
        color: row.valueColor
        selectionColor: Qt.rgba(0.95, 0.71, 0.27, 0.45)
    }
}
