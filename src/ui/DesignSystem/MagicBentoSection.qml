import QtQuick
import Sarvel

// The container whose obsidian cards glow towards the pointer, in `glowColor`.
Item {
    id: section
    property color glowColor: Qt.rgba(132 / 255, 0, 1, 1)
    property MagicBentoField magicBentoField: MagicBentoField {}
    default property alias content: holder.data

    Item { id: holder; anchors.fill: parent }
    HoverHandler {
        onPointChanged: if (hovered) section.magicBentoField.hover(point.position.x, point.position.y)
        onHoveredChanged: if (!hovered) section.magicBentoField.leave()
    }
}
