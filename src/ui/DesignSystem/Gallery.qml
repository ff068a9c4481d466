import QtQuick
import QtQuick.Window
import Sarvel

// Every design-system component at once, for looking at them and for the screenshot test.
// Each tile's drawing area is named "tile-<component>".
Rectangle {
    id: gallery
    width: 1600
    height: 1000
    color: SquircleTokens.obsidianBase
    // Set once the timed reveals have played, so a screenshot shows their end state.
    property bool settled: signature.fillOpacity >= 1 && closingLoader.phase === LogoTraceCanvas.Done

    component Tile: Item {
        id: tile
        property string title
        property string key
        default property alias content: area.data
        width: 250
        height: 150
        Text {
            id: caption
            text: tile.title
            font: AppFont.appFont(11, AppFont.Medium)
            color: SquircleTokens.textMuted
        }
        Item {
            id: area
            objectName: "tile-" + tile.key
            anchors { top: caption.bottom; topMargin: 6; left: parent.left; right: parent.right; bottom: parent.bottom }
        }
    }

    MagicBentoSection {
        id: bento
        anchors.fill: parent
        glowColor: SquircleTokens.accentColor("focus")

        Flow {
            anchors.fill: parent
            anchors.margins: 20
            spacing: 14

            Tile {
                title: "Colour tokens"; key: "tokens"; width: 380
                Grid {
                    columns: 8; spacing: 4
                    Repeater {
                        model: SquircleTokens.colorTokenList()
                        CardShape { required property var modelData; width: 40; height: 30; radius: SquircleTokens.radiusMicro; borderInside: true; borderWidth: 1; color: modelData.color; borderColor: Ink.divider }
                    }
                }
            }
            Tile {
                title: "Tab themes"; key: "themes"; width: 380
                Column {
                    spacing: 4
                    Repeater {
                        model: ["dashboard", "focus", "calendar", "analytics", "artifacts", "customize", "routines", "usage", "assistant"]
                        Row {
                            id: theme
                            required property string modelData
                            spacing: 4
                            Rectangle { width: 90; height: 10; color: SquircleTokens.accentColor(theme.modelData) }
                            Rectangle { width: 40; height: 10; color: SquircleTokens.bgTop(theme.modelData) }
                            Repeater {
                                model: SquircleTokens.glowGradientColors(theme.modelData)
                                Rectangle { required property var modelData; width: 40; height: 10; color: modelData }
                            }
                            Rectangle { width: 40; height: 10; color: SquircleTokens.readableAccent(theme.modelData) }
                        }
                    }
                }
            }
            Tile {
                title: "Adaptive glass, liquid glass"; key: "glass"
                Row {
                    spacing: 10
                    AdaptiveGlass { width: 110; height: 100; radius: 16; tint: Qt.rgba(0.5, 0.3, 0.9, 0.15) }
                    LiquidGlassCard { width: 110; height: 100; cornerRadius: 22 }
                }
            }
            Tile {
                title: "Obsidian cards with bento glow"; key: "obsidian"
                Row {
                    spacing: 10
                    InnerObsidianCard { id: innerCard; width: 110; height: 100; cornerRadius: 22 }
                    LuxuryObsidianCard { width: 110; height: 100; cornerRadius: 22 }
                }
            }
            Tile {
                title: "Glass box"; key: "glassbox"
                GlassBox {
                    width: 230; height: 100; accent: SquircleTokens.mintAccent; tintOpacity: 0.2
                    Text { anchors.centerIn: parent; text: "Glass box"; color: "white"; font: AppFont.appFont(13, AppFont.Medium) }
                }
            }
            Tile {
                title: "Border trace confirm"; key: "trace"
                CardShape {
                    width: 230; height: 100; radius: 16; color: SquircleTokens.obsidianCard
                    BorderTraceConfirm { anchors.fill: parent; active: true; color: SquircleTokens.mintAccent; cornerRadius: 16 }
                }
            }
            Tile {
                title: "Border glow buttons"; key: "borderglow"
                Column {
                    spacing: 18
                    x: 30; y: 20
                    BorderGlowButton {
                        id: hoveredButton
                        accent: SquircleTokens.accentColor("focus"); isProminent: true
                        Row {
                            leftPadding: 18; rightPadding: 18; topPadding: 9; bottomPadding: 9; spacing: 8
                            SymbolIcon { name: "play.fill"; width: 12; height: 12; anchors.verticalCenter: parent.verticalCenter }
                            Text { text: "Start 25 min focus"; color: "white"; font: AppFont.appFont(13, AppFont.Bold) }
                        }
                    }
                    BorderGlowButton {
                        accent: SquircleTokens.accentColor("calendar")
                        Text { leftPadding: 18; rightPadding: 18; topPadding: 9; bottomPadding: 9; text: "Resume"; color: "white"; font: AppFont.appFont(13, AppFont.Bold) }
                    }
                }
            }
            Tile {
                title: "Dark controls"; key: "controls"; width: 380; height: 170
                Column {
                    spacing: 8
                    Row {
                        spacing: 8
                        ObsidianButton { text: "Cancel" }
                        ObsidianButton { text: "Link"; prominent: true }
                        ObsidianButton { text: "Link"; prominent: true; enabled: false }
                        ObsidianButton { symbol: "chevron.right"; accessibleName: "Next day" }
                    }
                    Row {
                        spacing: 8
                        ObsidianTextField { width: 180; placeholderText: "Paste your token" }
                        ObsidianSpinBox { from: 0; to: 59; value: 5; pad: true }
                    }
                    Row {
                        spacing: 8
                        ObsidianComboBox { width: 140; model: ["School", "Home"] }
                        SegmentedPicker { width: 200; labels: ["Access token", "Feed"]; currentIndex: 0; onPicked: (i) => currentIndex = i }
                    }
                }
            }
            Tile {
                title: "Glass switch"; key: "switch"
                Column {
                    spacing: 10
                    GlassSwitch { text: "Commitment mode"; checked: true; onToggled: checked = !checked }
                    GlassSwitch { text: "Adaptive time"; checked: false; onToggled: checked = !checked }
                    GlassSwitch { text: "Tinted"; checked: true; tint: SquircleTokens.mintAccent; onToggled: checked = !checked }
                    GlassSwitch { text: "Disabled"; checked: true; enabled: false }
                }
            }
            Tile {
                title: "Glass pill and rim light"; key: "pill"
                Item {
                    width: 230; height: 100
                    GlassPill { x: 20; y: 20; width: 180; height: 40; cornerRadius: 12 }
                    Text { x: 40; y: 30; text: "Focus Session"; color: "white"; font: AppFont.appFont(13, AppFont.Medium) }
                }
            }
            Tile {
                title: "Quiet action, divider, symbols"; key: "quiet"
                Column {
                    spacing: 8
                    QuietAction { text: "Back"; symbol: "chevron.left" }
                    SectionDivider { width: 230 }
                    SectionDivider { width: 230; subtle: true }
                    Flow {
                        width: 230; spacing: 6
                        Repeater {
                            model: ["checkmark.circle.fill", "xmark", "plus.circle.fill", "shield.fill", "shield.slash", "moon.fill", "flame.fill", "sparkles", "gearshape.fill", "graduationcap.fill", "lock.shield.fill", "bolt.fill", "waveform", "calendar", "chart.bar.xaxis", "note.text"]
                            SymbolIcon { required property string modelData; name: modelData; width: 20; height: 20; color: SquircleTokens.readableAccent("focus") }
                        }
                    }
                }
            }
            Tile {
                title: "Page header and word reveal"; key: "header"; width: 380
                PageHeader {
                    width: 380
                    title: "Good evening, focus"
                    subtitle: "A page header: the title in the script face, revealed word by word, and a subtitle under it."
                    SectionDivider { width: 200 }
                }
            }
            Tile {
                title: "Logo trace loader"; key: "loader"
                Row {
                    spacing: 24
                    LogoTraceLoader { size: 44; strokeWidth: 7; loading: true; ariaLabel: "Opening Sarvel" }
                    LogoTraceLoader { id: closingLoader; size: 44; strokeWidth: 7; loading: false }
                    LogoTraceLoader { size: 16; strokeWidth: 9; loading: true; anchors.verticalCenter: parent.verticalCenter }
                }
            }
            Tile {
                title: "Signature title"; key: "signature"; width: 380
                SignatureText {
                    id: signature
                    text: "Sarvel"; size: 60; duration: 1.5; delay: 0.15
                    playKey: "gallery"; waitsForIntro: false
                    color: SquircleTokens.accentColor("focus")
                }
            }
            Tile {
                title: "Menu-bar icon (closed, open; dark, light)"; key: "tray"
                Row {
                    spacing: 12
                    MenuBarLogo { width: 36; height: 36; open: false }
                    MenuBarLogo { width: 36; height: 36; open: true }
                    CardShape {
                        width: 84; height: 40; color: "#e8e8ea"; radius: 6
                        Row {
                            anchors.centerIn: parent; spacing: 8
                            MenuBarLogo { width: 32; height: 32; open: false; color: "black" }
                            MenuBarLogo { width: 32; height: 32; open: true; color: "black" }
                        }
                    }
                }
            }
            Tile {
                title: "Scroll reveal and gradual blur"; key: "scroll"
                Item {
                    width: 230; height: 130
                    clip: true
                    Flickable {
                        id: scroller
                        anchors.fill: parent
                        contentHeight: list.height
                        contentY: 20
                        Column {
                            id: list
                            width: scroller.width
                            spacing: 6
                            Repeater {
                                model: 8
                                ScrollReveal {
                                    id: revealRow
                                    required property int index
                                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                                    flickable: scroller // qmllint disable unqualified
                                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                                    width: list.width // qmllint disable unqualified
                                    height: 26
                                    CardShape {
                                        anchors.fill: parent; radius: 8
                                        color: SquircleTokens.titaniumChassis
                                        Text { anchors.centerIn: parent; text: "Row " + (revealRow.index + 1); color: "white"; font: AppFont.appFont(12, AppFont.Regular) }
                                    }
                                }
                            }
                        }
                    }
                    GradualBlurBottom {
                        flickable: scroller
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                        height: 60
                        cornerRadius: 16
                    }
                }
            }
        }
    }

    // A pointer resting near the first obsidian card and over the first button, so the pointer
    // glows show in a still picture (the screenshot calls it once the page has settled).
    function showPointerGlows() {
        bento.tracksPointer = false
        const p = innerCard.mapToItem(bento, innerCard.width * 0.8, innerCard.height * 0.2)
        bento.magicBentoField.hover(p.x, p.y)
        hoveredButton.tracker.updatePointer(hoveredButton.width * 0.98, hoveredButton.height * 0.1)
        hoveredButton.tracker.isHovering = true
    }
}
