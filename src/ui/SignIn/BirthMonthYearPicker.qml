import QtQuick
import QtQuick.Controls
import Sarvel

// The birth month and year menus; "Month" and "Year" stand for nothing chosen. The owner binds
// `month` and `year` (0 for none) and takes `picked`.
Row {
    id: picker
    property int month: 0
    property int year: 0
    signal picked(int month, int year)

    spacing: 8

    BirthPickerModel { id: entries }

    // A pop-up menu drawn dark, like the fields around it.
    component Menu: ComboBox {
        id: menu
        font: AppFont.appFont(13)
        implicitHeight: 32
        background: Rectangle {
            radius: 8
            color: Qt.rgba(1, 1, 1, menu.hovered ? 0.09 : 0.06)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.12)
        }
        contentItem: Text {
            leftPadding: 10
            rightPadding: 24
            text: menu.displayText
            textFormat: Text.PlainText
            font: menu.font
            color: menu.currentIndex > 0 ? "white" : Qt.rgba(1, 1, 1, 0.55)
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        indicator: Text {
            x: menu.width - width - 10
            anchors.verticalCenter: parent.verticalCenter
            text: "\u25BE"
            color: Qt.rgba(1, 1, 1, 0.6)
            font: AppFont.appFont(11)
        }
    }

    Menu {
        id: monthMenu
        width: 150
        model: entries.monthEntries
        currentIndex: entries.monthIndex(picker.month)
        Accessible.name: entries.monthAccessibleLabel
        onActivated: (index) => {
            // The owner decides the value; the menu follows it again.
            currentIndex = Qt.binding(() => entries.monthIndex(picker.month))
            picker.picked(entries.monthAt(index), picker.year)
        }
    }
    Menu {
        id: yearMenu
        width: 110
        model: entries.yearEntries
        currentIndex: entries.yearIndex(picker.year)
        Accessible.name: entries.yearAccessibleLabel
        onActivated: (index) => {
            currentIndex = Qt.binding(() => entries.yearIndex(picker.year))
            picker.picked(picker.month, entries.yearAt(index))
        }
    }
}
