import QtQuick
import QtTest

// The same test with every name given: tst_qml passes it.
TestCase {
    name: "PlantedClean"

    Component {
        id: view
        Rectangle { width: 40 }
    }

    function test_aViewWithEveryNameGiven() {
        verify(createTemporaryObject(view, this))
    }
}
