pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Sarvel

// The session set-up card: the goal, where you'll work and how long, then the start button.
// With `showsCard` it draws its own card; otherwise each section sits in a framed panel.
Item {
    id: view
    property bool showsCard: true
    readonly property alias viewModel: card
    readonly property color accent: SquircleTokens.accentColor(MeboAppStateManager.selectedTab)
    signal started()

    implicitWidth: 560
    implicitHeight: stack.implicitHeight + (showsCard ? 48 : 0)

    SessionSetupModel {
        id: card
        // The modal closes once its session starts.
        closesOnStart: true
        onStarted: view.started()
        onFocusGoalFieldRequested: goalField.focusField()
    }
    Component.onCompleted: card.appeared()
    Component.onDestruction: card.disappeared()

    InnerObsidianCard {
        visible: view.showsCard
        anchors.fill: parent
        cornerRadius: 22
    }

    Column {
        id: stack
        x: view.showsCard ? 24 : 0
        y: view.showsCard ? 24 : 0
        width: view.width - 2 * x
        spacing: view.showsCard ? 16 : 12

        // --- What are you working on?
        SetupPanel {
            width: parent.width
            framed: !view.showsCard
            Column {
                width: parent.width
                spacing: 10
                Item {
                    id: goalRow
                    // Where the heading and the picker, both whole, do not fit side by side, the
                    // picker goes under the heading; it is never cut or pressed into the border.
                    readonly property bool stacked: sourcePicker.measured
                                                    && goalHeading.implicitWidth + 12 + sourcePicker.implicitWidth > width
                    width: parent.width
                    height: stacked ? goalHeading.implicitHeight + 8 + sourcePicker.implicitHeight
                                    : Math.max(goalHeading.implicitHeight, sourcePicker.implicitHeight)
                    SectionLabel {
                        id: goalHeading
                        y: goalRow.stacked ? 0 : (goalRow.height - height) / 2
                        text: "What are you working on?"
                    }
                    JellyRadioPicker {
                        id: sourcePicker
                        objectName: "goalSourcePicker"
                        anchors.right: parent.right
                        y: goalRow.stacked ? goalHeading.implicitHeight + 8 : (goalRow.height - height) / 2
                        width: Math.min(implicitWidth, goalRow.stacked ? parent.width : parent.width - goalHeading.implicitWidth - 12)
                        items: card.goalSources
                        selection: card.goalSource
                        label: "Goal source"
                        onPicked: (value) => card.goalSource = value
                    }
                }
                Item {
                    id: fields
                    width: parent.width
                    height: card.goalFromAssignment ? assignmentField.height : manualField.height
                    AssignmentField {
                        id: assignmentField
                        width: parent.width
                        model: card
                        accent: view.accent
                        opacity: card.goalFromAssignment ? 1 : 0
                        visible: opacity > 0
                        Behavior on opacity { enabled: !Motion.reduceMotion; NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
                    }
                    Column {
                        id: manualField
                        width: parent.width
                        spacing: 6
                        opacity: card.goalFromAssignment ? 0 : 1
                        visible: opacity > 0
                        Behavior on opacity { enabled: !Motion.reduceMotion; NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
                        Item {
                            width: parent.width
                            height: Math.max(goalField.height, rephraseButton.visible ? rephraseButton.height : 0) + 20
                            FieldBackground { anchors.fill: parent }
                            GoalTextField {
                                id: goalField
                                objectName: "goalField"
                                x: 12
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 24 - (rephraseButton.visible ? rephraseButton.width + 8 : 0)
                                height: implicitHeight
                                placeholderText: "e.g. Write the introduction for my history paper"
                                text: card.manualGoal
                                editable: !card.isRephrasing
                                accessibleName: "Session goal"
                                onEdited: (text) => card.manualGoal = text
                            }
                            RephraseButton {
                                id: rephraseButton
                                anchors.right: parent.right
                                anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                visible: card.showsRephraseButton
                                model: card
                                accent: view.accent
                            }
                        }
                        Row {
                            visible: card.hasRephraseError
                            width: parent.width
                            spacing: 8
                            Text {
                                id: notice
                                objectName: "rephraseNotice"
                                width: Math.min(implicitWidth, parent.width - (openSettings.visible ? openSettings.width + 8 : 0))
                                text: card.rephraseErrorText
                                textFormat: Text.PlainText
                                font: AppFont.appFont(11)
                                color: SquircleTokens.textGold
                                wrapMode: Text.WordWrap
                            }
                            Text {
                                id: openSettings
                                visible: card.rephraseErrorOffersSettings
                                text: "Open Settings"
                                font.family: AppFont.appFont(11, AppFont.Semibold).family
                                font.pixelSize: 11
                                font.weight: Font.DemiBold
                                font.underline: true
                                color: "white"
                                Accessible.role: Accessible.Button
                                Accessible.name: text
                                Accessible.onPressAction: card.openSettings()
                                TapHandler { onTapped: card.openSettings() }
                            }
                        }
                    }
                }
            }
        }
        SectionDivider { visible: view.showsCard; width: parent.width }

        // --- Where you'll work
        SetupPanel {
            width: parent.width
            framed: !view.showsCard
            Column {
                width: parent.width
                spacing: 8
                SectionLabel { text: "Where you'll work" }
                Row {
                    width: parent.width
                    spacing: 12
                    topPadding: 4
                    bottomPadding: 4
                    WorkspaceLogo {
                        kind: card.logoKind
                        icon: card.logoIcon
                        webProps: card.logoProps
                        accent: view.accent
                    }
                    WrapLayout {
                        objectName: "workspaceTiles"
                        width: parent.width - 56
                        height: implicitHeight
                        spacing: 8
                        rowSpacing: 8
                        topPadding: 6
                        bottomPadding: 6
                        Accessible.name: "Where you'll work"
                        Repeater {
                            model: card.tiles
                            delegate: WorkspaceAppTile {
                                accent: view.accent
                                onClicked: card.selectedWorkspaceApp = name
                            }
                        }
                        EditLineupTile {
                            objectName: "editLineupTile"
                            onClicked: WorkspaceLineup.presentEditor()
                        }
                    }
                }
            }
        }
        SectionDivider { visible: view.showsCard; width: parent.width }

        // --- How long
        SetupPanel {
            width: parent.width
            framed: !view.showsCard
            Column {
                width: parent.width
                spacing: 14
                Item {
                    width: parent.width
                    height: minutes.implicitHeight
                    SectionLabel { y: minutes.y + minutes.baselineOffset - baselineOffset; text: "How long" }
                    Row {
                        anchors.right: parent.right
                        spacing: 6
                        RollingMinutes {
                            id: minutes
                            objectName: "durationMinutes"
                            model: card
                            value: card.selectedDurationMinutes
                            font: AppFont.appFont(22, AppFont.Bold)
                            color: "white"
                        }
                        Text {
                            anchors.baseline: minutes.baseline
                            text: "min"
                            font: AppFont.appFont(13, AppFont.Medium)
                            color: Ink.textTertiary
                            Accessible.ignored: true
                        }
                    }
                }
                AccentSlider {
                    objectName: "durationSlider"
                    width: parent.width
                    accent: view.accent
                    from: 5; to: 120; stepSize: 5
                    value: card.selectedDurationMinutes
                    Accessible.name: "Session duration in minutes"
                    Accessible.description: card.durationAccessibleValue
                    onMoved: card.setDurationFromSlider(value)
                }
                AdaptiveTimeToggle { width: parent.width }
            }
        }

        // --- Footer
        Item {
            width: parent.width
            height: Math.max(startButton.height, startHint.visible ? startHint.height : 0) + (view.showsCard ? 0 : 6)
            Text {
                id: startHint
                objectName: "startHint"
                anchors.verticalCenter: startButton.verticalCenter
                // Beside the button, never under it: a narrow card wraps the hint.
                width: Math.min(implicitWidth, parent.width - startButton.width - 10)
                visible: text.length > 0
                text: card.hint
                font: AppFont.appFont(11)
                color: Ink.textFaint
                wrapMode: Text.WordWrap
            }
            BorderGlowButton {
                id: startButton
                objectName: "startButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                accent: view.accent
                isProminent: true
                enabled: card.canPressStart
                opacity: card.canPressStart ? 1 : 0.45
                Accessible.name: card.buttonAccessibleLabel
                Accessible.description: card.buttonAccessibleHint
                onClicked: card.start()
                Row {
                    leftPadding: 18; rightPadding: 18; topPadding: 9; bottomPadding: 9
                    spacing: 8
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12; height: 12
                        name: card.buttonSymbol
                        pointSize: 12
                        color: "white"
                    }
                    Text {
                        text: card.buttonTitle
                        textFormat: Text.PlainText
                        font: AppFont.appFont(13, AppFont.Bold)
                        color: "white"
                    }
                }
            }
        }
    }

    // The link sheet takes the keys while it is open (Escape cancels it) and hands them back to
    // the card when it goes, so Escape reaches the modal around the card again.
    Popup {
        id: linkSheet
        objectName: "setupLinkSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        // A sheet in the window's layers: it gives the keyboard back to its opener as it closes.
        KeyLayer { open: linkSheet.visible; scope: linkSheet.contentItem }
        focus: true
        padding: 0
        background: null
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
        contentItem: LinkCanvasSheet { focus: true; onCloseRequested: linkSheet.close() }
        onClosed: view.forceActiveFocus()
    }
    Connections {
        target: assignmentField
        function onLinkRequested() { linkSheet.open() }
    }
}
