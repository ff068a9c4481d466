import QtQuick

// The upcoming assignments card of the focus page; filled in with the coursework views.
Item {
}
