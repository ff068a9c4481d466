import QtQuick
import QtQuick.Layouts

// Panels side by side, 16 apart, all as tall as the tallest, each with its content at the top.
// A child of fixed width says Layout.preferredWidth; the others share the rest evenly.
RowLayout {
    id: row
    spacing: 16
    // After the children have their own Layout values.
    Component.onCompleted: fit()
    function fit() {
        for (let i = 0; i < children.length; ++i) {
            const c = children[i]
            c.Layout.fillHeight = true
            c.Layout.alignment = Qt.AlignTop
            if (!(c.Layout.preferredWidth > 0)) {
                c.Layout.fillWidth = true
                c.Layout.preferredWidth = 1
                c.Layout.minimumWidth = 0
            }
        }
    }
}
