import QtQuick

// Speaks a short text to assistive technologies: an alert whose name changes is read out.
Item {
    id: announcer
    width: 1; height: 1
    opacity: 0
    property string message: ""
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message

    function announce(text) {
        // Clear first so the same text said twice is still read twice.
        message = ""
        message = text
    }
}
