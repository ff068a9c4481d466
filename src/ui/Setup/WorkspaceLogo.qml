pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Sarvel

// The chosen work app's logo, 44 by 44: its own icon at 38 with an accent glow, or the electric
// page. A change of app cross-fades: the old icon fades out while the new one fades in.
Item {
    id: logo
    // Which logo, the icon ({path, source}: the path it is drawn from, its identity, and its
    // picture) and the page's properties (the card's view model).
    property int kind: SessionSetupModel.Web
    property var icon: ({})
    property var webProps: ({})
    property color accent: "white"

    implicitWidth: 44
    implicitHeight: 44
    Accessible.ignored: true

    // Two places for icons, taken in turn: the front one shows the chosen app's icon, the other
    // fades out the one before. An icon's identity is its path: two apps with the same picture
    // still cross-fade.
    property string sourceA: ""
    property string sourceB: ""
    property string pathA: ""
    property string pathB: ""
    property bool frontIsA: true
    readonly property string wanted: kind === SessionSetupModel.Icon && icon.path ? icon.path : ""
    function follow() {
        if ((frontIsA ? pathA : pathB) === wanted)
            return
        const source = wanted.length > 0 && icon.source ? icon.source : ""
        if (frontIsA) {
            pathB = wanted
            sourceB = source
        } else {
            pathA = wanted
            sourceA = source
        }
        frontIsA = !frontIsA
    }
    onWantedChanged: follow()
    Component.onCompleted: follow()

    component AppIcon: Item {
        id: slot
        property string source
        property bool front
        anchors.fill: parent
        opacity: front && source.length > 0 ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
        Image {
            id: icon
            anchors.centerIn: parent
            width: 38; height: 38
            source: slot.source
            // Qt.size gives a QSizeF; the engine converts it to the QSize that sourceSize takes.
            sourceSize: Qt.size(76, 76) // qmllint disable type
            fillMode: Image.PreserveAspectFit
            // The picture is decoded beside the fade, which starts at once.
            asynchronous: true
            visible: false
        }
        GE.DropShadow {
            anchors.fill: icon
            source: icon
            transparentBorder: true
            horizontalOffset: 0
            verticalOffset: 0
            radius: 8
            samples: 17
            color: Qt.rgba(logo.accent.r, logo.accent.g, logo.accent.b, 0.55)
        }
    }
    AppIcon {
        objectName: "workspaceIconA"
        source: logo.sourceA
        front: logo.frontIsA
    }
    AppIcon {
        objectName: "workspaceIconB"
        source: logo.sourceB
        front: !logo.frontIsA
    }
    ReactBitsWebView {
        objectName: "workspaceLogo"
        anchors.fill: parent
        opacity: logo.kind === SessionSetupModel.Web ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
        page: "electric"
        props: logo.webProps
        pointerMode: "off"
    }
}
