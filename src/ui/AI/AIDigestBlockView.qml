pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// One block of a digest. The texts arrive as rich text in which every character of the AI's
// answer is escaped; links open only when clicked, and only web and mail addresses.
Item {
    id: block
    property string blockKind: "paragraph"
    property int blockLevel: 0
    property string blockMarker: ""
    property string blockText: ""
    property var tableHeader: []
    property var tableRows: []
    signal linkActivated(string link)

    // A loader's item is a plain object to the linter; the view it loads has this.
    implicitHeight: loader.item ? loader.item.implicitHeight : 0 // qmllint disable type
    height: implicitHeight

    readonly property font proseFont: AppFont.appFont(13)
    readonly property color proseColor: Ink.textProse

    component Prose: TextEdit {
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.Wrap
        color: block.proseColor
        selectionColor: Ink.selection
        font: block.proseFont
        onLinkActivated: link => block.linkActivated(link)
        HoverHandler {
            cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
    }

    Loader {
        id: loader
        width: block.width
        sourceComponent: {
            switch (block.blockKind) {
            case "heading": return heading
            case "bullet": return bullet
            case "numbered": return numbered
            case "quote": return quote
            case "table": return table
            case "rule": return rule
            default: return paragraph
            }
        }
    }

    Component {
        id: heading
        Prose {
            text: block.blockText
            font: AppFont.appFont(block.blockLevel <= 1 ? 17 : (block.blockLevel === 2 ? 15 : 13), AppFont.Bold)
            color: "white"
            topPadding: 4
        }
    }
    Component {
        id: paragraph
        Prose { text: block.blockText }
    }
    Component {
        id: bullet
        Row {
            leftPadding: 14 * block.blockLevel
            spacing: 6
            Text {
                text: "\u2022"
                textFormat: Text.PlainText
                font: block.proseFont
                color: block.proseColor
            }
            Prose {
                width: block.width - 14 * block.blockLevel - 18
                text: block.blockText
            }
        }
    }
    Component {
        id: numbered
        Row {
            spacing: 6
            Text {
                text: block.blockMarker
                textFormat: Text.PlainText
                font: block.proseFont
                color: block.proseColor
            }
            Prose {
                width: block.width - 30
                text: block.blockText
            }
        }
    }
    Component {
        id: quote
        Row {
            spacing: 10
            Rectangle {
                width: 3
                height: quoteText.implicitHeight
                radius: 1.5
                color: Ink.white(0.3)
            }
            Prose {
                id: quoteText
                width: block.width - 13
                text: block.blockText
            }
        }
    }
    Component {
        id: table
        Column {
            spacing: 4
            Repeater {
                // The linter of Qt 6.4 takes this list for a QVariantList, without a script array's methods.
                model: [block.tableHeader].concat(block.tableRows) // qmllint disable type
                delegate: Row {
                    id: tableRow
                    required property var modelData
                    required property int index
                    spacing: 12
                    Repeater {
                        model: tableRow.modelData
                        delegate: Prose {
                            required property var modelData
                            width: Math.max(60, (block.width - 12 * 3) / 4)
                            text: modelData
                            font: AppFont.appFont(12, tableRow.index === 0 ? AppFont.Semibold : AppFont.Regular)
                        }
                    }
                }
            }
        }
    }
    Component {
        id: rule
        Rectangle {
            width: block.width
            height: 1
            color: Ink.fillStrong
        }
    }
}
