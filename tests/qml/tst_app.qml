import QtQuick
import QtTest
import Sarvel
import SarvelTest

TestCase {
    name: "AppServices"

    ShellPages { id: shellPages }

    function test_services_reachable_by_name() {
        verify(MeboAppStateManager !== null)
        verify(AppCommands !== null)
        compare(typeof MeboAppStateManager.selectedTab, "string")
    }

    function test_menu_commands_table() {
        const cmds = AppCommands.commands
        compare(cmds.length, 11)
        const keys = cmds.map(c => c.shortcut)
        verify(keys.indexOf("Ctrl+3") < 0, "no command takes Ctrl+3")
        compare(cmds[0].title, MeboAppStateManager.isTimerActive ? "Pause Focus" : "Start Focus")
    }

    function test_navigate_sets_tab() {
        AppCommands.trigger("navigate.calendar")
        compare(MeboAppStateManager.selectedTab, "calendar")
        AppCommands.trigger("navigate.dashboard")
        compare(MeboAppStateManager.selectedTab, "dashboard")
    }

    function test_app_font_sizes() {
        const f = AppFont.appFont(14, AppFont.Regular)
        compare(f.pixelSize, 14)
    }

    // A page of the table without its Component would leave the panel on the dashboard.
    function test_every_page_has_its_component() {
        const ids = TestSupport.pageIds()
        verify(ids.length > 0)
        for (const id of ids) {
            const component = shellPages[id]
            verify(component !== undefined && component !== null, "ShellPages has no Component for the page " + id)
            compare(component.status, Component.Ready, id)
        }
    }
}
