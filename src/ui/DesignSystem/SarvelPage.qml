import QtQuick
import Sarvel

// A page column: at most `maxWidth` wide, centred in whatever width it is given, with the page
// margins at the sides, 28 above and 56 below.
Item {
    id: page
    property real maxWidth: PageWidth.wide
    default property alias content: column.data
    readonly property real columnWidth: PageWidth.columnWidth(maxWidth, width)

    implicitHeight: column.implicitHeight + PageWidth.margin + 56

    Column {
        id: column
        width: page.columnWidth
        x: (page.width - width) / 2
        y: PageWidth.margin
        spacing: Spacing.l
    }
}
