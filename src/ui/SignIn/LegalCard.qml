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
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    width: content.width // qmllint disable unqualified
                    spacing: 8
                    Text {
                        id: dot
                        text: "•"
                        color: Ink.textFaint
                    }
                    Text {
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        width: content.width - dot.width - 8 // qmllint disable unqualified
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
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    width: content.width // qmllint disable unqualified
                    // A row the keyboard reaches too: Tab, then Space or Return opens the reader.
                    ButtonBase {
                        objectName: "legalRow_" + legalDocument.modelData.document
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        width: content.width // qmllint disable unqualified
                        text: legalDocument.modelData.title
                        topPadding: 9
                        bottomPadding: 9
                        // The ring clears the title, which starts at the row's edge.
                        focusMargin: -6
                        focusRingRadius: 10
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        onClicked: legal.openDocument = legalDocument.modelData.document // qmllint disable unqualified
                        // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
                        contentItem: Item { // qmllint disable deferred-property-id
                            implicitHeight: title.implicitHeight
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
                        }
                    }
                    SectionDivider {
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        visible: legalDocument.index < legal.documents.length - 1 // qmllint disable unqualified
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        width: content.width // qmllint disable unqualified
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
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            document: legal.openDocument // qmllint disable unqualified
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            onDone: legal.openDocument = "" // qmllint disable unqualified
        }
    }
}
