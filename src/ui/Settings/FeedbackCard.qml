import QtQuick
import Sarvel

// Opens the feedback form from settings.
Item {
    id: card
    objectName: "feedbackCard"
    implicitHeight: Math.max(texts.implicitHeight, open.implicitHeight) + 48

    InnerObsidianCard { anchors.fill: parent; cornerRadius: 16 }
    CardTitle {
        id: texts
        x: 24
        anchors.verticalCenter: parent.verticalCenter
        width: card.width - 48 - open.width - 12
        title: "Feedback"
        subtitle: "Tell the person who makes Sarvel what works and what doesn't."
    }
    QuietAction {
        id: open
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        objectName: "sendFeedback"
        text: "Send Feedback\u2026"
        onClicked: popup.open()
    }
    SheetPopup {
        id: popup
        // A fresh form for each presentation: nothing typed before comes back.
        Loader {
            objectName: "feedbackSheetLoader"
            active: popup.visible
            focus: true
            sourceComponent: FeedbackSheet {
                focus: true
                fromSettings: true
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                onCloseRequested: popup.close() // qmllint disable unqualified
            }
        }
    }
}
