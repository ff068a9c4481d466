pragma Singleton
import QtQuick

// The colour of a tone the admin view models give a text, a dot or a figure.
QtObject {
    function color(tone) {
        switch (tone) {
        case AdminTone.White: return "white"
        case AdminTone.Soft: return Qt.rgba(1, 1, 1, 0.85)
        case AdminTone.Muted: return AdminTheme.muted
        case AdminTone.Dim: return Qt.rgba(1, 1, 1, 0.55)
        case AdminTone.Teal: return AdminTheme.teal
        case AdminTone.Green: return AdminTheme.green
        case AdminTone.Amber: return AdminTheme.amber
        case AdminTone.AmberDim: return Qt.rgba(AdminTheme.amber.r, AdminTheme.amber.g, AdminTheme.amber.b, 0.7)
        case AdminTone.Red: return AdminTheme.red
        default: return AdminTheme.text
        }
    }
}
