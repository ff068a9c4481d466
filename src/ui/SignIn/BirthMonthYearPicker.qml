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

    ComboBox {
        id: monthMenu
        width: 150
        model: entries.monthEntries
        currentIndex: entries.monthIndex(picker.month)
        font: AppFont.appFont(13)
        Accessible.name: entries.monthAccessibleLabel
        onActivated: (index) => {
            // The owner decides the value; the menu follows it again.
            currentIndex = Qt.binding(() => entries.monthIndex(picker.month))
            picker.picked(entries.monthAt(index), picker.year)
        }
    }
    ComboBox {
        id: yearMenu
        width: 110
        model: entries.yearEntries
        currentIndex: entries.yearIndex(picker.year)
        font: AppFont.appFont(13)
        Accessible.name: entries.yearAccessibleLabel
        onActivated: (index) => {
            currentIndex = Qt.binding(() => entries.yearIndex(picker.year))
            picker.picked(picker.month, entries.yearAt(index))
        }
    }
}
