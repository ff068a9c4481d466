import QtQuick
import QtQuick.Controls
import Sarvel

// The habit tracker page: the header with the week's summary, then the set-up card, the empty
// state, or the today and week cards; the editor and the delete confirmation open over it.
Item {
    id: page
    readonly property color accent: SquircleTokens.accentColor("analytics")
    readonly property alias viewModel: pageModel

    objectName: "habitTrackerView"

    HabitTrackerModel { id: pageModel }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: pageColumn.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        SarvelPage {
            id: pageColumn
            width: scroll.width
            maxWidth: PageWidth.wide

            PageHeader {
                title: pageModel.title
                subtitle: pageModel.summaryLine
                Item {
                    visible: pageModel.hasOnboarded
                    implicitWidth: newButton.implicitWidth
                    implicitHeight: visible ? newButton.implicitHeight + 8 : 0
                    BorderGlowButton {
                        id: newButton
                        objectName: "newHabit"
                        y: 8
                        accent: page.accent
                        isProminent: true
                        Accessible.name: "New Habit"
                        onClicked: pageModel.newHabit()
                        Row {
                            leftPadding: 16; rightPadding: 16; topPadding: 8; bottomPadding: 8
                            spacing: 6
                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 12; height: 12
                                name: "plus"
                                color: "white"
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "New Habit"
                                font: AppFont.appFont(13, AppFont.Bold)
                                color: "white"
                            }
                        }
                    }
                }
            }

            Loader {
                width: pageColumn.columnWidth
                active: pageModel.body === HabitTrackerModel.Setup
                visible: active
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                sourceComponent: HabitSetupCard { accent: page.accent } // qmllint disable unqualified
            }

            Item {
                objectName: "habitEmptyState"
                visible: pageModel.body === HabitTrackerModel.Empty
                width: pageColumn.columnWidth
                height: visible ? empty.implicitHeight + 80 : 0
                LuxuryObsidianCard { anchors.fill: parent; cornerRadius: 22 }
                Column {
                    id: empty
                    anchors.centerIn: parent
                    spacing: 12
                    SymbolIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 24; height: 24
                        name: "sparkles"
                        color: page.accent
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "No habits yet"
                        font: AppFont.appFont(16, AppFont.Bold)
                        color: "white"
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Start with one small thing you want to do most days."
                        font: AppFont.appFont(13)
                        color: Ink.textTertiary
                    }
                }
            }

            Loader {
                objectName: "todayCardLoader"
                width: pageColumn.columnWidth
                active: pageModel.showsTodayCard
                visible: active
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                sourceComponent: HabitTodayCard { tracker: pageModel; accent: page.accent } // qmllint disable unqualified
            }

            Loader {
                width: pageColumn.columnWidth
                active: pageModel.body === HabitTrackerModel.Cards
                visible: active
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                sourceComponent: HabitWeekCard { tracker: pageModel; accent: page.accent } // qmllint disable unqualified
            }
        }
    }

    GradualBlurBottom {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 96
        cornerRadius: 24
        flickable: scroll
    }

    // The popups follow the page state; closing one in any way clears that state.
    Connections {
        target: pageModel
        function onEditingChanged() {
            if (pageModel.editing !== null)
                editorPopup.open()
            else
                editorPopup.close()
        }
        function onPendingDeleteChanged() {
            if (pageModel.hasPendingDelete)
                deletePopup.open()
            else
                deletePopup.close()
        }
    }

    // The editor, in the window over the page.
    Popup {
        id: editorPopup
        objectName: "habitEditorPopup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        // A sheet in the window's layers: it gives the keyboard back to its opener as it closes.
        KeyLayer { open: editorPopup.visible; scope: editorPopup.contentItem }
        focus: true
        padding: 0
        width: 560
        // As tall as its form, and no taller than the window leaves it (the form then scrolls).
        // A loader's item is a plain object to the linter; the view it loads has this.
        height: editorLoader.item ? Math.min(editorLoader.item.implicitHeight, parent.height - 48) : 0 // qmllint disable type
        closePolicy: Popup.CloseOnEscape
        onClosed: pageModel.cancelEditing()
        background: Item {}
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
        // An id on a control's own item: Qt makes it at once instead of deferring it; it is shown anyway.
        contentItem: Loader { // qmllint disable deferred-property-id
            id: editorLoader
            active: pageModel.editing !== null
            sourceComponent: HabitEditorSheet {
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                form: pageModel.editing // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                accent: page.accent // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                onCancelled: pageModel.cancelEditing() // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                onSaveRequested: pageModel.saveEditing() // qmllint disable unqualified
            }
        }
    }

    // The delete confirmation.
    Popup {
        id: deletePopup
        objectName: "habitDeletePopup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        // A sheet in the window's layers: it gives the keyboard back to its opener as it closes.
        KeyLayer { open: deletePopup.visible; scope: deletePopup.contentItem }
        focus: true
        padding: 24
        width: 380
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: pageModel.cancelDelete()
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
        background: CardShape {
            radius: 16
            borderInside: true
            color: SquircleTokens.obsidianCard
            borderWidth: 1
            borderColor: Ink.hairline
        }
        contentItem: Column {
            spacing: 14
            Text {
                width: parent.width
                text: pageModel.deleteTitle
                textFormat: Text.PlainText
                font: AppFont.appFont(15, AppFont.Bold)
                color: "white"
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                text: pageModel.deleteMessageText
                font: AppFont.appFont(12)
                color: Ink.textSoft
                wrapMode: Text.WordWrap
            }
            Row {
                anchors.right: parent.right
                spacing: 10
                Button {
                    objectName: "deleteCancel"
                    text: "Cancel"
                    flat: true
                    onClicked: pageModel.cancelDelete()
                    contentItem: Text {
                        text: "Cancel"
                        font: AppFont.appFont(13, AppFont.Semibold)
                        color: Ink.textLabel
                    }
                    // Reached through a plain Item; the item there has this property.
                    background: CardShape { radius: 8; color: Ink.white(parent.hovered ? 0.1 : 0.05) } // qmllint disable type
                }
                Button {
                    objectName: "deleteConfirm"
                    text: pageModel.deleteActionText
                    onClicked: pageModel.confirmDelete()
                    contentItem: Text {
                        text: pageModel.deleteActionText
                        font: AppFont.appFont(13, AppFont.Bold)
                        color: "white"
                    }
                    // Reached through a plain Item; the item there has this property.
                    background: CardShape { radius: 8; color: parent.hovered ? "#d9363e" : "#b3262d" } // qmllint disable type
                }
            }
        }
    }
}
