import QtQuick
import QtTest
import Sarvel

TestCase {
    name: "AppServices"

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
}
