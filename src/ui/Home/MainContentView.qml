import QtQuick
import QtQuick.Window
import Sarvel

// The signed-in window: the sidebar (expanded, or the rail) beside the content panel, which
// shows the selected page, the session intro or the countdown. For an administrator on the admin
// tab the console takes the whole window.
Item {
    id: shell
    readonly property alias model: shellModel
    readonly property string tab: MeboAppStateManager.selectedTab
    readonly property color accent: SquircleTokens.accentColor(tab)

    MainShellModel { id: shellModel }
    ShellPages { id: pages }

    // The console lives only while shown in an open window: closing the window ends it, with its
    // timers and requests.
    Loader {
        id: adminConsole
        anchors.fill: parent
        active: opacity > 0 && shell.Window.visibility !== Window.Hidden
        opacity: shellModel.isAdminMode ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
        sourceComponent: pages.admin
        onLoaded: item.open = Qt.binding(() => shellModel.isAdminMode)
    }

    Loader {
        id: normal
        anchors.fill: parent
        active: opacity > 0
        opacity: shellModel.isAdminMode ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
        sourceComponent: normalLayout
    }

    Component {
        id: normalLayout
        MagicBentoSection {
            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
            glowColor: shell.accent // qmllint disable unqualified
            Rectangle {
                anchors.fill: parent
                color: SquircleTokens.obsidianBase
            }

            // The sidebar column.
            Item {
                id: column
                objectName: "sidebarColumn"
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                width: shellModel.sidebarCollapsed ? 96 : 236 // qmllint disable unqualified
                anchors { top: parent.top; bottom: parent.bottom; left: parent.left }
                clip: true
                Behavior on width {
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    enabled: shellModel.sidebarAnimated // qmllint disable unqualified
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    SpringAnimation { spring: shellModel.sidebarSpring; damping: shellModel.sidebarSpringDamping; epsilon: 0.5 } // qmllint disable unqualified
                }

                Loader {
                    anchors.fill: parent
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    sourceComponent: shellModel.sidebarCollapsed ? rail : expanded // qmllint disable unqualified
                }
                Component {
                    id: rail
                    SidebarRail {
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        isClosing: shellModel.railClosing // qmllint disable unqualified
                        isAdmin: AdminManager.isAdmin
                    }
                }
                Component {
                    id: expanded
                    ExpandedSidebar {}
                }

                SidebarLogo {
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    collapsed: shellModel.sidebarCollapsed // qmllint disable unqualified
                }

                // The switch between the two forms.
                Item {
                    id: toggle
                    objectName: "sidebarToggle"
                    width: 32
                    height: 32
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    x: shellModel.sidebarCollapsed ? 32 : 188 // qmllint disable unqualified
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    y: shellModel.sidebarCollapsed ? column.height - 20 - height : 44 // qmllint disable unqualified
                    Accessible.role: Accessible.Button
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    Accessible.name: shellModel.toggleLabel // qmllint disable unqualified
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    Accessible.onPressAction: shellModel.toggleSidebar() // qmllint disable unqualified
                    SidebarToggleIcon {
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        isOpen: !shellModel.sidebarCollapsed // qmllint disable unqualified
                        reduceMotion: Motion.reduceMotion
                        color: Ink.textSecondary
                    }
                    HoverHandler { id: toggleHover }
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    TapHandler { onTapped: shellModel.toggleSidebar() } // qmllint disable unqualified
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    SarvelToolTip { shown: toggleHover.hovered; text: shellModel.toggleLabel; delay: 600 } // qmllint disable unqualified
                }
            }

            // The content panel, below the window's title strip: the strip's menus reach past the
            // sidebar, and no edge may run through them.
            Item {
                id: panel
                anchors {
                    left: column.right; right: parent.right; top: parent.top; bottom: parent.bottom
                    rightMargin: 18; topMargin: WindowTitleBar.height; bottomMargin: 18
                }
                LiquidGlassCard {
                    anchors.fill: parent
                    cornerRadius: 24
                }
                CardShape {
                    objectName: "panelTint"
                    anchors.fill: parent
                    radius: 24
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    color: shellModel.tintColor // qmllint disable unqualified
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    opacity: shellModel.tintOpacity // qmllint disable unqualified
                    Behavior on color { ColorAnimation { duration: 400; easing.type: Easing.InOutQuad } }
                    Behavior on opacity { NumberAnimation { duration: 400; easing.type: Easing.InOutQuad } }
                }
                Item {
                    id: pageHolder
                    anchors.fill: parent
                    clip: true
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    property string identity: shellModel.identity // qmllint disable unqualified
                    property Item current: null
                    // The view made out of sight beneath the current one for what comes next (its
                    // incubator), and the name of its page.
                    property var prepared: null
                    property string preparedName
                    // A new identity replaces the page: the old one fades out as the new one fades
                    // in, or, when the new one was made beneath it, leaves over it as it stands.
                    function show() {
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        const content = shellModel.content // qmllint disable unqualified
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        const ms = shellModel.fadeMilliseconds // qmllint disable unqualified
                        const old = current
                        let next = null
                        if (prepared && preparedName === content) {
                            prepared.forceCompletion()
                            next = prepared.object
                            prepared = null
                        }
                        if (next) {
                            next.opacity = 1
                            next.enabled = true
                            next.z = 0
                            if (old)
                                old.z = 1
                        } else {
                            // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                            const component = pages[content] || pages.dashboard // qmllint disable unqualified
                            next = component.createObject(pageHolder, { opacity: 0 })
                            if (!next) {
                                console.warn("MainContentView: the page could not be built: " + component.errorString())
                                return
                            }
                            fadeIn.createObject(pageHolder, { target: next, duration: ms }).start()
                        }
                        next.objectName = "page:" + content
                        next.anchors.fill = pageHolder
                        current = next
                        if (old)
                            fadeOut.createObject(pageHolder, { target: old, duration: ms }).start()
                        prepare()
                    }
                    // Makes the view that comes next over the frames that follow, unseen, out of
                    // the keyboard's and the pointer's reach and beneath the current view; lets one
                    // go that is no longer coming.
                    function prepare() {
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        const name = shellModel.preparedContent // qmllint disable unqualified
                        if (prepared && preparedName !== name) {
                            const dropped = prepared
                            prepared = null
                            if (dropped.object)
                                dropped.object.destroy()
                        }
                        if (name === "" || prepared)
                            return
                        preparedName = name
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        const incubator = pages[name].incubateObject(pageHolder, { // qmllint disable unqualified
                            objectName: "prepared:" + name, opacity: 0, enabled: false, z: -1,
                            width: pageHolder.width, height: pageHolder.height
                        }, Qt.Asynchronous)
                        prepared = incubator
                        // Made after it was let go: it goes at once.
                        const made = () => {
                            if (!incubator.object)
                                return
                            if (prepared === incubator)
                                incubator.object.anchors.fill = pageHolder
                            else
                                incubator.object.destroy()
                        }
                        if (incubator.status === Component.Loading)
                            incubator.onStatusChanged = made
                        else
                            made()
                    }
                    onIdentityChanged: show()
                    Component.onCompleted: show()
                    Component {
                        id: fadeIn
                        NumberAnimation {
                            property: "opacity"; to: 1; easing.type: Easing.InOutQuad
                            onFinished: destroy()
                        }
                    }
                    Component {
                        id: fadeOut
                        NumberAnimation {
                            property: "opacity"; to: 0; easing.type: Easing.InOutQuad
                            onFinished: { target.destroy(); destroy() }
                        }
                    }
                }
            }
        }
    }
}
