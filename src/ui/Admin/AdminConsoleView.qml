import QtQuick
import QtQuick.Window
import Sarvel

// The admin console: its own sidebar of pages, a top bar with the page's title, the live state,
// the chart window and Refresh, and the selected page over the one reply the admin service holds.
// It takes the whole window; its state and refresh loop live only as long as it does.
Rectangle {
    id: root
    objectName: "adminConsole"
    // The window shows the console and is open; the live loop and every request stop otherwise.
    property bool open: false
    readonly property alias model: consoleModel
    color: AdminTheme.bg

    AdminConsoleModel {
        id: consoleModel
        shown: root.open && root.visible && root.Window.visibility !== Window.Hidden
    }

    Shortcut {
        sequence: "Ctrl+R"
        enabled: consoleModel.shown && !consoleModel.loading
        onActivated: consoleModel.refresh()
    }

    // The pages by title, each in its own file; a page not in this build shows nothing.
    readonly property var pageFiles: ({
        "Overview": "AdminOverviewPage.qml",
        "Analytics": "AdminAnalyticsPage.qml",
        "Users": "AdminUsersPage.qml",
        "Integrations": "AdminIntegrationsPage.qml",
        "AI & Usage": "AdminUsagePage.qml",
        "System Health": "AdminHealthPage.qml",
        "Events & Logs": "AdminEventsPage.qml",
        "Security": "AdminSecurityPage.qml",
        "Admin Settings": "AdminSettingsPage.qml"
    })

    // --- Sidebar
    // It and its line start at the foot of the window's title strip, whose menus reach past the
    // sidebar's width: no edge runs through a menu title.
    Rectangle {
        id: sidebar
        objectName: "adminSidebar"
        width: 236
        anchors { left: parent.left; top: parent.top; topMargin: WindowTitleBar.height; bottom: parent.bottom }
        color: AdminTheme.sidebar

        Row {
            id: header
            x: 18; y: 0
            spacing: 10
            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 20; height: 20
                pointSize: 18
                name: "lock.shield.fill"
                color: AdminTheme.amber
                Accessible.ignored: true
            }
            Column {
                Text {
                    text: "Sarvel"
                    textFormat: Text.PlainText
                    font: AppFont.appFont(15, AppFont.Bold)
                    color: "white"
                }
                Text {
                    text: "Control room"
                    textFormat: Text.PlainText
                    font: AppFont.appFont(11, AppFont.Medium)
                    color: AdminTheme.amber
                    opacity: 0.9
                }
            }
        }

        Flickable {
            id: sections
            anchors { top: header.bottom; topMargin: 18; left: parent.left; right: parent.right }
            height: Math.max(0, Math.min(contentHeight, foot.y - 12 - y))
            contentHeight: groups.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: groups
                width: sections.width
                spacing: 14
                Repeater {
                    model: consoleModel.groups
                    delegate: Column {
                        id: entry
                        required property var modelData
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        width: groups.width // qmllint disable unqualified
                        spacing: 2
                        Text {
                            leftPadding: 20; rightPadding: 20; bottomPadding: 4
                            text: entry.modelData.label
                            textFormat: Text.PlainText
                            font: AppFont.appFont(11, AppFont.Semibold)
                            color: AdminTheme.muted
                        }
                        Repeater {
                            model: entry.modelData.pages
                            delegate: SidebarItem {
                                required property var modelData
                                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                                shell: consoleModel // qmllint disable unqualified
                                page: modelData.page
                                icon: modelData.icon
                            }
                        }
                    }
                }
            }
        }

        Column {
            id: foot
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            SidebarItem {
                shell: consoleModel
                page: consoleModel.settingsPage
                icon: "slider.horizontal.3"
            }
            Item {
                width: foot.width
                height: back.height + 28
                PlainButton {
                    id: back
                    objectName: "adminBack"
                    x: 14; y: 14
                    width: parent.width - 28
                    height: backRow.implicitHeight + 18
                    accessibleName: "Back to Sarvel"
                    onClicked: consoleModel.leave()
                    CardShape {
                        anchors.fill: parent
                        radius: 8
                        borderInside: true
                        color: "transparent"
                        borderWidth: 1
                        borderColor: AdminTheme.line
                        Row {
                            id: backRow
                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 13; height: 13
                                pointSize: 12
                                name: "arrow.uturn.backward"
                                color: Qt.rgba(1, 1, 1, 0.8)
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Back to Sarvel"
                                textFormat: Text.PlainText
                                font: AppFont.appFont(12, AppFont.Semibold)
                                color: Qt.rgba(1, 1, 1, 0.8)
                            }
                        }
                    }
                }
            }
        }
    }

    component SidebarItem: Item {
        id: item
        property AdminConsoleModel shell
        property string page
        property string icon
        readonly property bool selected: shell !== null && shell.page === page
        readonly property var badge: shell ? shell.badges[page] : undefined
        width: 236
        height: button.height
        PlainButton {
            id: button
            objectName: "adminPage:" + item.page
            x: 8
            width: item.width - 16
            height: rowContent.implicitHeight + 16
            focusRadius: 9
            accessibleName: item.page
            Accessible.selected: item.selected
            onClicked: item.shell.page = item.page
            CardShape {
                anchors.fill: parent
                radius: 9
                borderInside: true
                color: item.selected ? Qt.rgba(1, 1, 1, 0.07) : "transparent"
                borderWidth: item.selected ? 1 : 0
                borderColor: Qt.rgba(1, 1, 1, 0.12)
                Row {
                    id: rowContent
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 24
                    spacing: 10
                    Item {
                        width: 18; height: 18
                        anchors.verticalCenter: parent.verticalCenter
                        SymbolIcon {
                            anchors.centerIn: parent
                            width: 15; height: 15
                            pointSize: 14
                            name: item.icon
                            color: item.selected ? AdminTheme.amber : Qt.rgba(1, 1, 1, 0.6)
                            Accessible.ignored: true
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: rowContent.width - 28 - (badgeText.visible ? badgeText.implicitWidth + 10 : 0)
                        text: item.page
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: AppFont.appFont(13, item.selected ? AppFont.Semibold : AppFont.Medium)
                        color: item.selected ? "white" : Qt.rgba(1, 1, 1, 0.75)
                    }
                    Text {
                        id: badgeText
                        objectName: "adminBadge:" + item.page
                        visible: item.badge !== undefined
                        anchors.verticalCenter: parent.verticalCenter
                        text: item.badge ? item.badge.text : ""
                        textFormat: Text.PlainText
                        font: AppFont.appFont(11, AppFont.Semibold)
                        color: !item.badge ? AdminTheme.muted
                             : AdminTheme.toneColor(item.badge.tone)
                    }
                }
            }
        }
    }

    Rectangle {
        id: sidebarLine
        anchors { left: sidebar.right; top: sidebar.top; bottom: parent.bottom }
        width: 1
        color: AdminTheme.faint
    }

    // --- Main column
    Item {
        id: main
        anchors { left: sidebarLine.right; right: parent.right; top: parent.top; bottom: parent.bottom }

        Item {
            id: topBar
            objectName: "adminTopBar"
            x: 28; y: 30
            width: main.width - 56
            height: Math.max(titles.implicitHeight, controls.implicitHeight)
            Column {
                id: titles
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, topBar.width - controls.implicitWidth - 16)
                spacing: 3
                Text {
                    objectName: "adminPageTitle"
                    width: parent.width
                    text: consoleModel.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: AppFont.appFont(20, AppFont.Bold)
                    color: "white"
                }
                Text {
                    width: parent.width
                    text: consoleModel.subtitle
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: AppFont.appFont(12, AppFont.Regular)
                    color: AdminTheme.muted
                }
            }
            Row {
                id: controls
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 16
                AdminStatus {
                    id: live
                    objectName: "adminLive"
                    visible: consoleModel.autoRefresh
                    anchors.verticalCenter: parent.verticalCenter
                    state: "good"
                    text: "Live"
                    HoverHandler { id: liveHover }
                    SarvelToolTip { shown: liveHover.hovered; text: "Refreshing every second"; delay: 600 }
                }
                Text {
                    objectName: "adminUpdated"
                    visible: !consoleModel.autoRefresh && text.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: consoleModel.updatedText
                    textFormat: Text.PlainText
                    font: AppFont.appFont(11, AppFont.Regular)
                    color: AdminTheme.muted
                }
                SegmentedPicker {
                    objectName: "adminRange"
                    anchors.verticalCenter: parent.verticalCenter
                    tone: SegmentedPicker.Compact
                    labels: consoleModel.rangeLabels
                    currentIndex: consoleModel.rangeIndex
                    onPicked: (index) => consoleModel.rangeIndex = index
                    HoverHandler { id: rangeHover }
                    SarvelToolTip { shown: rangeHover.hovered; text: "Time window for charts and comparisons"; delay: 600 }
                }
                PlainButton {
                    id: refresh
                    objectName: "adminRefresh"
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: !consoleModel.loading
                    focusRadius: height / 2
                    accessibleName: consoleModel.refreshLabel
                    onClicked: consoleModel.refresh()
                    CardShape {
                        implicitWidth: refreshRow.implicitWidth + 24
                        implicitHeight: refreshRow.implicitHeight + 12
                        radius: height / 2
                        color: AdminTheme.amber
                        opacity: refresh.enabled ? 1 : 0.6
                        Row {
                            id: refreshRow
                            anchors.centerIn: parent
                            spacing: 6
                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 12; height: 12
                                pointSize: 11
                                name: "arrow.clockwise"
                                color: "black"
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: consoleModel.refreshLabel
                                textFormat: Text.PlainText
                                font: AppFont.appFont(12, AppFont.Semibold)
                                color: "black"
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            id: topLine
            y: topBar.y + topBar.height + 16
            width: main.width
            height: 1
            color: AdminTheme.faint
        }

        Flickable {
            id: scroller
            objectName: "adminPageArea"
            anchors { left: parent.left; right: parent.right; top: topLine.bottom; bottom: parent.bottom }
            contentWidth: width
            contentHeight: pageColumn.implicitHeight + 56
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            // Each page opens at its top, wherever the page before was scrolled to.
            Connections {
                target: consoleModel
                function onPageChanged() {
                    scroller.cancelFlick()
                    scroller.contentY = 0
                }
            }

            Column {
                id: pageColumn
                width: Math.max(0, Math.min(scroller.width - 56, 1240))
                x: (scroller.width - width) / 2
                y: 28
                spacing: 16

                Row {
                    objectName: "adminError"
                    visible: consoleModel.errorText.length > 0
                    width: parent.width
                    spacing: 6
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 13; height: 13
                        pointSize: 12
                        name: "exclamationmark.triangle"
                        color: AdminTheme.amber
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 19
                        text: consoleModel.errorText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: AppFont.appFont(12, AppFont.Medium)
                        color: AdminTheme.amber
                    }
                }

                Item {
                    objectName: "adminLoading"
                    visible: !consoleModel.hasReply
                    width: parent.width
                    height: Math.max(300, loadingColumn.implicitHeight)
                    Column {
                        id: loadingColumn
                        anchors.centerIn: parent
                        spacing: 10
                        LogoTraceLoader {
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: consoleModel.loading
                            loading: true
                            size: 16
                            strokeWidth: 9
                            loopDurationSeconds: 1.4
                            fillFadeSeconds: 0.35
                            ariaLabel: "Loading"
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: consoleModel.loadingText
                            textFormat: Text.PlainText
                            font: AppFont.appFont(12, AppFont.Regular)
                            color: AdminTheme.muted
                        }
                    }
                }

                Loader {
                    id: pageLoader
                    objectName: "adminPage"
                    visible: consoleModel.hasReply
                    active: consoleModel.hasReply
                    width: parent.width
                    // A loader's item is a plain object to the linter; the view it loads has this.
                    height: item ? item.implicitHeight : 0 // qmllint disable type
                    source: root.pageFiles[consoleModel.page] || ""
                    onLoaded: {
                        // A loader's item is a plain object to the linter; the view it loads has this.
                        if (item.openPage) // qmllint disable type
                            item.openPage.connect((key) => consoleModel.page = key)
                    }
                    Binding {
                        target: pageLoader.item
                        when: pageLoader.item !== null
                        property: "width"
                        value: pageLoader.width
                        restoreMode: Binding.RestoreNone
                    }
                    Binding {
                        target: pageLoader.item
                        when: pageLoader.item !== null
                        property: "rangeDays"
                        value: consoleModel.rangeDays
                        restoreMode: Binding.RestoreNone
                    }
                }
            }
        }

        GradualBlurBottom {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 96
            cornerRadius: 0
            flickable: scroller
        }
    }
}
