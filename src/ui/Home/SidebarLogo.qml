import QtQuick
import Sarvel

// The logo at the top-left of both sidebar forms, tinted to the selected page's accent over
// 0.35 s whenever the page changes.
Item {
    id: logo
    property bool collapsed: false
    readonly property real side: collapsed ? 56 : 32
    x: collapsed ? 20 : 22
    y: collapsed ? 38 : 44
    width: side
    height: side
    enabled: false
    Accessible.ignored: true

    SidebarModel { id: rules }

    function matrix(m) {
        return Qt.matrix4x4(m[0], m[1], m[2], 0, m[3], m[4], m[5], 0, m[6], m[7], m[8], 0, 0, 0, 0, 1)
    }
    // Set by hand, never bound: a binding to the new page's tint would land before the handler
    // below and leave the fade nothing to fade from.
    property matrix4x4 tintFrom
    property matrix4x4 tintTo
    property real blend: 1
    Component.onCompleted: {
        tintTo = matrix(rules.logoMatrix)
        tintFrom = tintTo
    }
    Connections {
        target: rules
        function onSelectedTabChanged() {
            logo.tintFrom = logo.tintTo
            logo.tintTo = logo.matrix(rules.logoMatrix)
            tintChange.restart()
        }
    }
    NumberAnimation { id: tintChange; target: logo; property: "blend"; from: 0; to: 1; duration: 350; easing.type: Easing.OutQuad }

    SarvelLogoArt {
        anchors.fill: parent
        radius: logo.collapsed ? 14 : 8
        layer.enabled: true
        layer.effect: ShaderEffect {
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            property matrix4x4 tintFrom: logo.tintFrom // qmllint disable unqualified
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            property matrix4x4 tintTo: logo.tintTo // qmllint disable unqualified
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            property real blend: logo.blend // qmllint disable unqualified
            fragmentShader: "qrc:/Sarvel/Home/shaders/logotint.frag.qsb"
        }
    }
    CardShape {
        anchors.fill: parent
        radius: logo.collapsed ? 14 : 8
        borderInside: true
        color: "transparent"
        borderWidth: 1
        borderColor: Ink.white(0.15)
    }
}
