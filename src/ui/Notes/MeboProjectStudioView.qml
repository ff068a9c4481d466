import QtQuick
import Sarvel

// The notes and reminders page: the student's notes on the left, the to-do lists' reminders on
// the right, under one header.
Item {
    id: page
    readonly property color accent: SquircleTokens.accentColor("artifacts")

    objectName: "notesPage"

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: pageColumn.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        SarvelPage {
            id: pageColumn
            width: scroll.width
            maxWidth: 1160

            PageHeader {
                title: "Notes & Reminders"
                subtitle: "Your notes, and every reminder from your reminder lists."
            }

            Item {
                id: columns
                // Beyond their minimums the two columns share the width equally.
                readonly property real share: (width - 24) / 2
                width: pageColumn.columnWidth
                height: Math.max(notesColumn.implicitHeight, remindersColumn.implicitHeight)
                NotesColumn {
                    id: notesColumn
                    width: Math.max(360, columns.share)
                    height: implicitHeight
                    accent: page.accent
                }
                RemindersColumn {
                    id: remindersColumn
                    x: notesColumn.width + 24
                    width: Math.max(380, columns.width - x)
                    height: implicitHeight
                    accent: page.accent
                }
            }
        }
    }

    GradualBlurBottom {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 96
        cornerRadius: 24
        flickable: scroll
    }
}
