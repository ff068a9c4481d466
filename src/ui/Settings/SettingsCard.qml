import QtQuick
import Sarvel

// A settings card: its content stacked at the leading edge, inset 24 on the inner card surface.
Item {
    id: card
    property real spacing: 12
    default property alias content: column.data

    implicitHeight: column.implicitHeight + 48

    InnerObsidianCard { anchors.fill: parent; cornerRadius: 16 }

    Column {
        id: column
        x: 24; y: 24
        width: card.width - 48
        spacing: card.spacing
    }
}
