import QtQuick
import Sarvel

// Intelligent Rephrase: a round sparkles button, the padlock loader while a request runs.
Item {
    id: button
    property var model
    property color accent: "white"
    width: 30; height: 30
    enabled: model.rephraseEnabled
    opacity: model.rephraseOpacity
    Accessible.role: Accessible.Button
    Accessible.name: "Intelligent Rephrase"
    Accessible.description: model.rephraseAccessibleValue
    Accessible.onPressAction: model.rephrase()
    SarvelToolTip { shown: hover.hovered; text: "Intelligent Rephrase: turn a vague goal into a specific one"; delay: 600 }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Ink.fillRaised
    }
    SymbolIcon {
        visible: !button.model.isRephrasing
        anchors.centerIn: parent
        width: 13; height: 13
        name: "sparkles"
        pointSize: 13
        color: button.accent
    }
    LogoTraceLoader {
        visible: button.model.isRephrasing
        anchors.centerIn: parent
        loading: button.model.isRephrasing
        size: 16
        strokeWidth: 9
        loopDurationSeconds: 1.4
        fillFadeSeconds: 0.35
        ariaLabel: "Loading"
    }
    HoverHandler { id: hover }
    TapHandler { onTapped: button.model.rephrase() }
}
