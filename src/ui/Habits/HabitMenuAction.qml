import QtQuick
import QtQuick.Controls

// A context-menu entry; a destructive one is drawn in red.
Action {
    property bool destructive: false
}
