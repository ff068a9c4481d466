import QtQuick
import QtTest

// A test whose view reads a name nothing gives: tst_qml must fail the run that shows it
// (tests/qml-messages-test.cmake). Not named tst_*, so the QML tests' own run leaves it out.
TestCase {
    name: "PlantedFault"

    Component {
        id: view
        Rectangle { width: plantedMissingName.width }
    }

    function test_aViewThatReadsANameNothingGives() {
        verify(createTemporaryObject(view, this))
    }
}
