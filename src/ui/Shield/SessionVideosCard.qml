pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Sarvel

// Schoolwork videos for this session: paste links, Allow, and each video shows as a row that
// opens it and can be removed. The Shield's list is the only store.
Item {
    id: card
    property color accent: SquircleTokens.accentColor("focus")
    readonly property alias viewModel: videos

    implicitWidth: 460
    implicitHeight: column.implicitHeight + 48

    SessionVideosModel { id: videos }

    LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 22 }

    Column {
        id: column
        x: 24; y: 24
        width: card.width - 48
        spacing: 12

        Text {
            text: videos.title
            // The app font with a point of tracking.
            Component.onCompleted: {
                const f = AppFont.appFont(11, AppFont.Bold)
                f.letterSpacing = 1
                font = f
            }
            color: Ink.textCaption
        }
        Text {
            width: parent.width
            text: videos.explanation
            font: AppFont.appFont(12)
            color: Ink.textSecondary
            wrapMode: Text.WordWrap
        }
        Row {
            width: parent.width
            spacing: 10
            TextField {
                id: field
                objectName: "videoLinksField"
                width: parent.width - allow.width - 10
                anchors.verticalCenter: parent.verticalCenter
                text: videos.links
                onTextChanged: videos.links = text
                onAccepted: videos.add()
                placeholderText: videos.placeholder
                placeholderTextColor: Ink.placeholder
                font: AppFont.appFont(13)
                color: "white"
                leftPadding: 12; rightPadding: 12; topPadding: 9; bottomPadding: 9
                Accessible.name: videos.fieldAccessibleName
                background: CardShape {
                    objectName: "videoLinksShape"
                    radius: 12
                    color: Ink.fillField
                    borderWidth: 1
                    borderColor: Ink.fieldBorder
                }
            }
            QuietAction {
                id: allow
                objectName: "videoAllow"
                anchors.verticalCenter: parent.verticalCenter
                text: videos.allowText
                enabled: videos.canAllow
                opacity: enabled ? 1 : 0.4
                onClicked: videos.add()
            }
        }
        Text {
            objectName: "videoNote"
            visible: videos.hasNote
            width: parent.width
            text: videos.note
            textFormat: Text.PlainText
            font: AppFont.appFont(11)
            color: SquircleTokens.textGold
            wrapMode: Text.WordWrap
        }
        Repeater {
            model: videos
            delegate: Item {
                id: video
                required property var model
                width: column.width
                height: row.implicitHeight + 16
                InnerObsidianCard { anchors.fill: parent; cornerRadius: 10 }
                Row {
                    id: row
                    x: 12
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "play.rectangle.fill"
                        pointSize: 14
                        width: 18; height: 14
                        color: card.accent
                        Accessible.ignored: true
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 18 - 20 - 10 * 2
                        text: video.model.linkLabel
                        textFormat: Text.PlainText
                        font: AppFont.appFont(12, AppFont.Medium)
                        color: Ink.textBody
                        elide: Text.ElideRight
                        Accessible.role: Accessible.Link
                        Accessible.onPressAction: Qt.openUrlExternally(video.model.linkURL)
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: Qt.openUrlExternally(video.model.linkURL)
                        }
                    }
                    Item {
                        width: 20; height: 20
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.role: Accessible.Button
                        Accessible.name: video.model.removeAccessibleName
                        Accessible.onPressAction: videos.remove(video.model.videoID)
                        SymbolIcon {
                            anchors.centerIn: parent
                            name: "xmark"
                            pointSize: 11
                            width: 11; height: 11
                            color: Ink.textCaption
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: videos.remove(video.model.videoID)
                        }
                    }
                }
            }
        }
    }
}
