import QtQuick
import Sarvel

// The keyboard ring of a pressable control, shown while it has the focus: around its owner's
// `focusFrame` (the owner itself unless a part of it is the visible shape), `focusMargin`
// outside it when negative.
CardShape {
    // A ButtonBase or a CheckBase: both carry the ring's properties, and no one type names both.
    required property var owner
    parent: owner.focusFrame ? owner.focusFrame : owner
    z: owner.focusZ
    visible: owner.activeFocus
    anchors.fill: parent
    anchors.margins: owner.focusMargin
    radius: owner.focusRingRadius
    borderInside: true
    color: "transparent"
    borderWidth: 2
    borderColor: owner.focusColor
}
