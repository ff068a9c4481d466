import QtQuick
import Sarvel

// The menu commands' keys, for the whole application while one of its windows is active.
Item {
    Instantiator {
        model: AppCommands.commands
        delegate: Shortcut {
            required property var modelData
            sequence: modelData.shortcut
            context: Qt.ApplicationShortcut
            onActivated: AppCommands.trigger(modelData.id)
        }
    }
}
