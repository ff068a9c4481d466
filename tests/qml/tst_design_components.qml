import QtQuick
import QtTest
import Sarvel
import SarvelTest

TestCase {
    id: testCase
    name: "DesignComponents"
    width: 800
    height: 600
    visible: true
    when: windowShown

    function cleanup() {
        AnimationClock.uninstall()
    }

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

    Component {
        id: scrollingBentoScene
        MagicBentoSection {
            width: 800; height: 600
            property alias list: flick
            property alias card: scrolledCard
            Flickable {
                id: flick
                anchors.fill: parent
                contentHeight: 2000
                Item {
                    width: 800; height: 2000
                    InnerObsidianCard { id: scrolledCard; x: 100; y: 100; width: 200; height: 100 }
                }
            }
        }
    }

    function test_bento_glow_follows_a_scroll_under_a_still_pointer() {
        const scene = createTemporaryObject(scrollingBentoScene, testCase)
        const glow = glowOf(scene.card)
        scene.magicBentoField.hover(200, 150)
        compare(glow.strength, 1)
        // The page scrolls; the pointer stays where it was.
        scene.list.contentY = 600
        compare(glow.strength, 0, "a card scrolled away from the pointer loses its glow")
        verify(!glow.visible)
        scene.list.contentY = 0
        compare(glow.strength, 1, "and gets it back when scrolled under it again")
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
    // An owner that binds the switch to its own value and flips that value when asked.
    Component {
        id: switchOwnerComponent
        Item {
            property bool value: false
            property int asks: 0
            property bool refuses: false
            // Return and Enter on the switch press what holds it.
            property int defaultActions: 0
            property alias control: sw
            width: 200; height: 40
            Keys.onReturnPressed: defaultActions++
            Keys.onEnterPressed: defaultActions++
            GlassSwitch {
                id: sw
                text: "Adaptive time"
                checked: parent.value
                onToggled: { parent.asks++; if (!parent.refuses) parent.value = !parent.value }
            }
        }
    }

    function test_glass_switch_keeps_its_owner_binding() {
        const owner = createTemporaryObject(switchOwnerComponent, testCase)
        const sw = owner.control
        mouseClick(sw, sw.width - 20, sw.height / 2)
        compare(owner.asks, 1, "one press asks once")
        verify(owner.value)
        verify(sw.checked)
        // The owner changes its value on its own: the switch follows, press after press.
        owner.value = false
        verify(!sw.checked, "the switch still follows its owner after a press")
        mouseClick(sw, sw.width - 20, sw.height / 2)
        verify(owner.value && sw.checked)
        mouseClick(sw, sw.width - 20, sw.height / 2)
        verify(!owner.value && !sw.checked, "two presses bring the value back")
        owner.value = true
        verify(sw.checked)
        // The accessibility toggle acts on the same value, once per activation.
        sw.Accessible.toggleAction()
        compare(owner.asks, 4)
        verify(!owner.value && !sw.checked)
        // An owner that refuses keeps the switch where it was.
        owner.refuses = true
        mouseClick(sw, sw.width - 20, sw.height / 2)
        compare(owner.asks, 5)
        verify(!sw.checked, "the switch never flips itself")
        compare(sw.Accessible.name, "Adaptive time")
        owner.refuses = false
        sw.enabled = false
        compare(sw.opacity, 0.45)
        mouseClick(sw, sw.width - 20, sw.height / 2)
        sw.press()
        compare(owner.asks, 5, "a disabled switch asks nothing")
    }

    function test_keyboard_activates_switch_and_actions() {
        const owner = createTemporaryObject(switchOwnerComponent, testCase)
        const sw = owner.control
        sw.forceActiveFocus()
        verify(sw.activeFocus)
        keyClick(Qt.Key_Space)
        verify(owner.value)
        keyClick(Qt.Key_Space)
        verify(!owner.value)
        compare(owner.asks, 2)
        // Return and Enter leave the switch as it is and go on to the default action around it.
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Enter)
        verify(!owner.value)
        compare(owner.asks, 2)
        compare(owner.defaultActions, 2)
        verify(sw.activeFocusOnTab)

        for (const component of [quietComponent, glowButtonComponent]) {
            const action = createTemporaryObject(component, testCase)
            const spy = createTemporaryObject(signalSpyComponent, testCase, { target: action, signalName: "clicked" })
            verify(action.activeFocusOnTab)
            action.forceActiveFocus()
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Enter)
            action.Accessible.pressAction()
            compare(spy.count, 4)
            compare(action.Accessible.name, "Back")
            compare(action.Accessible.role, Accessible.Button)
        }
    }

    // Owners of the two web controls, made outside any window so no web page is loaded: the
    // page's messages are played through the control's web view item.
    Component {
        id: pickerOwnerComponent
        Item {
            property string chosen: "Sign in"
            property bool refuses: false
            property alias control: picker
            JellyRadioPicker {
                id: picker
                items: ["Sign in", "Create account"]
                selection: parent.chosen
                onPicked: (value) => { if (!parent.refuses) parent.chosen = value }
            }
        }
    }
    Component {
        id: codeOwnerComponent
        Item {
            property string result: "idle"
            property int checks: 0
            property alias control: code
            CodeSlotsField {
                id: code
                status: parent.result
                onComplete: (entered) => { parent.checks++; parent.result = entered === "123456" ? "success" : "error" }
                onResetRequested: parent.result = "idle"
            }
        }
    }

    function webViewOf(control) {
        for (let i = 0; i < control.children.length; ++i)
            if (control.children[i].page !== undefined && control.children[i].props !== undefined)
                return control.children[i]
        return null
    }

    function test_picker_keeps_its_owner_binding() {
        const owner = createTemporaryObject(pickerOwnerComponent, null)
        const view = webViewOf(owner.control)
        verify(view)
        compare(view.props.value, "Sign in")
        view.message("change:Create account")
        compare(owner.chosen, "Create account")
        compare(owner.control.selection, "Create account")
        compare(view.props.value, "Create account")
        // The owner still drives the picker after a pick.
        owner.chosen = "Sign in"
        compare(owner.control.selection, "Sign in")
        compare(view.props.value, "Sign in")
        view.message("change:")
        compare(owner.control.selection, "", "an empty choice is passed on as it is")
        owner.chosen = "Sign in"
        owner.refuses = true
        view.message("change:Create account")
        compare(owner.control.selection, "Sign in", "the picker never writes its selection")
    }

    function test_code_field_keeps_its_owner_binding() {
        const owner = createTemporaryObject(codeOwnerComponent, null)
        const view = webViewOf(owner.control)
        verify(view)
        view.message("complete:111111")
        compare(owner.control.status, "error")
        compare(view.props.status, "error")
        view.message("change")
        compare(owner.control.status, "idle")
        // A second wrong code shows as an error again.
        view.message("complete:222222")
        compare(owner.checks, 2)
        compare(owner.control.status, "error")
        compare(view.props.status, "error")
        view.message("change")
        view.message("change")
        view.message("complete:123456")
        compare(owner.control.status, "success")
        // The owner resets on its own; the field follows.
        owner.result = "idle"
        compare(view.props.status, "idle")
    }

    Component {
        id: checkInComponent
        CheckInPromptView { width: 420; height: 200; open: true }
    }

    function findByName(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findByName(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    function test_check_in_button_is_a_real_button() {
        const prompt = createTemporaryObject(checkInComponent, testCase)
        const spy = createTemporaryObject(signalSpyComponent, testCase, { target: prompt, signalName: "submitted" })
        const button = findByName(prompt, "checkInButton")
        verify(button)
        verify(button.activeFocusOnTab)
        button.forceActiveFocus()
        keyClick(Qt.Key_Space)
        button.Accessible.pressAction()
        compare(spy.count, 2)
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
        compare(loader.phase, LogoTraceCanvas.Loop)
        loader.loading = false
        compare(loader.phase, LogoTraceCanvas.ClosingOutline)
        tryCompare(loader, "phase", LogoTraceCanvas.Done, 3000)
        compare(spy.count, 1)
        loader.loading = true
        loader.loading = false
        compare(loader.phase, LogoTraceCanvas.Done)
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
        compare(action.implicitHeight - action.contentItem.implicitHeight, 20)
        mouseClick(action, 2, 2)
        compare(spy.count, 1)
    }

    Component {
        id: traceComponent
        BorderTraceConfirm { width: 100; height: 60 }
    }

    function test_border_trace_draws_on_in_055_s_and_retracts_in_025_s() {
        AnimationClock.install()
        const trace = createTemporaryObject(traceComponent, testCase)
        compare(trace.progress, 0)
        compare(trace.opacity, 0)
        trace.active = true
        AnimationClock.step(275)
        // Ease-out at half the time: 1 - 0.5^2.
        fuzzyCompare(trace.progress, 0.75, 1e-6)
        fuzzyCompare(trace.opacity, 0.675, 1e-6)
        AnimationClock.step(270)
        verify(trace.progress < 1 && trace.drawingOn, "still drawing before 0.55 s")
        AnimationClock.step(5)
        compare(trace.progress, 1)
        fuzzyCompare(trace.opacity, 0.9, 1e-6)
        verify(!trace.drawingOn)

        trace.active = false
        AnimationClock.step(125)
        fuzzyCompare(trace.progress, 0.25, 1e-6)
        AnimationClock.step(120)
        verify(trace.progress > 0 && trace.retracting, "still retracting before 0.25 s")
        AnimationClock.step(5)
        compare(trace.progress, 0)
        compare(trace.opacity, 0)

        // Reversed half-way: the retraction starts from where the trace got to and still takes 0.25 s.
        trace.active = true
        AnimationClock.step(275)
        trace.active = false
        AnimationClock.step(125)
        fuzzyCompare(trace.progress, 0.75 * 0.25, 1e-6)
        AnimationClock.step(125)
        compare(trace.progress, 0)
    }

    Component {
        id: glowButtonComponent
        BorderGlowButton {
            width: 120; height: 44
            Text { text: "Back"; padding: 12 }
        }
    }

    function test_border_glow_fades_in_in_025_s_and_out_in_075_s() {
        AnimationClock.install()
        const button = createTemporaryObject(glowButtonComponent, testCase)
        compare(button.hoverOpacity, 0)
        button.tracker.isHovering = true
        AnimationClock.step(125)
        fuzzyCompare(button.hoverOpacity, 0.75, 1e-6)
        AnimationClock.step(120)
        verify(button.hoverOpacity < 1 && button.fadingIn)
        AnimationClock.step(5)
        compare(button.hoverOpacity, 1)

        button.tracker.isHovering = false
        AnimationClock.step(375)
        // Ease-in-out at half the time is half-way.
        fuzzyCompare(button.hoverOpacity, 0.5, 1e-6)
        AnimationClock.step(370)
        verify(button.hoverOpacity > 0 && button.fadingOut, "still fading before 0.75 s")
        AnimationClock.step(5)
        compare(button.hoverOpacity, 0)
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
