import QtQuick
import Sarvel

// The question before a quit or a sign-out the student asked for while a change still cannot be
// written: leave anyway, or stay (also Escape, or a press outside), in the words of what is being
// done. It closes by itself when everything was written meanwhile, and the quit or sign-out goes
// on. The answer is given once it has closed.
ConfirmDialog {
    id: choice
    objectName: "unsavedChangesDialog"
    readonly property bool asking: SaveNotice.isAsking
    property bool leaveChosen: false

    title: SaveNotice.question
    message: SaveNotice.detail
    confirmTitle: SaveNotice.leaveTitle
    cancelTitle: SaveNotice.stayTitle

    onAskingChanged: asking ? open() : close()
    Component.onCompleted: if (asking) open()
    onAboutToShow: leaveChosen = false
    onConfirmed: leaveChosen = true
    onClosed: if (SaveNotice.isAsking) SaveNotice.answer(leaveChosen)
}
