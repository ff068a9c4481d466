pragma ComponentBehavior: Bound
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
        Keys.onPressed: (event) => {
            if (!popup.visible || (event.key !== Qt.Key_PageUp && event.key !== Qt.Key_PageDown))
                return
            popup.contentItem.scrollBy(event.key === Qt.Key_PageUp ? 120 : -120, 0)
            event.accepted = true
        }
        implicitHeight: 32
        // A solid plate under the faint white, as the text fields have.
        background: CardShape {
            radius: 8
            color: "#141318"
            CardShape {
                anchors.fill: parent
                radius: parent.radius
                borderInside: true
                color: Ink.white(menu.hovered ? 0.09 : 0.06)
                borderWidth: 1
                borderColor: Ink.edge
            }
        }
        contentItem: Text {
            leftPadding: 10
            rightPadding: 24
            text: menu.displayText
            textFormat: Text.PlainText
            font: menu.font
            color: menu.currentIndex > 0 ? "white" : Ink.textCaption
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        indicator: Text {
            x: menu.width - width - 10
            anchors.verticalCenter: parent.verticalCenter
            text: "\u25BE"
            color: Ink.textTertiary
            font: AppFont.appFont(11)
        }
        // The list drops down dark too, the entry under the pointer lit in the sign-in tint.
        // Wrapped by hand: inside an inline component the delegate is not made a Component for us.
        delegate: Component {
            ItemDelegate {
                id: entry
                required property int index
                required property string modelData
                width: ListView.view ? ListView.view.width : menu.width
                height: 28
                highlighted: menu.highlightedIndex === index
                contentItem: Text {
                    leftPadding: 6
                    text: entry.modelData
                    textFormat: Text.PlainText
                    font: menu.font
                    color: entry.index === 0 ? Ink.textCaption : "white"
                    verticalAlignment: Text.AlignVCenter
                }
                background: CardShape {
                    radius: 6
                    color: entry.highlighted ? Qt.rgba(0.84, 0.79, 1.0, 0.22) : "transparent"
                }
            }
        }
        // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
        popup: Popup { // qmllint disable deferred-property-id
            y: menu.height + 4
            width: menu.width
            height: Math.min(list.contentHeight + topPadding + bottomPadding, 320)
            padding: 4
            // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
            contentItem: ListView { // qmllint disable deferred-property-id
                id: list
                clip: true
                model: menu.popup.visible ? menu.delegateModel : null
                currentIndex: menu.highlightedIndex
                boundsBehavior: Flickable.StopAtBounds
                ScrollIndicator.vertical: ScrollIndicator {}
                onModelChanged: if (model) positionViewAtIndex(Math.max(0, menu.currentIndex), ListView.Center)
                // A page of years per notch; the list's own wheel creeps a few rows at a time.
                BirthPickerModel { id: paging }
                function scrollBy(angle, pixels) {
                    contentY = originY + paging.contentYAfterWheel(contentY - originY, height, contentHeight, 28, angle, pixels)
                }
                WheelHandler {
                    target: null
                    onWheel: (event) => {
                        list.scrollBy(event.angleDelta.y, event.pixelDelta.y)
                        event.accepted = true
                    }
                }
            }
            background: CardShape {
                radius: 10
                borderInside: true
                color: "#1c1b22"
                borderWidth: 1
                borderColor: Ink.edge
            }
        }
    }

    Menu {
        id: monthMenu
        objectName: "birthMonthMenu"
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
        objectName: "birthYearMenu"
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
