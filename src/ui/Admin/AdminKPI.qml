import QtQuick
import Sarvel

// One figure card: label, figure, optional change and note, and a small series at the bottom.
CardShape {
    id: card
    property string label
    property string value
    property string note
    // The change against the window before ("▲ 13%"); empty for a figure without one.
    property string deltaText
    property color deltaColor: AdminTheme.muted
    property color tint: "white"
    // Oldest value first; drawn when it holds two values or more.
    property var spark: []
    // Where the sparkline is drawn.
    readonly property Item sparkArea: sparkHolder
    readonly property bool hasSpark: spark !== undefined && spark !== null && spark.length >= 2
    // The width that keeps the label whole on its one line.
    readonly property real minimumWidth: Math.ceil(labelText.implicitWidth) + 32

    implicitWidth: 160
    implicitHeight: column.implicitHeight + 32 + (hasSpark ? 6 + 28 : 0)
    radius: 12
    borderInside: true
    color: AdminTheme.panel
    borderWidth: 1
    borderColor: AdminTheme.faint
    Accessible.role: Accessible.StaticText
    // The linter of Qt 6.4 takes this list for a QVariantList, without a script array's methods.
    Accessible.name: [label, value, deltaText, note].filter(t => t.length > 0).join(", ") // qmllint disable type

    Column {
        id: column
        x: 16; y: 16
        width: card.width - 32
        spacing: 6
        Text {
            id: labelText
            objectName: "kpiLabel"
            width: parent.width
            text: card.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: AppFont.appFont(11, AppFont.Semibold)
            color: AdminTheme.muted
        }
        Text {
            width: parent.width
            height: 32
            text: card.value
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.HorizontalFit
            // Down to 60 % of its size before it is cut.
            minimumPixelSize: 16
            elide: Text.ElideRight
            font: AppFont.monospacedDigit(26, AppFont.Bold)
            color: card.tint
        }
        Text {
            visible: card.deltaText.length > 0
            width: parent.width
            text: card.deltaText
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: AppFont.appFont(11, AppFont.Semibold)
            color: card.deltaColor
        }
        Text {
            visible: card.note.length > 0
            width: parent.width
            text: card.note
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: AppFont.appFont(11, AppFont.Regular)
            color: AdminTheme.muted
        }
    }
    // Pushed to the bottom of a card taller than its contents, so a row's sparklines line up.
    Item {
        id: sparkHolder
        visible: card.hasSpark
        x: 16
        width: card.width - 32
        height: 28
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        AdminChart {
            objectName: "kpiSparkline"
            anchors.fill: parent
            visible: card.hasSpark
            kind: AdminChart.Sparkline
            values: card.hasSpark ? card.spark : []
            color: AdminTheme.teal
            areaOpacity: 0.25
            lineWidth: 1.5
            Accessible.ignored: true
        }
    }
}
