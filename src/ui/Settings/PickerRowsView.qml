pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// A single-choice pill picker that stays one pill while it fits its width and otherwise goes on
// as few rows as fit, so no choice is cut at the card's edge. The owner sets `selection`.
Column {
    id: view
    property var items: []
    property string selection
    property string label
    signal picked(string value)

    // Each pill is a web page: the rows are replaced only when the split changes, and a view not
    // yet laid out keeps one row.
    property var rows: [items]
    function split() {
        if (width <= 0 || items.length === 0)
            return
        const next = splitter.rows(items, items.map((item) => labels.advanceWidth(item)), width)
        if (JSON.stringify(next) !== JSON.stringify(rows))
            rows = next
    }
    spacing: 8
    onWidthChanged: split()
    onItemsChanged: split()
    Component.onCompleted: split()

    PickerRows { id: splitter }
    // The pills draw their labels in Montserrat SemiBold at 13 pixels.
    FontMetrics { id: labels; font.family: "Montserrat"; font.weight: Font.DemiBold; font.pixelSize: 13 }

    Repeater {
        model: view.rows.length
        JellyRadioPicker {
            required property int index
            items: view.rows[index]
            selection: view.selection
            label: view.label
            onPicked: (value) => view.picked(value)
        }
    }
}
