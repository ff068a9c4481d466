import QtQuick
import QtWebEngine
import QtWebChannel
import Sarvel

// The human check's web page: an in-memory profile, the "turnstile" message handler over the web
// channel, no new windows and only the navigations the check allows. The view exists only while
// its window is on screen; the check loads its page into it.
Item {
    id: root
    implicitWidth: 300
    implicitHeight: 70

    Loader {
        id: loader
        anchors.fill: parent
        active: root.Window.window !== null && root.Window.window.visible
        sourceComponent: Item {
            TurnstilePageBridge {
                id: bridge
                onLoadHtmlRequested: (html, baseUrl) => view.loadHtml(html, baseUrl)
                onRunScriptRequested: (script) => view.runJavaScript(script)
            }

            WebChannel {
                id: channel
            }

            WebEngineView {
                id: view
                objectName: "turnstileWebView"
                anchors.fill: parent
                backgroundColor: "transparent"
                // The shared profile is held as a QtObject; the engine takes it as the page's profile.
                profile: WebComponentProfile.profile // qmllint disable type
                webChannel: channel
                settings.javascriptCanOpenWindows: false
                settings.errorPageEnabled: false
                settings.pluginsEnabled: false
                settings.showScrollBars: false

                onNavigationRequested: (request) => {
                    if (!bridge.allowsNavigation(request.url, request.isMainFrame))
                        request.action = WebEngineNavigationRequest.IgnoreRequest
                }
                onNewWindowRequested: (request) => {}
                onContextMenuRequested: (request) => { request.accepted = true }
                onLoadingChanged: (info) => {
                    if (info.status === WebEngineView.LoadSucceededStatus)
                        bridge.loadFinished(true)
                    else if (info.status === WebEngineView.LoadFailedStatus)
                        bridge.loadFinished(false)
                }

                Component.onCompleted: {
                    channel.registerObject("turnstile", bridge.channelObject)
                    userScripts.collection = [
                        { name: "sarvel-turnstile", sourceCode: bridge.bridgeScript,
                          injectionPoint: WebEngineScript.DocumentCreation,
                          worldId: WebEngineScript.MainWorld, runsOnSubFrames: false }
                    ]
                    bridge.attach()
                }
                Component.onDestruction: bridge.detach()
            }
        }
    }
}
