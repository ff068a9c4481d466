import QtQuick
import Sarvel

// The settings page: a header over the app column and the security column, side by side while
// each gets at least 400 points, else one above the other.
Item {
    id: page
    objectName: "settingsPage"
    readonly property bool sideBySide: columns.sideBySide

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        SarvelPage {
            id: content
            width: scroll.width
            maxWidth: PageWidth.wide

            PageHeader {
                width: content.columnWidth
                title: "Settings"
                subtitle: "Connections, security, focus tools and your account."
            }

            Item {
                id: columns
                objectName: "settingsColumns"
                readonly property bool sideBySide: (width - 24) / 2 >= 400
                readonly property real columnWidth: sideBySide ? (width - 24) / 2 : width
                width: content.columnWidth
                height: sideBySide ? Math.max(appColumn.implicitHeight, securityColumn.implicitHeight)
                                   : appColumn.implicitHeight + 24 + securityColumn.implicitHeight

                Column {
                    id: appColumn
                    objectName: "appColumn"
                    width: columns.columnWidth
                    spacing: 24

                    Text {
                        text: "Sarvel"
                        font: AppFont.appFont(16, AppFont.Bold)
                        color: "white"
                        Accessible.role: Accessible.Heading
                    }
                    ScrollReveal {
                        flickable: scroll; width: parent.width
                        SettingsCard { width: parent.width; CommitmentModeToggle { width: parent.width } }
                    }
                    ScrollReveal { flickable: scroll; width: parent.width; AIKeyCard { width: parent.width } }
                    ScrollReveal { flickable: scroll; width: parent.width; FocusSetupCard { width: parent.width } }
                    ScrollReveal { flickable: scroll; width: parent.width; AssistantHotkeyCard { width: parent.width } }
                    ScrollReveal { flickable: scroll; width: parent.width; AssistantVoiceCard { width: parent.width } }
                    ScrollReveal { flickable: scroll; width: parent.width; OtherMediaCard { width: parent.width } }
                    ScrollReveal { flickable: scroll; width: parent.width; LaunchAtLoginCard { width: parent.width } }
                    ScrollReveal {
                        flickable: scroll; width: parent.width
                        BlockedAppsCard { width: parent.width; accent: SquircleTokens.accentColor("customize") }
                    }
                    ScrollReveal { flickable: scroll; width: parent.width; HabitFeaturesCard { width: parent.width } }
                    ScrollReveal { flickable: scroll; width: parent.width; UpdatesCard { width: parent.width } }
                    ScrollReveal { flickable: scroll; width: parent.width; FeedbackCard { width: parent.width } }
                }

                Column {
                    id: securityColumn
                    objectName: "securityColumn"
                    x: columns.sideBySide ? columns.columnWidth + 24 : 0
                    y: columns.sideBySide ? 0 : appColumn.implicitHeight + 24
                    width: columns.columnWidth
                    spacing: 24

                    Text {
                        text: "Security & privacy"
                        font: AppFont.appFont(16, AppFont.Bold)
                        color: "white"
                        Accessible.role: Accessible.Heading
                    }
                    ScrollReveal { flickable: scroll; width: parent.width; AccountSecurityCard { width: parent.width } }
                    ScrollReveal { flickable: scroll; width: parent.width; TwoFactorCard { width: parent.width } }
                    ScrollReveal { flickable: scroll; width: parent.width; visible: implicitHeight > 0; CalendarConnectionsCard { width: parent.width } }
                    ScrollReveal { flickable: scroll; width: parent.width; PermissionsCard { width: parent.width } }
                    ScrollReveal { flickable: scroll; width: parent.width; LocalDataCard { width: parent.width } }
                    ScrollReveal { flickable: scroll; width: parent.width; LegalCard { width: parent.width } }
                    ScrollReveal { flickable: scroll; width: parent.width; AccountDeletionCard { width: parent.width } }
                }
            }
        }
    }

    GradualBlurBottom {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 96
        cornerRadius: 24
        flickable: scroll
    }
}
