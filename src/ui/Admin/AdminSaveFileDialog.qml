import QtQuick
import Sarvel

// The save dialog for the accounts file, opened when the settings page asks where it goes; it
// answers with the chosen file or a cancel.
SaveFileDialog {
    id: dialog
    property AdminSaveFileRequest request: null

    suffix: "csv"
    typeName: "CSV"
    onAccepted: (path) => { if (request) request.answerPath(path) }
    onRejected: if (request) request.cancel()

    property Connections asking: Connections {
        target: dialog.request
        function onAsked(suggestedName) { dialog.ask(suggestedName) }
    }
}
