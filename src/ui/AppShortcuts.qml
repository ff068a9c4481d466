import QtQuick
import Sarvel

// The menu commands' keys, for the whole application while one of its windows is active. Built
// once from the constant key list: shortcuts rebuilt while the window is shown stop working.
Item {
    Instantiator {
        model: AppCommands.keys
        delegate: Shortcut {
            required property var modelData
            sequence: modelData.shortcut
            context: Qt.ApplicationShortcut
            onActivated: AppCommands.trigger(modelData.id)
        }
    }
}
