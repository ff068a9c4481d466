import QtQuick
import QtQuick.Controls
import Sarvel

// The home page: the greeting, the orbital stage with its four metric boxes (or one metric's
// card), and the simple home. The set-up modal floats over the page while it is presented.
Item {
    id: page
    objectName: "dashboardPage"
    readonly property alias model: dashboard
    readonly property color accent: dashboard.accent
    // The kind of the open metric card; Empty when none is open.
    property int expandedAnnotation: DashboardAnnotationsModel.Empty
    property bool greetingAppeared: false

    DashboardModel { id: dashboard }

    // The stage's spring: 0 shows the orb and the boxes, 1 the open card. A change starts from
    // wherever the last one stands.
    StageSpring { id: spring }
    property real stageFrom: 0
    property real stageTo: 0
    property real springSeconds: spring.settleSeconds
    readonly property real stageTravel: spring.travelAt(stageFrom, stageTo, springSeconds)
    // The card's kind stays while the card leaves.
    property int shownCard: DashboardAnnotationsModel.Empty
    NumberAnimation {
        id: springRun
        target: page
        property: "springSeconds"
        from: 0
        to: spring.settleSeconds
        duration: spring.settleSeconds * 1000
    }
    onExpandedAnnotationChanged: {
        // The clock goes back first, so the move starts where the stage stands and never
        // jumps to its end on the way.
        stageFrom = stageTravel
        springSeconds = 0
        stageTo = expandedAnnotation === DashboardAnnotationsModel.Empty ? 0 : 1
        if (expandedAnnotation !== DashboardAnnotationsModel.Empty)
            shownCard = expandedAnnotation
        springRun.restart()
    }
    onStageTravelChanged: if (stageTravel <= 0 && expandedAnnotation === DashboardAnnotationsModel.Empty)
                              shownCard = DashboardAnnotationsModel.Empty
    // A page made with a card open shows it at once.
    Component.onCompleted: {
        if (expandedAnnotation !== DashboardAnnotationsModel.Empty) {
            shownCard = expandedAnnotation
            stageFrom = 1
            stageTo = 1
        }
    }

    Flickable {
        id: scroll
        objectName: "dashboardScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOff }
        // Under the set-up modal the page takes no pointer: a tap handler beneath an item that
        // took the click still sees it, so a click on the modal would open a metric card here.
        enabled: !MeboAppStateManager.isSessionSetupPresented

        SarvelPage {
            id: column
            width: scroll.width
            maxWidth: 880

            // The greeting.
            Column {
                id: greeting
                width: column.columnWidth
                spacing: 5
                Component.onCompleted: page.greetingAppeared = true
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 6
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "What's up next,"
                        color: "white"
                        font: AppFont.appFont(28, AppFont.Semibold)
                        opacity: page.greetingAppeared ? 1 : 0
                        transform: Translate { y: page.greetingAppeared ? 0 : 4; Behavior on y { NumberAnimation { duration: 450; easing.type: Easing.OutQuad } } }
                        Behavior on opacity { NumberAnimation { duration: 450; easing.type: Easing.OutQuad } }
                    }
                    Text {
                        visible: dashboard.displayName.length === 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: dashboard.nameText
                        color: page.accent
                        font: AppFont.scriptAccent(30)
                        opacity: page.greetingAppeared ? 1 : 0
                        transform: Translate { y: page.greetingAppeared ? 0 : 4; Behavior on y { SequentialAnimation { PauseAnimation { duration: 100 } NumberAnimation { duration: 450; easing.type: Easing.OutQuad } } } }
                        Behavior on opacity { SequentialAnimation { PauseAnimation { duration: 100 } NumberAnimation { duration: 450; easing.type: Easing.OutQuad } } }
                    }
                    SignatureText {
                        visible: dashboard.displayName.length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: dashboard.nameText
                        size: 30
                        duration: 2.8
                        delay: 0.25
                        waitsForIntro: true
                        playKey: dashboard.playKey
                        reduceMotion: Motion.reduceMotion
                        color: page.accent
                    }
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 7; height: 7; radius: 3.5
                        color: dashboard.isLocalOnly ? SquircleTokens.mintAccent : "#8e8e93"
                    }
                    Text {
                        text: dashboard.storageText
                        color: Ink.textBody
                        font: AppFont.appFont(13, AppFont.Medium)
                    }
                }
            }

            // The orbital stage.
            Item {
                id: stage
                objectName: "orbitalStage"
                width: column.columnWidth
                height: 460
                readonly property real side: Math.min(width, height)

                ReactBitsWebView {
                    objectName: "orb"
                    Accessible.ignored: true
                    width: stage.side
                    height: stage.side
                    anchors.centerIn: parent
                    page: "orb"
                    props: ({ colors: dashboard.orbColors })
                    pointerMode: "off"
                    opacity: spring.stageOpacity(page.stageTravel)
                }

                Repeater {
                    model: page.expandedAnnotation === DashboardAnnotationsModel.Empty || page.stageTravel < 1 ? dashboard.annotations : null
                    delegate: InteractiveAnnotationGlassBox {
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        opacity: spring.stageOpacity(page.stageTravel) // qmllint disable unqualified
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        enabled: page.expandedAnnotation === DashboardAnnotationsModel.Empty // qmllint disable unqualified
                        required property string label
                        required property int kind
                        required property real anchorX
                        required property real anchorY
                        text: label
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        accent: page.accent // qmllint disable unqualified
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        x: stage.width * anchorX - width / 2 // qmllint disable unqualified
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        y: stage.height * anchorY - height / 2 // qmllint disable unqualified
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        onTapped: page.expandedAnnotation = kind // qmllint disable unqualified
                    }
                }

                Loader {
                    objectName: "metricCardHost"
                    anchors.fill: parent
                    active: page.shownCard !== DashboardAnnotationsModel.Empty
                    opacity: spring.cardOpacity(page.stageTravel)
                    scale: spring.cardScale(page.stageTravel)
                    transformOrigin: Item.Center
                    sourceComponent: MetricCard {
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        kind: page.shownCard // qmllint disable unqualified
                        // The model hands this object over as a QObject, so the linter cannot see what it has. The file is unbound: Qt 6.4's Loader cannot make a bound component.
                        label: dashboard.annotations.labelFor(page.shownCard) // qmllint disable type unqualified
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        accent: page.accent // qmllint disable unqualified
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        model: dashboard // qmllint disable unqualified
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        onCloseRequested: page.expandedAnnotation = DashboardAnnotationsModel.Empty // qmllint disable unqualified
                    }
                }
            }

            SimpleHomeView {
                width: column.columnWidth
                setupPresented: MeboAppStateManager.isSessionSetupPresented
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

    Loader {
        anchors.fill: parent
        active: opacity > 0
        opacity: MeboAppStateManager.isSessionSetupPresented ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
        sourceComponent: SessionSetupModal {}
    }
}
