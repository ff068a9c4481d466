import QtQuick

// Figure cards side by side, 14 apart, sharing the width evenly; every card is as tall as the
// tallest. `minimum` is accepted and does not change the layout.
Item {
    id: row
    property real minimum: 0
    property real spacing: 14
    default property alias cards: holder.data

    readonly property real tallest: {
        let h = 0
        for (let i = 0; i < holder.children.length; ++i)
            h = Math.max(h, holder.children[i].implicitHeight)
        return h
    }
    implicitHeight: tallest
    implicitWidth: {
        let w = 0
        for (let i = 0; i < holder.children.length; ++i)
            w += holder.children[i].implicitWidth
        return w + Math.max(0, holder.children.length - 1) * spacing
    }

    Item {
        id: holder
        anchors.fill: parent
        readonly property int count: children.length
        readonly property real cardWidth: count > 0 ? (width - (count - 1) * row.spacing) / count : 0
        onChildrenChanged: layout()
        onWidthChanged: layout()
        onHeightChanged: layout()
        function layout() {
            for (let i = 0; i < children.length; ++i) {
                const c = children[i]
                c.x = i * (cardWidth + row.spacing)
                c.y = 0
                c.width = cardWidth
                c.height = height
            }
        }
    }
}
