import QtQuick

// The same view with every name given: the test that shows it passes.
Rectangle {
    width: 120
    height: 80
    color: "teal"
}
