import QtQuick
import Sarvel

// A titled card: title, optional subtitle and a trailing element in the header, the content below.
CardShape {
    id: panel
    property string title
    property string subtitle
    property Component trailing: null
    default property alias content: body.data

    implicitWidth: column.implicitWidth + 36
    implicitHeight: column.implicitHeight + 36
    radius: 12
    borderInside: true
    color: AdminTheme.panel
    borderWidth: 1
    borderColor: AdminTheme.faint

    Column {
        id: column
        x: 18; y: 18
        width: panel.width - 36
        spacing: 14
        Item {
            id: header
            width: parent.width
            implicitWidth: titles.implicitWidth + 8 + (trailingLoader.item ? trailingLoader.implicitWidth : 0)
            height: Math.max(titles.implicitHeight, trailingLoader.implicitHeight)
            Column {
                id: titles
                width: Math.max(0, header.width - trailingLoader.width - 8)
                spacing: 2
                Text {
                    width: parent.width
                    text: panel.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: AppFont.appFont(14, AppFont.Bold)
                    color: "white"
                }
                Text {
                    visible: panel.subtitle.length > 0
                    width: parent.width
                    text: panel.subtitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: AppFont.appFont(11, AppFont.Regular)
                    color: AdminTheme.muted
                }
            }
            Loader {
                id: trailingLoader
                anchors.right: parent.right
                // Level with the title's first line.
                y: item ? Math.max(0, (titles.children[0].implicitHeight - item.implicitHeight) / 2) : 0
                sourceComponent: panel.trailing
            }
        }
        // The body's children stack from the top; each takes the card's inner width itself.
        Column {
            id: body
            width: parent.width
        }
    }
}
