import QtQuick

// Figure cards side by side, 14 apart, sharing the width evenly; every card is as tall as the
// tallest. A card whose label would not fit its even share takes the width that keeps the label
// whole and the others share the rest, so a narrow window cuts no label while the whole row fits.
// `minimum` is accepted and does not change the layout.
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
    // The cards' least widths; a change lays the row out again.
    readonly property var minimumWidths: cardList().map(c => c.minimumWidth !== undefined ? c.minimumWidth : 0)
    onMinimumWidthsChanged: holder.layout()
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
        // Even shares, except that a card whose least width is above its share takes that width
        // and the others share what is left; when the least widths do not fit, even shares.
        function widths(total, minimums) {
            const n = minimums.length
            const even = n > 0 ? total / n : 0
            let needed = 0
            for (let i = 0; i < n; ++i)
                needed += minimums[i]
            if (needed > total)
                return minimums.map(() => even)
            const fixed = minimums.map(() => false)
            let left = total, free = n, changed = true
            while (changed && free > 0) {
                changed = false
                const share = left / free
                for (let i = 0; i < n; ++i) {
                    if (!fixed[i] && minimums[i] > share) {
                        fixed[i] = true
                        left -= minimums[i]
                        --free
                        changed = true
                    }
                }
            }
            const share = free > 0 ? left / free : 0
            return minimums.map((m, i) => fixed[i] ? m : share)
        }
        function layout() {
            const cards = row.cardList()
            const total = Math.max(0, width - Math.max(0, cards.length - 1) * row.spacing)
            const sizes = widths(total, cards.map(c => c.minimumWidth !== undefined ? c.minimumWidth : 0))
            let x = 0
            for (let i = 0; i < cards.length; ++i) {
                const c = cards[i]
                c.x = x
                c.y = 0
                c.width = sizes[i]
                c.height = height
                x += sizes[i] + row.spacing
            }
        }
    }
}
