import QtQuick
import Sarvel

// One connection: its symbol, name and status line, and one button (none where nothing can be
// done here). Where the name and the button do not both fit on one line (a settings column at
// the window's smaller sizes), the button moves under the texts, so nothing is cut.
Item {
    id: row
    property string icon
    property string title
    property string detail
    property bool isConnected: false
    property string buttonTitle
    property color accent: SquircleTokens.accentColor("calendar")
    signal pressed()

    readonly property real textsLeft: 20 + 12
    readonly property bool hasButton: buttonTitle.length > 0
    readonly property bool stacked: hasButton && textsLeft + titleText.implicitWidth + 12 + button.implicitWidth > width

    implicitHeight: stacked ? labels.implicitHeight + 10 + button.implicitHeight
                            : Math.max(labels.implicitHeight, hasButton ? button.implicitHeight : 0)

    SymbolIcon {
        id: symbol
        width: 20; height: 14
        y: row.stacked ? (titleText.height - height) / 2 : (row.height - height) / 2
        name: row.icon; pointSize: 14
        color: row.isConnected ? row.accent : Ink.textCaption
    }
    Column {
        id: labels
        x: row.textsLeft
        width: row.stacked || !row.hasButton ? row.width - row.textsLeft : row.width - row.textsLeft - 12 - button.width
        y: row.stacked ? 0 : (row.height - height) / 2
        spacing: 2
        Text {
            id: titleText
            objectName: "connectionTitle"
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: AppFont.appFont(13, AppFont.Semibold)
            color: "white"
        }
        Text {
            width: parent.width
            text: row.detail
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: AppFont.appFont(11, AppFont.Regular)
            color: row.isConnected ? row.accent : Ink.textCaption
        }
    }
    BorderGlowButton {
        id: button
        objectName: "connectionButton"
        visible: row.hasButton
        x: row.stacked ? row.textsLeft : row.width - width
        y: row.stacked ? labels.height + 10 : (row.height - height) / 2
        accent: row.accent
        isProminent: !row.isConnected
        accessibleName: row.buttonTitle + ", " + row.title
        onClicked: row.pressed()
        Text {
            leftPadding: 14; rightPadding: 14; topPadding: 7; bottomPadding: 7
            text: row.buttonTitle
            textFormat: Text.PlainText
            font: AppFont.appFont(12, AppFont.Bold)
            color: "white"
        }
    }
}
