import QtQuick

// Where an assignments source is linked; filled in with the coursework views.
Item {
}
