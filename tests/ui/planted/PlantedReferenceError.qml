import QtQuick

// A view that reads a name nothing gives, as a view that lost its import does: the test that
// shows it must fail (QmlMessageCheckTest runs that test in a child process).
Rectangle {
    width: 120
    height: 80
    color: PlantedMissingName.color
}
