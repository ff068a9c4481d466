import QtQuick
import Sarvel

// A labelled part of the habit editor: the caption over its content.
Column {
    id: section
    property string caption
    default property alias content: holder.data
    spacing: 8

    Text {
        text: section.caption
        color: Ink.textFaint
        Component.onCompleted: {
            const f = AppFont.appFont(10, AppFont.Bold)
            f.letterSpacing = 1
            font = f
        }
    }
    Column {
        id: holder
        spacing: 8
    }
}
