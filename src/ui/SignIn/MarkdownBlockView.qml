import QtQuick
import Sarvel

// One block of a legal document, from the reader model's row.
Item {
    id: block
    required property int kind
    required property int headingStyle
    required property string richText
    required property string marker
    required property int indent
    required property var header
    required property var rows
    // The reader, for the table's column widths.
    property var reader: null
    signal linkActivated(string link)

    readonly property bool hidden: kind === LegalReaderModel.Heading && headingStyle === LegalReaderModel.Hidden
    visible: !hidden
    implicitHeight: hidden ? 0 : loader.implicitHeight
    height: implicitHeight

    Loader {
        id: loader
        width: block.width
        sourceComponent: {
            switch (block.kind) {
            case LegalReaderModel.Heading: return heading
            case LegalReaderModel.Bullet: return bullet
            case LegalReaderModel.Numbered: return numbered
            case LegalReaderModel.Quote: return quote
            case LegalReaderModel.Table: return table
            case LegalReaderModel.Rule: return rule
            default: return paragraph
            }
        }
    }

    // Selectable prose; links take the legal link tint.
    component Prose: TextEdit {
        property string richSource
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.Wrap
        font: AppFont.appFont(13)
        color: Ink.textProse
        selectionColor: Qt.rgba(0.84, 0.79, 1.0, 0.35)
        text: SignInTexts.tinted(richSource)
        HoverHandler { cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.IBeamCursor }
    }

    Component {
        id: heading
        Item {
            implicitHeight: headingText.implicitHeight + headingText.y
            Text {
                id: headingText
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                y: block.headingStyle === LegalReaderModel.Large ? 16 : 8 // qmllint disable unqualified
                width: parent.width
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                text: SignInTexts.tinted(block.richText) // qmllint disable unqualified
                textFormat: Text.RichText
                wrapMode: Text.Wrap
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                font: block.headingStyle === LegalReaderModel.Large ? AppFont.appFont(17, AppFont.Bold) : AppFont.appFont(14, AppFont.Semibold) // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                color: Ink.white(block.headingStyle === LegalReaderModel.Large ? 1 : 0.92) // qmllint disable unqualified
                linkColor: SignInTexts.linkTint
                Accessible.role: Accessible.Heading
                onLinkActivated: (link) => block.linkActivated(link)
            }
        }
    }
    Component {
        id: paragraph
        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
        Prose { richSource: block.richText; onLinkActivated: (link) => block.linkActivated(link) } // qmllint disable unqualified
    }
    Component {
        id: bullet
        Row {
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            leftPadding: 4 + 18 * block.indent // qmllint disable unqualified
            spacing: 8
            Text {
                text: "\u2022"
                font: AppFont.appFont(13)
                color: Ink.textTertiary
            }
            Prose {
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                width: block.width - 4 - 18 * block.indent - 8 - 10 // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                richSource: block.richText // qmllint disable unqualified
                onLinkActivated: (link) => block.linkActivated(link)
            }
        }
    }
    Component {
        id: numbered
        Row {
            leftPadding: 4
            spacing: 8
            Text {
                id: numberText
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                text: block.marker // qmllint disable unqualified
                textFormat: Text.PlainText
                font: AppFont.appFont(13, AppFont.Semibold)
                color: Ink.textSecondary
            }
            Prose {
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                width: block.width - 12 - numberText.width // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                richSource: block.richText // qmllint disable unqualified
                onLinkActivated: (link) => block.linkActivated(link)
            }
        }
    }
    Component {
        id: quote
        Row {
            spacing: 12
            CardShape {
                width: 3
                height: quoteText.implicitHeight
                radius: 2
                color: Ink.white(0.25)
            }
            Prose {
                id: quoteText
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                width: block.width - 15 // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                richSource: block.richText // qmllint disable unqualified
                onLinkActivated: (link) => block.linkActivated(link)
            }
        }
    }
    Component {
        id: rule
        Item {
            implicitHeight: 17
            SectionDivider { width: parent.width; y: 8 }
        }
    }
    Component {
        id: table
        Item {
            implicitHeight: card.implicitHeight
            InnerObsidianCard {
                id: card
                // The card hugs its grid: each column as wide as its widest cell, within the
                // reader's column.
                width: grid.usedWidth + 32
                implicitHeight: grid.implicitHeight + 16
                cornerRadius: 12
                Text {
                    id: measure
                    visible: false
                    textFormat: Text.RichText
                    wrapMode: Text.NoWrap
                }
                Column {
                    id: grid
                    x: 16
                    y: 8
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    readonly property int columns: block.header.length // qmllint disable unqualified
                    // Each column's widest cell on one line, header included.
                    property var natural: []
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    readonly property var widths: block.reader ? block.reader.tableColumnWidths(natural, block.width - 32) : [] // qmllint disable unqualified
                    readonly property real usedWidth: {
                        let sum = 0
                        for (let c = 0; c < widths.length; ++c)
                            sum += widths[c]
                        return sum + 14 * Math.max(0, widths.length - 1)
                    }
                    width: usedWidth
                    function widthOf(c) { return c < widths.length ? widths[c] : 0 }
                    Component.onCompleted: {
                        const out = []
                        for (let c = 0; c < block.header.length; ++c) {
                            measure.font = AppFont.appFont(12, AppFont.Bold)
                            measure.text = SignInTexts.tinted(block.header[c])
                            let w = measure.implicitWidth
                            measure.font = AppFont.appFont(12)
                            for (let r = 0; r < block.rows.length; ++r) {
                                measure.text = SignInTexts.tinted(block.rows[r][c])
                                w = Math.max(w, measure.implicitWidth)
                            }
                            out.push(Math.ceil(w))
                        }
                        natural = out
                    }
                    Row {
                        spacing: 14
                        topPadding: 8
                        bottomPadding: 8
                        Repeater {
                            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                            model: block.header // qmllint disable unqualified
                            Text {
                                required property int index
                                required property string modelData
                                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                                width: grid.widthOf(index) // qmllint disable unqualified
                                text: SignInTexts.tinted(modelData)
                                textFormat: Text.RichText
                                wrapMode: Text.Wrap
                                font: AppFont.appFont(12, AppFont.Bold)
                                color: "white"
                                linkColor: SignInTexts.linkTint
                                onLinkActivated: (link) => block.linkActivated(link)
                            }
                        }
                    }
                    Repeater {
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        model: block.rows // qmllint disable unqualified
                        Column {
                            id: entry
                            required property var modelData
                            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                            width: grid.width // qmllint disable unqualified
                            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                            SectionDivider { width: grid.width; subtle: true } // qmllint disable unqualified
                            Row {
                                spacing: 14
                                topPadding: 8
                                bottomPadding: 8
                                Repeater {
                                    model: entry.modelData
                                    Text {
                                        required property int index
                                        required property string modelData
                                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                                        width: grid.widthOf(index) // qmllint disable unqualified
                                        text: SignInTexts.tinted(modelData)
                                        textFormat: Text.RichText
                                        wrapMode: Text.Wrap
                                        font: AppFont.appFont(12)
                                        color: Ink.textProse
                                        linkColor: SignInTexts.linkTint
                                        onLinkActivated: (link) => block.linkActivated(link)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
