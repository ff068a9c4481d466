import QtQuick
import QtQuick.Dialogs
import QtCore
import Sarvel

// The desktop's save dialog, opened when the settings page asks where the accounts file goes;
// it answers with the chosen file or a cancel.
FileDialog {
    id: dialog
    property AdminSaveFileRequest request: null

    fileMode: FileDialog.SaveFile
    nameFilters: ["CSV (*.csv)"]
    defaultSuffix: "csv"
    onAccepted: if (request) request.answer(selectedFile)
    onRejected: if (request) request.cancel()

    property Connections asking: Connections {
        target: dialog.request
        function onAsked(suggestedName) {
            const folder = StandardPaths.writableLocation(StandardPaths.DocumentsLocation)
            dialog.currentFolder = folder
            dialog.selectedFile = folder + "/" + encodeURIComponent(suggestedName)
            dialog.open()
        }
    }
}
