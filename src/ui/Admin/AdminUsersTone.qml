pragma Singleton
import QtQuick

// The colour of a tone name the users and settings view models give a text.
QtObject {
    function color(tone) {
        switch (tone) {
        case "muted": return AdminTheme.muted
        case "teal": return AdminTheme.teal
        case "amber": return AdminTheme.amber
        case "red": return AdminTheme.red
        case "green": return AdminTheme.green
        case "white": return "white"
        case "soft": return Qt.rgba(1, 1, 1, 0.85)
        default: return AdminTheme.text
        }
    }
}
