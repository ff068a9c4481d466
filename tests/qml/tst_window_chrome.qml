import QtQuick
import QtTest
import Sarvel

TestCase {
    id: testCase
    name: "WindowChrome"
    width: 300
    height: 200
    visible: true
    when: windowShown

    Component {
        id: logoComponent
        SidebarLogo {}
    }

    function snap(m) {
        return [m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33].map(v => v.toFixed(4)).join(",")
    }

    // The logo's tint moves from the page left to the page chosen, from the very first switch.
    function test_logo_tint_fades_from_the_old_page_on_the_first_switch() {
        const before = MeboAppStateManager.selectedTab
        MeboAppStateManager.selectedTab = "calendar"
        const logo = createTemporaryObject(logoComponent, testCase)
        const calendar = snap(logo.tintTo)
        compare(snap(logo.tintFrom), calendar)
        for (const tab of ["usage", "calendar"]) {
            const old = snap(logo.tintTo)
            MeboAppStateManager.selectedTab = tab
            compare(snap(logo.tintFrom), old, "the fade starts from the page left")
            verify(snap(logo.tintTo) !== old, "the fade ends on the new page's tint")
            tryCompare(logo, "blend", 1, 2000)
        }
        compare(snap(logo.tintTo), calendar)
        MeboAppStateManager.selectedTab = before
    }
}
