import QtQuick
import QtQuick.Layouts
import QtTest
import Sarvel

TestCase {
    id: testCase
    name: "AdminKit"
    width: 1000
    height: 700
    visible: true
    when: windowShown

    Component {
        id: kpiRow
        AdminKPIRow {
            width: 614
            property alias low: a
            property alias tall: b
            property alias sparked: c
            AdminKPI { id: a; label: "Accounts"; value: "12" }
            AdminKPI { id: b; label: "Active today"; value: "3"; note: "of 12 accounts"; deltaText: "▲ 13%" }
            AdminKPI { id: c; label: "New sign-ups"; value: "4"; spark: [1, 2, 3] }
        }
    }

    function test_kpi_row_shares_width_and_takes_the_tallest_height() {
        const row = createTemporaryObject(kpiRow, testCase)
        waitForRendering(row)
        // 614 less two gaps of 14, in three.
        fuzzyCompare(row.low.width, (614 - 28) / 3, 1e-6)
        fuzzyCompare(row.tall.x, (614 - 28) / 3 + 14, 1e-6)
        fuzzyCompare(row.sparked.x + row.sparked.width, 614, 1e-6)
        const tallest = Math.max(row.low.implicitHeight, row.tall.implicitHeight, row.sparked.implicitHeight)
        verify(row.tall.implicitHeight > row.low.implicitHeight)
        compare(row.implicitHeight, tallest)
        for (const card of [row.low, row.tall, row.sparked])
            compare(card.height, tallest)
        // The sparkline sits at the foot of its card.
        compare(row.sparked.sparkArea.y + row.sparked.sparkArea.height, row.sparked.height - 16)
    }

    Component {
        id: kpi
        AdminKPI { width: 200; label: "Active"; value: "5" }
    }

    function test_kpi_keeps_no_room_for_a_sparkline_of_fewer_than_two_values() {
        const card = createTemporaryObject(kpi, testCase)
        waitForRendering(card)
        const bare = card.implicitHeight
        for (const spark of [undefined, [], [7]]) {
            card.spark = spark
            verify(!card.sparkArea.visible)
            compare(card.implicitHeight, bare)
        }
        card.spark = [2, 2]
        verify(card.sparkArea.visible, "two equal values still draw")
        compare(card.implicitHeight, bare + 6 + 28)
    }

    Component {
        id: bento
        AdminBentoRow {
            width: 1000
            property alias wide: w
            property alias fixed: f
            AdminPanel { id: w; title: "Daily active people"; Item { width: 10; height: 200 } }
            AdminPanel { id: f; title: "Integration health"; Layout.preferredWidth: 330 }
        }
    }

    function test_bento_row_keeps_fixed_widths_and_equal_heights() {
        const row = createTemporaryObject(bento, testCase)
        waitForRendering(row)
        compare(row.fixed.width, 330)
        compare(row.wide.width, 1000 - 330 - 16)
        compare(row.fixed.height, row.wide.height)
        verify(row.wide.height >= 200 + 36)
    }

    Component {
        id: segmented
        SegmentedPicker {
            tone: SegmentedPicker.Compact
            labels: ["7d", "30d", "90d"]
            currentIndex: -1
        }
    }

    function test_compact_segmented_shows_no_selection_outside_its_options_and_asks_on_click() {
        const control = createTemporaryObject(segmented, testCase)
        const spy = createTemporaryObject(spyComponent, testCase, { target: control, signalName: "picked" })
        waitForRendering(control)
        // Each segment takes its label's width, not an even share of a wider row.
        control.width = 400
        waitForRendering(control)
        verify(control.implicitWidth < 200)
        // The middle segment, found at the row's middle in its own size.
        mouseClick(control, control.implicitWidth / 2, control.height / 2)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], 1)
        compare(control.currentIndex, -1, "the owner sets the selection")
        // The shown segment still asks; the keys ask for the neighbour and stop at the ends.
        control.currentIndex = 0
        mouseClick(control, 8, control.height / 2)
        compare(spy.signalArguments[1][0], 0)
        control.forceActiveFocus()
        keyClick(Qt.Key_Left)
        compare(spy.count, 2)
        keyClick(Qt.Key_Right)
        compare(spy.signalArguments[2][0], 1)
        compare(control.currentIndex, 0)
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}
