import QtQuick
import Sarvel

// The assistant page: one scrolling column with the header and its history button, the aurora,
// the status line, the notice, proposal card or microphone button, the error line, the type
// field, the running conversation and the options. Every rule comes from the page model; the
// page ends the conversation when it leaves the screen.
Item {
    id: page
    readonly property color accent: SquircleTokens.accentColor("assistant")
    readonly property alias viewModel: pageModel
    readonly property alias optionsModel: optionsData
    // The conversation history panel, handed in by the window; none: no panel opens.
    property Component historyPanel: Component { AssistantHistoryPanel {} }

    objectName: "assistantView"
    // What the first screen takes besides the aurora: the column's top margin, the header, the
    // status line, the control under it, the error line and the type field, with the spacing.
    readonly property real firstScreenRest: {
        const gap = Spacing.l
        const control = noticeCard.visible ? noticeCard.height : proposalCard.visible ? proposalCard.height : micArea.height
        return PageWidth.margin + header.height + 2 * gap + statusBox.height + gap + control
                + (errorLine.visible ? gap + errorLine.height : 0) + (fieldSlot.visible ? gap + fieldSlot.height : 0)
    }

    AssistantPageModel { id: pageModel }
    AssistantOptionsModel { id: optionsData }
    AssistantEscapeFilter { id: escapeFilter; model: pageModel; guards: SessionGuards }

    Component.onCompleted: {
        escapeFilter.install()
        pageModel.appear()
    }
    Component.onDestruction: {
        pageModel.disappear()
        escapeFilter.remove()
    }
    // A window closed to the tray takes the page off screen with it.
    Connections {
        target: page.Window.window
        function onVisibleChanged() {
            if (page.Window.window.visible) {
                escapeFilter.install()
                pageModel.appear()
            } else {
                pageModel.disappear()
                escapeFilter.remove()
            }
        }
    }

    // Return confirms a waiting proposal while no text field holds the keys.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: pageModel.control === AssistantPageModel.Proposal && SessionGuards.pageHasTheKeys
                 // Reached through a plain Item; the item there has this property.
                 && !(page.Window.activeFocusItem && page.Window.activeFocusItem.cursorPosition !== undefined) // qmllint disable type
        onActivated: pageModel.confirmProposal()
    }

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
            maxWidth: PageWidth.reading

            PageHeader {
                id: header
                title: "Assistant"
                subtitle: "Talk to Sarvel about your work. It plans and starts sessions, knows what's due, and keeps you going."
                Item {
                    visible: pageModel.showsHistoryButton
                    implicitWidth: visible ? historyButton.implicitWidth : 0
                    implicitHeight: visible ? historyButton.implicitHeight + 6 : 0
                    BorderGlowButton {
                        id: historyButton
                        objectName: "historyButton"
                        y: 6
                        accent: page.accent
                        isProminent: false
                        accessibleName: pageModel.historyAccessibleName
                        onClicked: pageModel.toggleHistory()
                        Row {
                            leftPadding: 18; rightPadding: 18; topPadding: 8; bottomPadding: 8
                            spacing: 6
                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 14; height: 14
                                name: "clock.arrow.circlepath"
                                color: "white"
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "History"
                                font: AppFont.appFont(14, AppFont.Bold)
                                color: "white"
                            }
                        }
                        HoverHandler { id: historyHover }
                        SarvelToolTip { shown: historyHover.hovered; text: "Your saved conversations, by day" }
                    }
                }
            }

            AssistantAurora {
                id: aurora
                objectName: "assistantAurora"
                width: pageColumn.columnWidth
                // Less in a short window, so that the controls under it are seen at once.
                height: pageModel.auroraHeightFor(scroll.height, page.firstScreenRest)
                props: pageModel.auroraProps
                shownOpacity: pageModel.auroraOpacity
                fadeMs: pageModel.auroraFadeMs
            }

            Item {
                id: statusBox
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(480, pageColumn.columnWidth)
                height: Math.max(40, statusLine.implicitHeight)
                Text {
                    id: statusLine
                    objectName: "statusLine"
                    anchors.centerIn: parent
                    width: parent.width
                    text: pageModel.statusText
                    textFormat: Text.PlainText
                    font: AppFont.appFont(15, AppFont.Semibold)
                    color: Ink.textBody
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            AssistantNoticeCard {
                id: noticeCard
                objectName: "noKeyNotice"
                visible: pageModel.control === AssistantPageModel.Notice
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(460, pageColumn.columnWidth)
                text: pageModel.noticeText
                actionTitle: pageModel.noticeAction
                onTriggered: pageModel.openSettings()
            }

            AssistantProposalCard {
                id: proposalCard
                objectName: "proposalCard"
                visible: pageModel.control === AssistantPageModel.Proposal
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(460, pageColumn.columnWidth)
                accent: page.accent
                question: pageModel.proposalText
                confirmTitle: pageModel.proposalButton
                showsHint: pageModel.showsProposalHint
                onConfirmed: pageModel.confirmProposal()
                onDeclined: pageModel.declineProposal()
            }

            // The microphone button; its hold-key hint hangs under it in the 18 below.
            Item {
                id: micArea
                objectName: "micArea"
                visible: pageModel.control === AssistantPageModel.Mic
                anchors.horizontalCenter: parent.horizontalCenter
                width: micButton.implicitWidth
                height: visible ? micButton.implicitHeight + 18 : 0
                BorderGlowButton {
                    id: micButton
                    objectName: "micButton"
                    accent: page.accent
                    isProminent: true
                    accessibleName: pageModel.micTitle
                    Accessible.description: pageModel.micAccessibleValue
                    onClicked: pageModel.pressMic()
                    Row {
                        leftPadding: 26; rightPadding: 26; topPadding: 11; bottomPadding: 11
                        spacing: 8
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 14; height: 14
                            name: pageModel.micSymbol
                            color: "white"
                        }
                        Text {
                            objectName: "micTitle"
                            anchors.verticalCenter: parent.verticalCenter
                            text: pageModel.micTitle
                            font: AppFont.appFont(14, AppFont.Bold)
                            color: "white"
                        }
                    }
                    HoverHandler { id: micHover }
                    SarvelToolTip { shown: micHover.hovered; text: pageModel.micToolTip }
                }
                Text {
                    objectName: "holdHint"
                    visible: text.length > 0
                    anchors.horizontalCenter: micButton.horizontalCenter
                    anchors.bottom: micButton.bottom
                    anchors.bottomMargin: -24
                    text: pageModel.holdHint
                    font: AppFont.appFont(11, AppFont.Regular)
                    color: Ink.textCaption
                }
            }

            Text {
                id: errorLine
                objectName: "errorLine"
                visible: text.length > 0
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(440, pageColumn.columnWidth)
                text: pageModel.errorText
                textFormat: Text.PlainText
                font: AppFont.appFont(12, AppFont.Regular)
                color: Ink.textSecondary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            // The type field, 16 below what stands above it.
            Item {
                id: fieldSlot
                visible: pageModel.showsTypeField
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(460, pageColumn.columnWidth)
                height: visible ? 16 + fieldCard.height : 0
                Item {
                    id: fieldCard
                    objectName: "typeField"
                    y: 16
                    width: parent.width
                    height: typed.implicitHeight + 40
                    opacity: pageModel.typeFieldEnabled ? 1 : 0.5
                    InnerObsidianCard { anchors.fill: parent; cornerRadius: 16 }
                    TextInput {
                        id: typed
                        objectName: "typeInput"
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 32
                        enabled: pageModel.typeFieldEnabled
                        font: AppFont.appFont(13, AppFont.Regular)
                        color: "white"
                        selectionColor: Qt.rgba(page.accent.r, page.accent.g, page.accent.b, 0.45)
                        selectedTextColor: "white"
                        clip: true
                        Accessible.role: Accessible.EditableText
                        Accessible.name: "Or type here and press Return"
                        onAccepted: {
                            pageModel.send(text)
                            text = ""
                        }
                        Text {
                            objectName: "typePlaceholder"
                            visible: typed.text.length === 0
                            text: "Or type here and press Return"
                            font: typed.font
                            color: Ink.textHint
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.IBeamCursor
                        onPressed: (mouse) => { typed.forceActiveFocus(); mouse.accepted = false }
                    }
                }
            }

            AssistantConversationCard {
                objectName: "conversationCard"
                visible: pageModel.showsConversation
                width: pageColumn.columnWidth
                accent: page.accent
                messages: pageModel.conversation
                onNewChat: pageModel.newChat()
            }

            AssistantOptionsCard {
                objectName: "optionsCard"
                visible: pageModel.showsOptions
                width: pageColumn.columnWidth
                accent: page.accent
                options: optionsData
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

    // The history panel over the trailing edge: in from the edge while fading, or only fading
    // with Reduce Motion; fresh each time it opens.
    Item {
        id: historySlot
        objectName: "historySlot"
        anchors.fill: parent
        anchors.margins: 12
        readonly property bool wanted: pageModel.historyOpen && page.historyPanel !== null
        property bool alive: false
        property real shift: 0
        visible: alive

        onWantedChanged: {
            if (wanted) {
                closing.stop()
                alive = true
                shift = pageModel.reduceMotion ? 0 : width / 3
                opacity = 0
                opening.start()
            } else if (alive) {
                opening.stop()
                closing.start()
            }
        }

        ParallelAnimation {
            id: opening
            NumberAnimation { target: historySlot; property: "opacity"; to: 1; duration: Motion.durationWhen(pageModel.reduceMotion, 400, 200); easing.type: Easing.OutCubic }
            NumberAnimation { target: historySlot; property: "shift"; to: 0; duration: Motion.durationWhen(pageModel.reduceMotion, 400); easing.type: Easing.OutBack; easing.overshoot: 0.6 }
        }
        SequentialAnimation {
            id: closing
            ParallelAnimation {
                NumberAnimation { target: historySlot; property: "opacity"; to: 0; duration: Motion.durationWhen(pageModel.reduceMotion, 300, 200); easing.type: Easing.InCubic }
                NumberAnimation { target: historySlot; property: "shift"; to: pageModel.reduceMotion ? 0 : historySlot.width / 3; duration: Motion.durationWhen(pageModel.reduceMotion, 300); easing.type: Easing.InCubic }
            }
            // ScriptAction's script is a script; the linter of Qt 6.4 reads it as a binding.
            ScriptAction { script: historySlot.alive = false } // qmllint disable type
        }

        Loader {
            id: historyLoader
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            anchors.rightMargin: -historySlot.shift
            active: historySlot.alive
            sourceComponent: page.historyPanel
            onLoaded: {
                // A loader's item is a plain object to the linter; the view it loads has this.
                if (item.isOpen !== undefined) // qmllint disable type
                    item.isOpen = Qt.binding(() => pageModel.historyOpen)
            }
        }
        // The panel closing itself.
        Connections {
            target: historyLoader.item
            ignoreUnknownSignals: true
            function onIsOpenChanged() {
                // A loader's item is a plain object to the linter; the view it loads has this.
                if (historyLoader.item && !historyLoader.item.isOpen) // qmllint disable type
                    pageModel.historyOpen = false
            }
            function onCloseRequested() { pageModel.historyOpen = false }
        }
    }
}
