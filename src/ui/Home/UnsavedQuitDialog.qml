import QtQuick
import Sarvel

// The question before a quit the student asked for while a change still cannot be written:
// quit anyway, or keep Sarvel open (also Escape, or a press outside). It closes by itself when
// everything was written meanwhile, and the quit goes on. The answer is given once it has closed.
ConfirmDialog {
    id: choice
    objectName: "unsavedQuitDialog"
    readonly property bool asking: SaveNotice.isAskingBeforeQuit
    property bool quitChosen: false

    title: SaveNotice.quitQuestion
    message: SaveNotice.quitDetail
    confirmTitle: "Quit Anyway"
    cancelTitle: "Keep Sarvel Open"

    onAskingChanged: asking ? open() : close()
    Component.onCompleted: if (asking) open()
    onAboutToShow: quitChosen = false
    onConfirmed: quitChosen = true
    onClosed: if (SaveNotice.isAskingBeforeQuit) SaveNotice.answerQuit(quitChosen)
}
