import QtQuick
import QtWebEngine
import QtWebChannel
import Sarvel

// Shows one page of the web component catalogue, transparent, fed with text properties; fades in
// once the page is ready and tells the enclosing RevealWhenLoaded region. The web view exists only
// while the window is on screen, so a window closed to the tray holds no web page in memory; it is
// hidden from the engine while this item is hidden or the window is minimised or covered, so the
// page draws nothing then, and under Reduce Motion the page holds still.
Item {
    id: root

    property string page
    property var props: ({})
    // "off", "outside" or "at" (with `pointer`, in this item's coordinates).
    property string pointerMode: "off"
    property point pointer
    // A page with controls of its own (a picker, the code slots, the rail, the profile card)
    // takes clicks and the keyboard; any other page is a picture: Tab passes it by, and a click
    // goes to what lies beneath.
    property bool takesInput: false
    // A loader's item is a plain object to the linter; the view it loads has this.
    readonly property bool shown: loader.item ? loader.item.shown : false // qmllint disable type
    // The page is up: its message channel works (its messages reach `message`) and its own
    // scripts have run, so a script run in it finds them.
    // A loader's item is a plain object to the linter; the view it loads has this.
    readonly property bool channelConnected: loader.item ? loader.item.channelConnected : false // qmllint disable type
    // How far the page has faded in: 0 until it is ready, 1 once its fade-in is over.
    // A loader's item is a plain object to the linter; the view it loads has this.
    readonly property real pageOpacity: loader.item ? loader.item.pageOpacity : 0 // qmllint disable type

    signal message(string text)
    signal ready()

    Loader {
        id: loader
        anchors.fill: parent
        active: root.Window.window !== null && root.Window.window.visible
        sourceComponent: Item {
            property alias shown: host.isShown
            property alias channelConnected: host.channelConnected
            readonly property alias pageOpacity: view.opacity

            ReactBitsHost {
                id: host
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                page: root.page // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                props: root.props // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                pointerMode: root.pointerMode // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                pointer: root.pointer // qmllint disable unqualified
                reduceMotion: Motion.reduceMotion
                onRunScript: (script) => view.runJavaScript(script)
                onMessage: (text) => root.message(text)
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                onReady: root.ready() // qmllint disable unqualified
                onRevealRequested: fadeIn.start()
            }

            WebChannel {
                id: channel
            }

            WebEngineView {
                id: view
                anchors.fill: parent
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                enabled: root.takesInput // qmllint disable unqualified
                // A picture is not read out: its page is in no screen reader's tree. (Ignoring an
                // item above it would not do: Qt hands on the children of an ignored item.)
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                Accessible.ignored: !root.takesInput // qmllint disable unqualified
                opacity: 0
                visible: host.windowShowing
                backgroundColor: "transparent"
                // The shared profile is held as a QtObject; the engine takes it as the page's profile.
                profile: WebComponentProfile.profile // qmllint disable type
                webChannel: channel
                settings.javascriptCanOpenWindows: false
                settings.localContentCanAccessRemoteUrls: false
                settings.errorPageEnabled: false
                settings.pluginsEnabled: false
                settings.showScrollBars: false

                onNavigationRequested: (request) => {
                    if (!host.allowsNavigation(request.url))
                        request.action = WebEngineNavigationRequest.IgnoreRequest
                }
                onNewWindowRequested: (request) => {}
                onContextMenuRequested: (request) => { request.accepted = true }
                onLoadingChanged: (info) => {
                    if (info.status === WebEngineView.LoadSucceededStatus)
                        host.loadSucceeded()
                    else if (info.status === WebEngineView.LoadFailedStatus)
                        host.loadFailed()
                }

                Component.onCompleted: {
                    channel.registerObject("sarvel", host.bridge)
                    const start = host.attach(root)
                    userScripts.collection = [
                        { name: "sarvel-bridge", sourceCode: host.bridgeScript,
                          injectionPoint: WebEngineScript.DocumentCreation,
                          worldId: WebEngineScript.MainWorld, runsOnSubFrames: false },
                        { name: "sarvel-props", sourceCode: start,
                          injectionPoint: WebEngineScript.DocumentCreation,
                          worldId: WebEngineScript.MainWorld, runsOnSubFrames: false }
                    ]
                    const address = host.url()
                    if (address.toString() === "")
                        host.loadFailed()
                    else
                        url = address
                }
            }

            WebWheelPassthrough {
                anchors.fill: parent
            }

            NumberAnimation {
                id: fadeIn
                target: view
                property: "opacity"
                to: 1
                duration: 350
                easing.type: Easing.OutCubic
            }
        }
    }
}
