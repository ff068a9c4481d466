pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Sarvel

// A window over its opener that reads the legal documents one at a time. Escape and "Done"
// close it; links to another document open it here, other links go to the system.
Window {
    id: reader
    objectName: "legalReader"
    property string document
    signal done()

    modality: Qt.WindowModal
    // 860 by 780 (at least 760 by 620) over the opener, kept inside its screen: a smaller screen
    // makes it smaller.
    readonly property var placement: SheetPlacement.over(reader.transientParent, Qt.size(860, 780), Qt.size(760, 620))
    x: reader.placement.x
    y: reader.placement.y
    width: reader.placement.width
    height: reader.placement.height
    minimumWidth: reader.placement.minimumWidth
    minimumHeight: reader.placement.minimumHeight
    color: SquircleTokens.obsidianBase
    title: legal.title
    visible: true
    onClosing: reader.done()

    LegalReaderModel {
        id: legal
        document: reader.document
        onScrollToTopRequested: scroller.contentY = 0
    }

    function followLink(link) {
        const external = legal.followLink(link)
        // The linter of Qt 6.4 does not know url.toString().
        if (external.toString().length > 0) // qmllint disable type
            Qt.openUrlExternally(external)
    }

    Shortcut {
        // The linter of Qt 6.4 has no type for StandardKey; the engine resolves it.
        sequences: [StandardKey.Cancel] // qmllint disable unqualified
        onActivated: reader.done()
    }

    Column {
        id: header
        width: parent.width
        topPadding: 12
        bottomPadding: 16
        spacing: 12
        Item {
            width: parent.width
            height: done.implicitHeight
            QuietAction {
                id: done
                anchors.right: parent.right
                anchors.rightMargin: 14
                text: "Done"
                onClicked: reader.done()
            }
        }
        JellyRadioPicker {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(560, reader.width - 48)
            items: legal.pickerLabels
            selection: legal.pickerSelection
            label: "Legal document"
            onPicked: (value) => legal.pick(value)
        }
    }

    Flickable {
        id: scroller
        objectName: "readerScroll"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: body.implicitHeight + 56
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }

        Column {
            id: body
            width: Math.min(880, scroller.width - 56)
            x: (scroller.width - width) / 2
            spacing: 12

            Text {
                objectName: "readerTitle"
                text: legal.title
                textFormat: Text.PlainText
                font: AppFont.appFont(24, AppFont.Bold)
                color: "white"
            }
            Text {
                visible: legal.showsDraftNotice
                width: body.width
                text: legal.draftNotice
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: AppFont.appFont(12)
                color: Ink.textTertiary
            }
            Text {
                visible: legal.showsFailure
                text: legal.failureText
                textFormat: Text.PlainText
                font: AppFont.appFont(13)
                color: Ink.textSecondary
            }
            Repeater {
                model: legal
                MarkdownBlockView {
                    width: body.width
                    reader: legal
                    onLinkActivated: (link) => reader.followLink(link)
                }
            }
        }
    }
}
