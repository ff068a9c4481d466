pragma ComponentBehavior: Bound
import QtQuick
import Sarvel

// Events & Logs: the window's count per kind, a search by e-mail and a kind filter, and the log
// itself. The log makes rows only for the part of it in view, so a long log costs nothing.
Item {
    id: page
    property int rangeDays: 30
    signal openPage(string page)

    implicitHeight: column.implicitHeight

    AdminEventsModel { id: vm; rangeDays: page.rangeDays }

    // The console's scrolling page area, when the page sits in one.
    property Item scroller: null
    function findScroller() {
        for (let p = page.parent; p; p = p.parent) {
            if (p.contentY !== undefined && p.contentItem !== undefined && p.contentHeight !== undefined)
                return p
        }
        return null
    }
    Component.onCompleted: scroller = findScroller()
    onParentChanged: scroller = findScroller()

    readonly property real rowHeight: 33

    Column {
        id: column
        width: page.width
        spacing: 16

        AdminKPIRow {
            width: parent.width
            AdminKPI { label: vm.figures[0].label; value: vm.figures[0].value; note: vm.figures[0].note }
            AdminKPI { label: vm.figures[1].label; value: vm.figures[1].value; note: vm.figures[1].note }
            AdminKPI { label: vm.figures[2].label; value: vm.figures[2].value; note: vm.figures[2].note }
            AdminKPI { label: vm.figures[3].label; value: vm.figures[3].value; note: vm.figures[3].note }
            AdminKPI { label: vm.figures[4].label; value: vm.figures[4].value; note: vm.figures[4].note }
            AdminKPI { label: vm.figures[5].label; value: vm.figures[5].value; note: vm.figures[5].note }
        }

        Item {
            id: toolbar
            width: parent.width
            height: Math.max(searchBox.height, kindButton.height, countText.implicitHeight)

            CardShape {
                id: searchBox
                anchors.verticalCenter: parent.verticalCenter
                width: 240
                height: 30
                radius: 8
                borderInside: true
                color: Qt.rgba(1, 1, 1, 0.04)
                borderWidth: 1
                borderColor: AdminTheme.faint
                SymbolIcon {
                    id: glass
                    x: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12; height: 12
                    pointSize: 11
                    name: "magnifyingglass"
                    color: AdminTheme.muted
                }
                TextInput {
                    id: searchInput
                    objectName: "eventsSearch"
                    x: glass.x + glass.width + 7
                    anchors.verticalCenter: parent.verticalCenter
                    width: searchBox.width - x - 10
                    clip: true
                    text: vm.search
                    onTextEdited: vm.search = text
                    font: AppFont.appFont(12, AppFont.Regular)
                    color: "white"
                    selectionColor: Qt.rgba(0.95, 0.71, 0.27, 0.45)
                    selectByMouse: true
                    Accessible.role: Accessible.EditableText
                    Accessible.name: "Search events by email"
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: searchInput.text.length === 0
                        text: "Search email"
                        textFormat: Text.PlainText
                        font: searchInput.font
                        color: AdminTheme.muted
                    }
                }
            }

            Item {
                id: kindButton
                objectName: "eventsKindButton"
                x: searchBox.width + 12
                anchors.verticalCenter: parent.verticalCenter
                width: kindRow.implicitWidth
                height: 30
                Accessible.role: Accessible.ButtonMenu
                Accessible.name: vm.filterLabel
                Accessible.onPressAction: kindMenu.popup(kindButton, 0, kindButton.height)
                Row {
                    id: kindRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 13; height: 13
                        pointSize: 12
                        name: "line.3.horizontal.decrease"
                        color: "white"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: vm.filterLabel
                        textFormat: Text.PlainText
                        font: AppFont.appFont(12, AppFont.Medium)
                        color: "white"
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: kindMenu.popup(kindButton, 0, kindButton.height)
                }
                ObsidianMenu {
                    id: kindMenu
                    objectName: "eventsKindMenu"
                    ObsidianMenuItem { text: "All events"; onTriggered: vm.kindIndex = -1 }
                    ObsidianMenuSeparator {}
                    Instantiator {
                        model: vm.kindLabels
                        delegate: ObsidianMenuItem {
                            required property var modelData
                            required property int index
                            text: modelData
                            onTriggered: vm.kindIndex = index
                        }
                        onObjectAdded: (index, object) => kindMenu.insertItem(index + 2, object)
                        onObjectRemoved: (index, object) => kindMenu.removeItem(object)
                    }
                }
            }

            Text {
                id: countText
                objectName: "eventsCountLine"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: vm.countLine
                textFormat: Text.PlainText
                font: AppFont.appFont(11, AppFont.Regular)
                color: AdminTheme.muted
            }
        }

        AdminPanel {
            id: logPanel
            objectName: "eventsLog"
            width: parent.width
            title: "Event log"
            subtitle: "Up to the latest 200 events. Values that changed are never shown, only what changed."
            AdminEmpty {
                visible: vm.count === 0
                width: parent.width
                text: "No events match."
            }
            Item {
                id: logArea
                width: parent.width
                height: vm.count * page.rowHeight
                visible: vm.count > 0

                // The part of the log inside the page area's view, in the log's own coordinates;
                // the whole log when the page is not in a scrolling area.
                readonly property real viewTop: {
                    if (!page.scroller)
                        return 0
                    // Read so the band follows scrolling and layout changes above the log.
                    // Reached through a plain Item; the item there has this property.
                    page.scroller.contentY; page.scroller.height; page.y; logPanel.y; logPanel.height; y // qmllint disable type
                    return logArea.mapFromItem(page.scroller, 0, 0).y
                }
                readonly property real viewBottom: page.scroller ? viewTop + page.scroller.height : height
                readonly property real bandTop: Math.max(0, Math.min(height, viewTop))
                readonly property real bandBottom: Math.max(bandTop, Math.min(height, viewBottom))

                ListView {
                    id: logList
                    objectName: "eventsList"
                    anchors.fill: parent
                    interactive: false
                    cacheBuffer: 0
                    // Rows are made only inside the band in view.
                    displayMarginBeginning: -logArea.bandTop
                    displayMarginEnd: -(logArea.height - logArea.bandBottom)
                    currentIndex: -1
                    highlightFollowsCurrentItem: false
                    model: vm.rows
                    delegate: Item {
                        id: logRow
                        required property int index
                        required property string kindLabel
                        required property int tone
                        required property string email
                        required property string detail
                        required property string dateText
                        width: logList.width
                        height: page.rowHeight
                        AdminDivider { visible: logRow.index > 0; width: logRow.width }
                        AdminEventsRow {
                            y: 1
                            width: logRow.width
                            height: page.rowHeight - 1
                            kindLabel: logRow.kindLabel
                            tone: logRow.tone
                            email: logRow.email
                            detail: logRow.detail
                            dateText: logRow.dateText
                        }
                    }
                }
            }
        }
    }
}
