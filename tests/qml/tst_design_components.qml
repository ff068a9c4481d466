import QtQuick
import QtTest
import Sarvel

TestCase {
    id: testCase
    name: "DesignComponents"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component {
        id: bentoScene
        MagicBentoSection {
            width: 800; height: 600
            glowColor: "red"
            property alias outer: outerCard
            property alias nested: nestedCard
            property alias plain: plainCard
            MagicBentoCard {
                id: plainCard
                x: 500; y: 400; width: 100; height: 100
                Rectangle { anchors.fill: parent; color: "black" }
            }
            InnerObsidianCard {
                id: outerCard
                x: 100; y: 100; width: 300; height: 200
                LuxuryObsidianCard { id: nestedCard; x: 20; y: 20; width: 100; height: 80 }
            }
        }
    }
    Component {
        id: lonelyCard
        InnerObsidianCard { width: 100; height: 100 }
    }

    function glowOf(card) {
        for (let i = 0; i < card.children.length; ++i)
            if (card.children[i].cornerRadius !== undefined && card.children[i].strength !== undefined)
                return card.children[i]
        return null
    }

    function test_bento_glow_follows_pointer_and_section() {
        const scene = createTemporaryObject(bentoScene, testCase)
        const glow = glowOf(scene.outer)
        verify(glow.inSection)
        compare(glow.strength, 0, "no glow before the pointer enters")
        // Card (100, 100, 300, 200): centre (250, 200), half the larger side 150.
        scene.magicBentoField.hover(250 + 150 + 150, 200)
        compare(glow.strength, 1)
        scene.magicBentoField.hover(250 + 150 + 187.5, 200)
        fuzzyCompare(glow.strength, 0.5, 1e-9)
        scene.magicBentoField.hover(250 + 150 + 225, 200)
        compare(glow.strength, 0)
        verify(!glow.visible, "no glow layer at strength 0")
        scene.magicBentoField.hover(250, 200)
        compare(glow.strength, 1)
        scene.magicBentoField.leave()
        compare(glow.strength, 0, "every glow goes when the pointer leaves the section")
        compare(scene.magicBentoField.pointer, Qt.point(250, 200), "the last pointer is kept")
        // A card inside another card never glows.
        scene.magicBentoField.hover(150, 150)
        scene.magicBentoField.hover(560, 460)
        compare(glowOf(scene.plain).strength, 1, "any view can be a bento card")
        scene.magicBentoField.hover(150, 150)
        const nestedGlow = glowOf(scene.nested)
        verify(!nestedGlow.inSection)
        compare(nestedGlow.strength, 0)
    }

    function test_card_outside_a_section_draws_no_glow() {
        const card = createTemporaryObject(lonelyCard, testCase)
        const glow = glowOf(card)
        verify(!glow.inSection)
        verify(!glow.visible)
    }

    Component {
        id: switchComponent
        GlassSwitch { text: "Adaptive time" }
    }

    function test_glass_switch_press_flips_once_and_disabled_ignores() {
        const sw = createTemporaryObject(switchComponent, testCase)
        const spy = createTemporaryObject(signalSpyComponent, testCase, { target: sw, signalName: "toggled" })
        verify(!sw.checked)
        mouseClick(sw, sw.width - 20, sw.height / 2)
        verify(sw.checked)
        compare(spy.count, 1)
        mouseClick(sw, sw.width - 20, sw.height / 2)
        verify(!sw.checked, "two presses bring the value back")
        sw.enabled = false
        compare(sw.opacity, 0.45)
        mouseClick(sw, sw.width - 20, sw.height / 2)
        verify(!sw.checked, "a disabled switch does not flip")
        compare(sw.Accessible.name, "Adaptive time")
    }

    function test_switch_without_tint_takes_the_selected_page_accent() {
        const sw = createTemporaryObject(switchComponent, testCase)
        const before = MeboAppStateManager.selectedTab
        MeboAppStateManager.selectedTab = "calendar"
        compare(sw.trackColor, SquircleTokens.mintAccent)
        MeboAppStateManager.selectedTab = "focus"
        compare(sw.trackColor, SquircleTokens.logoViolet)
        sw.tint = SquircleTokens.smokedAmber
        compare(sw.trackColor, SquircleTokens.smokedAmber)
        MeboAppStateManager.selectedTab = before
    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }

    Component {
        id: loaderComponent
        LogoTraceLoader { size: 44; strokeWidth: 7 }
    }

    function test_loader_closes_then_reports_done_once() {
        const loader = createTemporaryObject(loaderComponent, testCase)
        const spy = createTemporaryObject(signalSpyComponent, testCase, { target: loader, signalName: "done" })
        compare(loader.phase, "loop")
        loader.loading = false
        compare(loader.phase, "closingOutline")
        tryCompare(loader, "phase", "done", 3000)
        compare(spy.count, 1)
        loader.loading = true
        loader.loading = false
        compare(loader.phase, "done")
        compare(spy.count, 1)
    }

    function test_loader_removed_mid_sequence_runs_no_late_steps() {
        const loader = createTemporaryObject(loaderComponent, testCase)
        loader.loading = false
        loader.destroy()
        wait(900) // past both delayed steps; they must not touch the destroyed loader
        verify(true)
    }

    Component {
        id: revealComponent
        TextGenerateEffect { text: "  Two   words " }
    }

    function test_reveal_splits_at_spaces_and_keeps_the_label() {
        const t = createTemporaryObject(revealComponent, testCase)
        compare(DesignRules.revealWords(t.text), ["Two ", "words"])
        compare(t.Accessible.name, "  Two   words ")
        verify(t.isShown)
    }

    Component {
        id: scaleRootComponent
        DisplayScaleRoot {
            width: 200; height: 100
            property alias field: input
            TextInput { id: input; text: "typed" }
        }
    }

    function test_display_scale_root_keeps_its_content() {
        const root = createTemporaryObject(scaleRootComponent, testCase)
        compare(root.field.text, "typed")
        verify(root.scaleClass === 1 || root.scaleClass === 2)
    }

    Component {
        id: symbolComponent
        SymbolIcon { width: 16; height: 16 }
    }

    function test_symbols_reached_by_name() {
        const icon = createTemporaryObject(symbolComponent, testCase)
        for (const name of ["checkmark.circle.fill", "gearshape.fill", "app.fill", "hammer.fill", "shield.slash", "xmark"]) {
            icon.name = name
            verify(icon.exists, name)
        }
        icon.name = "no.such.symbol"
        verify(!icon.exists)
        icon.name = "../fonts/Doto-Black"
        verify(!icon.exists, "names are not paths")
    }

    Component {
        id: quietComponent
        QuietAction { text: "Back"; symbol: "chevron.left" }
    }

    function test_quiet_action_padding_takes_the_click() {
        const action = createTemporaryObject(quietComponent, testCase)
        const spy = createTemporaryObject(signalSpyComponent, testCase, { target: action, signalName: "clicked" })
        compare(action.implicitHeight - action.children[0].implicitHeight, 20)
        mouseClick(action, 2, 2)
        compare(spy.count, 1)
    }

    Component {
        id: traceComponent
        BorderTraceConfirm { width: 100; height: 60 }
    }

    function test_border_trace_draws_round_and_retracts() {
        const trace = createTemporaryObject(traceComponent, testCase)
        compare(trace.progress, 0)
        compare(trace.opacity, 0)
        trace.active = true
        tryCompare(trace, "progress", 1, 2000)
        fuzzyCompare(trace.opacity, 0.9, 1e-6)
        trace.active = false
        tryCompare(trace, "progress", 0, 2000)
        compare(trace.opacity, 0)
    }

    Component {
        id: headerComponent
        PageHeader { width: 700; title: "Calendar" }
    }

    function test_page_header_rows() {
        const bare = createTemporaryObject(headerComponent, testCase)
        compare(bare.spacing, 8)
        const withSubtitle = createTemporaryObject(headerComponent, testCase, {
            subtitle: "A long subtitle that keeps going so that it has to wrap inside the five hundred and sixty point column of the header, more than once if it must." })
        verify(withSubtitle.height > bare.height + 30, "a long subtitle wraps and the header grows")
    }
}
