import QtQuick
import Sarvel

// One block of a digest. The texts arrive as rich text in which every character of the AI's
// answer is escaped; links open only when clicked, and only web and mail addresses.
Item {
    id: block
    property int blockKind: AIDigestBlockModel.Paragraph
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
        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
        color: block.proseColor // qmllint disable unqualified
        selectionColor: Ink.selection
        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
        font: block.proseFont // qmllint disable unqualified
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
            case AIDigestBlockModel.Heading: return heading
            case AIDigestBlockModel.Bullet: return bullet
            case AIDigestBlockModel.Numbered: return numbered
            case AIDigestBlockModel.Quote: return quote
            case AIDigestBlockModel.Table: return table
            case AIDigestBlockModel.Rule: return rule
            default: return paragraph
            }
        }
    }

    Component {
        id: heading
        Prose {
            objectName: "digestHeading"
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            text: block.blockText // qmllint disable unqualified
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            font: AppFont.appFont(block.blockLevel <= 1 ? 17 : (block.blockLevel === 2 ? 15 : 13), AppFont.Bold) // qmllint disable unqualified
            color: "white"
            topPadding: 4
        }
    }
    Component {
        id: paragraph
        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
        Prose { objectName: "digestParagraph"; text: block.blockText } // qmllint disable unqualified
    }
    Component {
        id: bullet
        Row {
            objectName: "digestBullet"
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            leftPadding: 14 * block.blockLevel // qmllint disable unqualified
            spacing: 6
            Text {
                text: "\u2022"
                textFormat: Text.PlainText
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                font: block.proseFont // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                color: block.proseColor // qmllint disable unqualified
            }
            Prose {
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                width: block.width - 14 * block.blockLevel - 18 // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                text: block.blockText // qmllint disable unqualified
            }
        }
    }
    Component {
        id: numbered
        Row {
            objectName: "digestNumbered"
            spacing: 6
            Text {
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                text: block.blockMarker // qmllint disable unqualified
                textFormat: Text.PlainText
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                font: block.proseFont // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                color: block.proseColor // qmllint disable unqualified
            }
            Prose {
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                width: block.width - 30 // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                text: block.blockText // qmllint disable unqualified
            }
        }
    }
    Component {
        id: quote
        Row {
            objectName: "digestQuote"
            spacing: 10
            CardShape {
                width: 3
                height: quoteText.implicitHeight
                radius: 1.5
                color: Ink.white(0.3)
            }
            Prose {
                id: quoteText
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                width: block.width - 13 // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                text: block.blockText // qmllint disable unqualified
            }
        }
    }
    Component {
        id: table
        Column {
            objectName: "digestTable"
            spacing: 4
            Repeater {
                // The linter of Qt 6.4 takes this list for a QVariantList, without a script array's methods. The file is unbound: Qt 6.4's Loader cannot make a bound component.
                model: [block.tableHeader].concat(block.tableRows) // qmllint disable type unqualified
                delegate: Row {
                    id: tableRow
                    required property var modelData
                    required property int index
                    spacing: 12
                    Repeater {
                        model: tableRow.modelData
                        delegate: Prose {
                            required property var modelData
                            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                            width: Math.max(60, (block.width - 12 * 3) / 4) // qmllint disable unqualified
                            text: modelData
                            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                            font: AppFont.appFont(12, tableRow.index === 0 ? AppFont.Semibold : AppFont.Regular) // qmllint disable unqualified
                        }
                    }
                }
            }
        }
    }
    Component {
        id: rule
        Rectangle {
            objectName: "digestRule"
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            width: block.width // qmllint disable unqualified
            height: 1
            color: Ink.fillStrong
        }
    }
}
