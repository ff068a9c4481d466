import QtQuick
import Sarvel

// Any view as a bento card: inside a bento section (and not inside another card) it gets the
// pointer-proximity border glow on top; anywhere else it draws as it is.
Item {
    id: card
    property real cornerRadius: SquircleTokens.radiusMedium
    readonly property bool isMagicBentoCard: true
    default property alias content: holder.data
    readonly property Item contentItem: holder.children.length > 0 ? holder.children[0] : null
    implicitWidth: contentItem ? contentItem.implicitWidth : 0
    implicitHeight: contentItem ? contentItem.implicitHeight : 0

    Item { id: holder; anchors.fill: parent }
    MagicBentoGlowBand {
        anchors.fill: parent
        cornerRadius: card.cornerRadius
    }
}
