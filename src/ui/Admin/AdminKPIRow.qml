import QtQuick

// Figure cards side by side, 14 apart, sharing the width evenly; every card is as tall as the
// tallest. `minimum` is accepted and does not change the layout.
Item {
    id: row
    property real minimum: 0
    property real spacing: 14
    default property alias cards: holder.data

    // The cards: the visible children, leaving out a Repeater that makes them.
    function cardList() {
        const out = []
        for (let i = 0; i < holder.children.length; ++i) {
            const c = holder.children[i]
            if (c.visible && c.delegate === undefined)
                out.push(c)
        }
        return out
    }
    readonly property real tallest: {
        let h = 0
        for (let i = 0; i < holder.children.length; ++i)
            if (holder.children[i].visible)
                h = Math.max(h, holder.children[i].implicitHeight)
        return h
    }
    implicitHeight: tallest
    implicitWidth: {
        let w = 0
        for (let i = 0; i < holder.children.length; ++i)
            w += holder.children[i].implicitWidth
        return w + Math.max(0, cardList().length - 1) * spacing
    }

    Item {
        id: holder
        anchors.fill: parent
        onChildrenChanged: layout()
        onWidthChanged: layout()
        onHeightChanged: layout()
        function layout() {
            const cards = row.cardList()
            const cardWidth = cards.length > 0 ? (width - (cards.length - 1) * row.spacing) / cards.length : 0
            for (let i = 0; i < cards.length; ++i) {
                const c = cards[i]
                c.x = i * (cardWidth + row.spacing)
                c.y = 0
                c.width = cardWidth
                c.height = height
            }
        }
    }
}
