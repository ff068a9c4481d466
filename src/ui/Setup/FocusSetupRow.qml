import QtQuick
import Sarvel

// Where the Do Not Disturb set-up stands, with the button that starts or finishes it. The
// compact form is the focus screen's.
Column {
    id: row
    property color accent: SquircleTokens.accentColor("customize")
    property bool compact: false
    // What the feature does on this desktop, for the settings card's title block.
    readonly property string summary: setup.summary
    spacing: 8

    FocusSetupRowModel {
        id: setup
        compact: row.compact
    }

    LogoTraceLoader {
        visible: setup.phase === FocusSetupRowModel.Checking
        anchors.horizontalCenter: row.compact ? parent.horizontalCenter : undefined
        loading: visible
        size: 16
        ariaLabel: "Loading"
    }
    Row {
        visible: setup.phase === FocusSetupRowModel.Ready
        anchors.horizontalCenter: row.compact ? parent.horizontalCenter : undefined
        spacing: 6
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 12; height: 12
            name: "checkmark.circle.fill"
            pointSize: 12
            color: Ink.textSecondary
        }
        Text {
            text: setup.text
            font: AppFont.appFont(12)
            color: Ink.textSecondary
        }
    }
    Row {
        visible: setup.phase === FocusSetupRowModel.Waiting
        anchors.horizontalCenter: row.compact ? parent.horizontalCenter : undefined
        spacing: 8
        LogoTraceLoader {
            anchors.verticalCenter: parent.verticalCenter
            loading: parent.visible
            size: 16
            ariaLabel: "Loading"
        }
        Text {
            text: setup.text
            textFormat: Text.PlainText
            font: AppFont.appFont(12)
            color: Ink.textLabel
        }
    }
    Text {
        objectName: "focusSetupExplanation"
        visible: setup.phase === FocusSetupRowModel.NotSetUp || setup.phase === FocusSetupRowModel.NoSwitch
        width: row.width
        horizontalAlignment: row.compact ? Text.AlignHCenter : Text.AlignLeft
        text: setup.text
        textFormat: Text.PlainText
        font: AppFont.appFont(12)
        color: Ink.textTertiary
        wrapMode: Text.WordWrap
    }
    BorderGlowButton {
        visible: setup.phase === FocusSetupRowModel.NotSetUp
        anchors.horizontalCenter: row.compact ? parent.horizontalCenter : undefined
        accent: row.accent
        isProminent: true
        onClicked: setup.setUp()
        Text {
            leftPadding: 14; rightPadding: 14; topPadding: 7; bottomPadding: 7
            text: setup.buttonTitle
            font: AppFont.appFont(12, AppFont.Bold)
            color: "white"
        }
    }
    Text {
        visible: setup.errorText.length > 0
        width: row.width
        horizontalAlignment: row.compact ? Text.AlignHCenter : Text.AlignLeft
        text: setup.errorText
        textFormat: Text.PlainText
        font: AppFont.appFont(11)
        color: SquircleTokens.textGold
        wrapMode: Text.WordWrap
    }
}
