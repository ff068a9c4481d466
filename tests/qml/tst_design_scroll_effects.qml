import QtQuick
import QtTest
import Sarvel

// The scroll reveal and the gradual blur band follow a scrolled view through values worked out
// in C++; these check the values against the view's real geometry.
TestCase {
    id: testCase
    name: "DesignScrollEffects"
    width: 800
    height: 600
    visible: true
    when: windowShown

    // A 400-point view over ten 100-point rows.
    Component {
        id: rowsScene
        Item {
            width: 300; height: 400
            property alias view: view
            property alias rows: rows
            property alias column: column
            property alias band: band
            Flickable {
                id: view
                anchors.fill: parent
                contentWidth: width
                contentHeight: column.height
                Column {
                    id: column
                    width: parent.width
                    Repeater {
                        id: rows
                        model: 10
                        ScrollReveal {
                            flickable: view
                            width: column.width
                            Rectangle { implicitWidth: 300; implicitHeight: 100; color: "gray" }
                        }
                    }
                }
            }
            GradualBlurBottom {
                id: band
                flickable: view
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            }
        }
    }

    // The column lays its rows out when it is polished, before the next frame.
    function makeRows() {
        const scene = createTemporaryObject(rowsScene, testCase)
        waitForItemPolished(scene.column)
        return scene
    }

    function lookOf(row) {
        const holder = row.contentItem.parent
        return { opacity: holder.opacity, scale: holder.scale, offsetY: holder.transform[0].y }
    }

    function compareLook(row, opacity, scale, offsetY, what) {
        const look = lookOf(row)
        fuzzyCompare(look.opacity, opacity, 1e-9, what + ": opacity")
        fuzzyCompare(look.scale, scale, 1e-9, what + ": scale")
        fuzzyCompare(look.offsetY, offsetY, 1e-9, what + ": offset")
    }

    function test_reveal_follows_the_scroll_position_data() {
        return [
            // Rows 0 to 3 fill the view; row 4 starts where it ends.
            { tag: "at rest", contentY: 0, row: 0, look: [1, 1, 0] },
            { tag: "below the view", contentY: 0, row: 4, look: [0, 0.97, 14] },
            { tag: "half above the top", contentY: 50, row: 0, look: [0.5, 0.985, -7] },
            { tag: "half below the bottom", contentY: 50, row: 4, look: [0.5, 0.985, 7] },
            { tag: "inside while scrolled", contentY: 50, row: 2, look: [1, 1, 0] },
            { tag: "a quarter in", contentY: 325, row: 7, look: [0.25, 1 - 0.03 * 0.75, 14 * 0.75] },
            { tag: "gone above", contentY: 600, row: 1, look: [0, 0.97, -14] },
        ]
    }

    function test_reveal_follows_the_scroll_position(data) {
        const scene = makeRows()
        scene.view.contentY = data.contentY
        compareLook(scene.rows.itemAt(data.row), data.look[0], data.look[1], data.look[2], data.tag)
    }

    function test_reveal_notifies_only_rows_whose_look_changes() {
        const scene = makeRows()
        const inside = scene.rows.itemAt(1)
        const leaving = scene.rows.itemAt(0)
        const insideSpy = createTemporaryObject(spyComponent, testCase, { target: inside, signalName: "lookChanged" })
        const leavingSpy = createTemporaryObject(spyComponent, testCase, { target: leaving, signalName: "lookChanged" })
        for (let y = 1; y <= 10; ++y)
            scene.view.contentY = y
        compare(insideSpy.count, 0, "a row well inside the view publishes nothing while it scrolls")
        compare(leavingSpy.count, 10, "a leaving row publishes each new look")
        // Back where it started: one more change, to the resting look.
        scene.view.contentY = 0
        compareLook(leaving, 1, 1, 0, "back at rest")
    }

    function test_reveal_follows_a_layout_above_the_row() {
        const scene = makeRows()
        // Not a scroll: the column itself moves down, pushing row 3 half out of the view.
        scene.column.y = 50
        compareLook(scene.rows.itemAt(3), 0.5, 0.985, 7, "pushed down by its column")
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    Component {
        id: sidewaysScene
        Flickable {
            id: strip
            width: 400; height: 100
            contentWidth: row.width
            contentHeight: height
            property alias cells: cells
            property alias row: row
            Row {
                id: row
                Repeater {
                    id: cells
                    model: 6
                    ScrollReveal {
                        flickable: strip
                        width: 100; height: 100
                        Rectangle { anchors.fill: parent; color: "gray" }
                    }
                }
            }
        }
    }

    function test_reveal_runs_sideways_in_a_sideways_view() {
        const strip = createTemporaryObject(sidewaysScene, testCase)
        waitForItemPolished(strip.row)
        verify(strip.cells.itemAt(0).horizontal)
        strip.contentX = 50
        compareLook(strip.cells.itemAt(0), 0.5, 0.985, -7, "half out on the left")
        compareLook(strip.cells.itemAt(4), 0.5, 0.985, 7, "half in on the right")
        compareLook(strip.cells.itemAt(2), 1, 1, 0, "inside")
    }

    Component {
        id: lonelyReveal
        ScrollReveal { width: 100; Rectangle { implicitWidth: 100; implicitHeight: 40 } }
    }

    function test_reveal_without_a_view_draws_unchanged() {
        const row = createTemporaryObject(lonelyReveal, testCase)
        compare(row.implicitHeight, 40)
        compareLook(row, 1, 1, 0, "no view")
    }

    function test_band_fades_with_the_content_below_data() {
        // Ten rows make 1000 points of content in a 400-point view: 600 below at rest.
        return [
            { tag: "at the top", contentY: 0, room: 600, opacity: 1 },
            { tag: "96 left", contentY: 504, room: 96, opacity: 1 },
            { tag: "48 left", contentY: 552, room: 48, opacity: 0.5 },
            { tag: "at the end", contentY: 600, room: 0, opacity: 0 },
        ]
    }

    function test_band_fades_with_the_content_below(data) {
        const scene = makeRows()
        scene.view.contentY = data.contentY
        fuzzyCompare(scene.band.room, data.room, 1e-9)
        fuzzyCompare(scene.band.opacity, data.opacity, 1e-9)
        compare(scene.band.visible, data.opacity > 0)
        // The blur reads the content right under the band, in the content's own coordinates.
        const r = scene.band.sourceRect
        compare([r.x, r.y, r.width, r.height], [0, data.contentY + 400 - 96, 300, 96])
    }

    function test_band_stays_hidden_over_short_content() {
        const scene = makeRows()
        scene.rows.model = 3
        waitForItemPolished(scene.column)
        compare(scene.band.room, 0)
        verify(!scene.band.visible)
    }

    Component {
        id: noViewBand
        GradualBlurBottom { width: 200 }
    }

    function test_band_without_a_view_starts_hidden() {
        const band = createTemporaryObject(noViewBand, testCase)
        compare(band.room, 0)
        compare(band.height, 96)
        verify(!band.visible)
    }
}
