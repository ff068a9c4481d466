import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Sarvel

// The focus page. Before a session: a hero and a column of cards that trade places over the first
// 480 points of scrolling. During one: the timer card with its dial beside the steps.
Item {
    id: page
    readonly property color accent: SquircleTokens.accentColor("focus")
    readonly property alias timerModel: timer

    FocusTimerModel { id: timer }

    component ShieldBadge: Row {
        spacing: 6
        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
        readonly property color primary: timer.isShieldActive ? SquircleTokens.lightened(page.accent, 0.45) : Ink.textCaption // qmllint disable unqualified
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 12; height: 12
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            name: timer.shieldBadgeSymbol // qmllint disable unqualified
            pointSize: 12
            color: parent.primary
        }
        Text {
            objectName: "shieldBadge"
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            text: timer.shieldBadgeText // qmllint disable unqualified
            font: AppFont.appFont(12, AppFont.Bold)
            color: Ink.textBody
        }
    }
    component Header: PageHeader {
        title: "Viror Orurize"
        subtitle: "Deep work session with an optional distraction shield."
        ShieldBadge {}
    }

    Item {
        id: faces
        anchors.fill: parent
        // Under the set-up modal the faces take no pointer: a tap handler beneath an item that
        // took the click still sees it.
        enabled: !MeboAppStateManager.isSessionSetupPresented

        Loader {
            id: sessionFace
            objectName: "sessionFace"
            anchors.fill: parent
            // Kept while it fades out, so the two faces cross-fade.
            active: timer.hasSession || opacity > 0
            opacity: timer.hasSession ? 1 : 0
            Behavior on opacity { enabled: !Motion.reduceMotion; NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
            sourceComponent: Flickable {
                id: sessionScroll
                contentHeight: sessionPage.implicitHeight
                clip: true
                SarvelPage {
                    id: sessionPage
                    width: sessionScroll.width
                    maxWidth: 1160
                    Header { width: parent.width }
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 24
                        readonly property real half: (sessionPage.columnWidth - 24) / 2
                        FocusTimerCard { width: parent.half; showsDial: true }
                        FocusMilestonesCard { width: parent.half }
                    }
                }
                GradualBlurBottom {
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    parent: sessionFace // qmllint disable unqualified
                    anchors.bottom: parent.bottom
                    width: parent.width
                    flickable: sessionScroll
                }
            }
        }

        Loader {
            id: setupFace
            objectName: "setupFace"
            anchors.fill: parent
            active: !timer.hasSession || opacity > 0
            opacity: timer.hasSession ? 0 : 1
            Behavior on opacity { enabled: !Motion.reduceMotion; NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
            sourceComponent: Item {
                id: setup
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                readonly property real contentWidth: timer.contentWidth(width) // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                readonly property real sideInset: timer.sideInset(width) // qmllint disable unqualified
                readonly property real columnWidth: split.columnWidth(contentWidth)
                property real headerHeight: 96
                property real cardsHeight: 0
                property bool hovering: false
                property point hoverPoint

                FocusSplitDriver { id: split }
                // Steps the scroll smoothing only while it is catching up.
                FrameAnimation {
                    running: split.isSmoothing
                    onTriggered: split.tick()
                }

                CardShape {
                    id: heroShape
                    width: hero.width
                    height: hero.height
                    radius: 22
                    color: "white"
                    visible: false
                }
                // The hero: not scrolled, only moved.
                Item {
                    id: hero
                    objectName: "focusHeroFrame"
                    readonly property point offset: split.heroOffset(setup.contentWidth, setup.sideInset, setup.height,
                                                                     setup.headerHeight, split.smoothOffset)
                    x: offset.x
                    y: offset.y
                    width: setup.columnWidth
                    height: split.heroHeight(setup.height, setup.headerHeight)
                    opacity: MeboAppStateManager.isSessionSetupPresented ? 0 : 0.7
                    Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
                    Accessible.ignored: true
                    // A clip is square whatever its radius: the page is masked to the rounded shape.
                    layer.enabled: true
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    layer.effect: GE.OpacityMask { maskSource: heroShape } // qmllint disable unqualified
                    ReactBitsWebView {
                        objectName: "focusHero"
                        anchors.fill: parent
                        page: "dither"
                        props: ({ paperColor: "#ffffff" })
                        readonly property point local: Qt.point(setup.hoverPoint.x - hero.x, setup.hoverPoint.y - hero.y)
                        pointerMode: setup.hovering && split.pointerOnHero(local, setup.contentWidth, setup.height, setup.headerHeight) ? "at" : "outside"
                        pointer: local
                    }
                }

                Flickable {
                    id: scroller
                    objectName: "focusScroller"
                    anchors.fill: parent
                    contentWidth: width
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    contentHeight: timer.scrollHeight(setup.height, setup.headerHeight, setup.cardsHeight) // qmllint disable unqualified
                    clip: true
                    onContentYChanged: split.update(contentY, Motion.reduceMotion)
                    // Cards fade out as they pass under the header.
                    layer.enabled: true
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    layer.effect: GE.OpacityMask { maskSource: headerFade } // qmllint disable unqualified
                    Item {
                        id: column
                        objectName: "focusColumn"
                        readonly property point position: split.columnPosition(setup.contentWidth, setup.sideInset, setup.height,
                                                                               setup.headerHeight, split.rawOffset, split.smoothOffset)
                        x: position.x
                        y: position.y
                        width: setup.columnWidth
                        height: cards.implicitHeight
                        Column {
                            id: cards
                            width: parent.width
                            spacing: 24
                            onImplicitHeightChanged: setup.cardsHeight = implicitHeight
                            FocusTimerCard { width: parent.width; showsDial: false }
                            FocusOwnGoalCard { width: parent.width }
                            CanvasAssignmentsCard { width: parent.width }
                            SessionVideosCard { width: parent.width }
                        }
                    }
                }
                // The scroll layer's mask: clear at the top, opaque below the header. It stays
                // clear down to the end of the header's texts (all but its bottom padding of 16)
                // and fades in only below them, so nothing that passes under the title and the
                // subtitle shows through them.
                Column {
                    id: headerFade
                    objectName: "focusHeaderFade"
                    anchors.fill: parent
                    visible: false
                    layer.enabled: true
                    Rectangle {
                        width: parent.width
                        height: setup.headerHeight
                        gradient: Gradient {
                            GradientStop { position: 0; color: "transparent" }
                            GradientStop { position: Math.max(0, 1 - 16 / Math.max(1, setup.headerHeight)); color: "transparent" }
                            GradientStop { position: 1; color: "black" }
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: Math.max(0, parent.height - setup.headerHeight)
                        color: "black"
                    }
                }
                GradualBlurBottom {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    flickable: scroller
                }

                // The header: it takes no input, so clicks and scrolls reach what lies beneath.
                Item {
                    id: headerLayer
                    objectName: "focusHeader"
                    x: setup.sideInset
                    width: setup.contentWidth
                    height: headerColumn.implicitHeight + 44
                    enabled: false
                    onHeightChanged: setup.headerHeight = height
                    Header {
                        id: headerColumn
                        y: 28
                        width: parent.width
                    }
                }

                HoverHandler {
                    onHoveredChanged: setup.hovering = hovered
                    onPointChanged: setup.hoverPoint = point.position
                }
            }
        }
    }

    Loader {
        objectName: "setupModalLoader"
        anchors.fill: parent
        active: opacity > 0
        opacity: MeboAppStateManager.isSessionSetupPresented ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
        sourceComponent: SessionSetupModal {}
    }

}
