import QtQuick
import Sarvel

// One AI digest: what is sent and where, the button, the error row and the digest itself,
// drawn from Markdown blocks whose text is escaped so that nothing in it becomes markup.
InnerObsidianCard {
    id: panel
    required property AIDigestPanelModel model
    property color accent: SquircleTokens.accentColor(MeboAppStateManager.selectedTab)

    cornerRadius: 14
    implicitWidth: 520
    implicitHeight: column.implicitHeight + 32

    Connections {
        target: panel.model
        function onLinkActivated(url) { Qt.openUrlExternally(url) }
    }

    Column {
        id: column
        x: 16
        y: 16
        width: panel.width - 32
        spacing: 12

        Item {
            width: parent.width
            height: Math.max(header.implicitHeight, button.implicitHeight)

            Column {
                id: header
                width: parent.width - button.width - 12
                spacing: 2
                Row {
                    spacing: 6
                    SymbolIcon {
                        name: "sparkles"
                        color: "white"
                        pointSize: 14
                        width: 16
                        height: 16
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "digestTitle"
                        text: panel.model.title
                        textFormat: Text.PlainText
                        font: AppFont.appFont(14, AppFont.Semibold)
                        color: "white"
                    }
                }
                Text {
                    width: parent.width
                    text: panel.model.disclosure
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: AppFont.appFont(11)
                    color: Ink.textCaption
                }
            }

            BorderGlowButton {
                id: button
                objectName: "digestButton"
                anchors.right: parent.right
                accent: panel.accent
                isProminent: !panel.model.hasDigest
                enabled: !panel.model.isWriting
                onClicked: if (enabled) panel.model.run()
                Row {
                    leftPadding: 14; rightPadding: 14; topPadding: 7; bottomPadding: 7
                    spacing: 6
                    LogoTraceLoader {
                        visible: panel.model.isWriting
                        loading: panel.model.isWriting
                        size: 16
                        strokeWidth: 9
                        loopDurationSeconds: 1.4
                        fillFadeSeconds: 0.35
                        ariaLabel: "Loading"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: panel.model.buttonTitle
                        textFormat: Text.PlainText
                        font: AppFont.appFont(12, AppFont.Bold)
                        color: "white"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }

        Row {
            visible: panel.model.hasError
            width: parent.width
            spacing: 8
            Text {
                objectName: "digestError"
                width: parent.width - (settingsLink.visible ? settingsLink.width + 8 : 0)
                text: panel.model.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFont.appFont(11)
                color: SquircleTokens.textGold
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: settingsLink
                objectName: "openSettings"
                visible: panel.model.showsOpenSettings
                text: "Open Settings"
                textFormat: Text.PlainText
                font: {
                    const f = AppFont.appFont(11, AppFont.Semibold)
                    f.underline = true
                    return f
                }
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: panel.model.openSettings()
                }
            }
        }

        Column {
            visible: panel.model.hasDigest
            width: parent.width
            spacing: 8
            Repeater {
                model: panel.model.blocks
                delegate: AIDigestBlockView {
                    required property int kind
                    required property int level
                    required property string marker
                    required property string richText
                    required property var header
                    required property var rows
                    width: parent ? parent.width : 0
                    blockKind: kind
                    blockLevel: level
                    blockMarker: marker
                    blockText: richText
                    tableHeader: header
                    tableRows: rows
                    onLinkActivated: link => panel.model.openLink(link)
                }
            }
            Text {
                objectName: "digestFooter"
                width: parent.width
                topPadding: 4
                text: panel.model.footerText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFont.appFont(11)
                color: Ink.textCaption
            }
        }
    }
}
