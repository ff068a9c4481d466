pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// The settings card "Privacy & Legal": what leaves this computer, the legal documents, and the
// contact line.
InnerObsidianCard {
    id: card
    objectName: "legalCard"
    cornerRadius: 16
    implicitWidth: 420
    implicitHeight: content.implicitHeight + 48

    LegalCardModel { id: legal }

    Column {
        id: content
        x: 24
        y: 24
        width: card.width - 48
        spacing: 12

        Column {
            spacing: 2
            Text {
                text: legal.title
                textFormat: Text.PlainText
                font: AppFont.appFont(14, AppFont.Semibold)
                color: "white"
            }
            Text {
                text: legal.subtitle
                textFormat: Text.PlainText
                font: AppFont.appFont(11)
                color: Ink.textCaption
            }
        }
        Column {
            width: content.width
            spacing: 6
            topPadding: 4
            bottomPadding: 4
            Repeater {
                model: legal.privacyLines
                Row {
                    id: privacyLine
                    required property var modelData
                    width: content.width
                    spacing: 8
                    Text {
                        id: dot
                        text: "•"
                        color: Ink.textFaint
                    }
                    Text {
                        width: content.width - dot.width - 8
                        text: privacyLine.modelData
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: AppFont.appFont(12)
                        color: Ink.textLabel
                    }
                }
            }
        }
        Column {
            width: content.width
            Repeater {
                model: legal.documents
                Column {
                    id: legalDocument
                    required property var modelData
                    required property int index
                    width: content.width
                    Item {
                        width: content.width
                        height: title.implicitHeight + 18
                        Accessible.role: Accessible.Button
                        Accessible.name: legalDocument.modelData.title
                        Accessible.onPressAction: legal.openDocument = legalDocument.modelData.document
                        Text {
                            id: title
                            anchors.verticalCenter: parent.verticalCenter
                            text: legalDocument.modelData.title
                            textFormat: Text.PlainText
                            font: AppFont.appFont(13, AppFont.Medium)
                            color: Ink.textBody
                        }
                        SymbolIcon {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron.right"
                            pointSize: 11
                            width: 11
                            height: 11
                            color: Ink.textDim
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: legal.openDocument = legalDocument.modelData.document
                        }
                    }
                    SectionDivider {
                        visible: legalDocument.index < legal.documents.length - 1
                        width: content.width
                        subtle: true
                    }
                }
            }
        }
        Text {
            width: content.width
            topPadding: 4
            text: SignInTexts.tinted(legal.creditsLine)
            textFormat: Text.RichText
            wrapMode: Text.WordWrap
            font: AppFont.appFont(11)
            color: Ink.textTertiary
            linkColor: SignInTexts.linkTint
            onLinkActivated: (link) => Qt.openUrlExternally(link)
        }
    }

    Loader {
        active: legal.openDocument.length > 0
        sourceComponent: LegalReaderView {
            document: legal.openDocument
            onDone: legal.openDocument = ""
        }
    }
}
