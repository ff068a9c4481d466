import QtQuick
import QtTest
import Sarvel

// The habit store reaches QML under its own name, with its switches readable.
TestCase {
    name: "HabitStore"

    function test_singleton() {
        verify(HabitStore !== null)
        compare(HabitStore.features.today, true)
        compare(HabitStore.features.autoTracking, true)
        compare(HabitStore.features.hasOnboarded, false)
        compare(HabitStore.habitCount, 0)
        compare(HabitStore.userID, undefined)
    }
}
