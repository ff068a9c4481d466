import QtQuick
import QtTest
import Sarvel

TestCase {
    id: testCase
    name: "DesignMotion"
    width: 600
    height: 400
    visible: true
    when: windowShown

    Component {
        id: signatureComponent
        SignatureText { size: 30; duration: 0.3; delay: 0 }
    }
    Component {
        id: loaderComponent
        LogoTraceLoader { size: 44; strokeWidth: 7 }
    }
    Component {
        id: revealComponent
        TextGenerateEffect { text: "One two three" }
    }
    Component {
        id: boundDurationsComponent
        QtObject {
            property int fade: Motion.duration(250)
            property int shortened: Motion.duration(450, 200)
        }
    }
    Component {
        id: signalSpyComponent
        SignalSpy {}
    }

    function cleanup() {
        MotionPreference.reduceMotionOverride = "system"
    }

    function test_signature_waits_for_the_intro_then_plays_once() {
        IntroCover.isActive = true
        const held = createTemporaryObject(signatureComponent, testCase,
                                           { text: "Held title", playKey: "test-held", waitsForIntro: true })
        compare(held.progress, 0)
        compare(held.Accessible.name, "Held title", "the title is a label for screen readers")
        compare(held.Accessible.role, Accessible.StaticText)
        wait(100)
        compare(held.progress, 0, "blank while the intro covers the window")
        IntroCover.isActive = false
        tryCompare(held, "fillOpacity", 1, 3000)
        compare(held.progress, 1)
        // The same occasion again: finished at once.
        const again = createTemporaryObject(signatureComponent, testCase, { text: "Held title", playKey: "test-held" })
        compare(again.progress, 1)
        compare(again.fillOpacity, 1)
        // Another play key plays again.
        const other = createTemporaryObject(signatureComponent, testCase, { text: "Held title", playKey: "test-other" })
        compare(other.progress, 0)
    }

    function test_signature_without_waiting_ignores_the_cover() {
        IntroCover.isActive = true
        const s = createTemporaryObject(signatureComponent, testCase,
                                        { text: "Not waiting", playKey: "test-free", waitsForIntro: false })
        tryCompare(s, "fillOpacity", 1, 3000)
        IntroCover.isActive = false
    }

    function test_reduce_motion_shows_end_states_at_once() {
        MotionPreference.reduceMotionOverride = "on"
        verify(Motion.reduceMotion)
        const s = createTemporaryObject(signatureComponent, testCase, { text: "Calm", playKey: "test-calm" })
        compare(s.progress, 1)
        const loader = createTemporaryObject(loaderComponent, testCase)
        const spy = createTemporaryObject(signalSpyComponent, testCase, { target: loader, signalName: "done" })
        compare(loader.phase, LogoTraceCanvas.Done, "the solid padlock at once, even while loading")
        const reveal = createTemporaryObject(revealComponent, testCase)
        for (let i = 0; i < reveal.children.length; ++i)
            if (reveal.children[i].text !== undefined)
                compare(reveal.children[i].opacity, 1)
        MotionPreference.reduceMotionOverride = "system"
        // The occasion was not recorded: with motion back it plays (the writing follows time:
        // over 30 s it is still under way when read).
        const s2 = createTemporaryObject(signatureComponent, testCase, { text: "Calm", playKey: "test-calm", duration: 30 })
        verify(s2.progress < 1, "shown finished at once")
    }

    function test_durations_follow_the_apps_reduce_motion() {
        MotionPreference.reduceMotionOverride = "off"
        const bound = createTemporaryObject(boundDurationsComponent, testCase)
        compare(Motion.reduceMotion, false)
        compare(bound.fade, 250)
        compare(bound.shortened, 450)
        // A binding on a duration follows the switch without being made again.
        MotionPreference.reduceMotionOverride = "on"
        compare(Motion.reduceMotion, true)
        compare(bound.fade, 0, "no motion: the move is instant")
        compare(bound.shortened, 200, "a shortened duration where one is given")
        MotionPreference.reduceMotionOverride = "off"
        compare(bound.fade, 250)
    }

    function test_duration_when_a_view_carries_its_own_flag() {
        // A view's own flag decides, whatever the app's switch says.
        MotionPreference.reduceMotionOverride = "off"
        const cases = [
            { reduced: false, ms: 400, reducedMs: undefined, expected: 400 },
            { reduced: true, ms: 400, reducedMs: undefined, expected: 0 },
            { reduced: true, ms: 450, reducedMs: 200, expected: 200 },
            { reduced: false, ms: 450, reducedMs: 200, expected: 450 },
            { reduced: true, ms: 300, reducedMs: 0, expected: 0 },
        ]
        for (const c of cases)
            compare(Motion.durationWhen(c.reduced, c.ms, c.reducedMs), c.expected, JSON.stringify(c))
        MotionPreference.reduceMotionOverride = "on"
        compare(Motion.durationWhen(false, 400), 400)
    }
}
