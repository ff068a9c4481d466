import QtQuick
import Sarvel

// The sheet that links the one assignments source: Canvas by address and token, a Canvas
// calendar feed, or Google Classroom. It only collects what is typed; the service does the rest.
Item {
    id: sheet
    property int startMethod: CanvasAPIManager.AccessToken
    // A loader's item is a plain object to the linter; the view it loads has this.
    readonly property QtObject viewModel: body.item ? body.item.model : null // qmllint disable type
    signal closeRequested()

    width: 460
    implicitWidth: 460
    // A loader's item is a plain object to the linter; the view it loads has this.
    implicitHeight: body.item ? body.item.implicitHeight : 0 // qmllint disable type

    // Each presentation builds the sheet anew, whoever presents it: its fields start empty, and
    // a Google sign-in the last one started ended as it went off screen.
    Loader {
        id: body
        width: sheet.width
        active: sheet.visible
        focus: true
        sourceComponent: CardShape {
            id: panel
            readonly property alias model: sheetModel
            implicitHeight: column.implicitHeight + 48
            radius: 16
            borderInside: true
            color: "#1b1b20"
            borderWidth: 1
            borderColor: Ink.hairline
            focus: true

            LinkSheetModel {
                id: sheetModel
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                method: sheet.startMethod // qmllint disable unqualified
                // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                onCloseRequested: sheet.closeRequested() // qmllint disable unqualified
            }
            Component.onCompleted: sheetModel.shown()
            Keys.onEscapePressed: sheetModel.cancel()
            Keys.onReturnPressed: sheetModel.submit()
            Keys.onEnterPressed: sheetModel.submit()

            Column {
                id: column
                x: 24; y: 24
                width: panel.width - 48
                spacing: 16

                Text {
                    text: "Link Canvas or Google Classroom"
                    font: AppFont.appFont(18, AppFont.Bold)
                    color: "white"
                }
                SegmentedPicker {
                    id: picker
                    objectName: "linkMethodPicker"
                    width: parent.width
                    Accessible.name: "Link with"
                    labels: ["Access token", "Calendar feed", "Google Classroom"]
                    // The methods in the picker's order.
                    readonly property var methods: [CanvasAPIManager.AccessToken, CanvasAPIManager.CalendarFeed,
                                                    CanvasAPIManager.Classroom]
                    currentIndex: methods.indexOf(sheetModel.method)
                    onPicked: (index) => sheetModel.method = methods[index]
                }

                // Access token.
                Column {
                    visible: sheetModel.method === CanvasAPIManager.AccessToken
                    width: parent.width
                    spacing: 16
                    LabeledField {
                        width: parent.width
                        caption: "Canvas address"
                        placeholder: "yourschool.instructure.com"
                        text: sheetModel.schoolAddress
                        onEdited: (value) => sheetModel.schoolAddress = value
                onAccepted: sheetModel.submit()
                    }
                    LabeledField {
                        width: parent.width
                        caption: "Access token"
                        placeholder: "Paste your token"
                        masked: true
                        text: sheetModel.accessToken
                        onEdited: (value) => sheetModel.accessToken = value
                onAccepted: sheetModel.submit()
                    }
                    Hint { width: parent.width; text: "In Canvas, open Account → Settings → New Access Token, then copy the token." }
                }
                // Calendar feed.
                Column {
                    visible: sheetModel.method === CanvasAPIManager.CalendarFeed
                    width: parent.width
                    spacing: 16
                    LabeledField {
                        width: parent.width
                        caption: "Calendar feed link"
                        placeholder: "https://yourschool.instructure.com/feeds/calendars/…"
                        text: sheetModel.feedURL
                        onEdited: (value) => sheetModel.feedURL = value
                onAccepted: sheetModel.submit()
                    }
                    Hint { width: parent.width; text: "In Canvas, open Calendar → Calendar Feed and copy the link." }
                }
                Hint {
                    visible: sheetModel.method === CanvasAPIManager.Classroom
                    width: parent.width
                    text: sheetModel.classroomHint
                }

                Text {
                    visible: sheetModel.errorText.length > 0
                    width: parent.width
                    text: sheetModel.errorText
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: AppFont.appFont(12, AppFont.Regular)
                    color: SquircleTokens.accentColor("focus")
                }

                Item {
                    width: parent.width
                    height: submit.implicitHeight
                    LogoTraceLoader {
                        visible: sheetModel.isLoading
                        anchors.verticalCenter: parent.verticalCenter
                        size: 16; strokeWidth: 9; loopDurationSeconds: 1.4; fillFadeSeconds: 0.35
                        ariaLabel: "Loading"
                    }
                    Row {
                        anchors.right: parent.right
                        spacing: 8
                        ObsidianButton {
                            objectName: "cancelLink"
                            text: "Cancel"
                            onClicked: sheetModel.cancel()
                        }
                        ObsidianButton {
                            id: submit
                            objectName: "submitLink"
                            text: sheetModel.submitTitle
                            prominent: true
                            enabled: sheetModel.submitEnabled
                            onClicked: sheetModel.submit()
                        }
                    }
                }
            }
        }
    }

    component Hint: Text {
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        font: AppFont.appFont(11, AppFont.Regular)
        color: Ink.textCaption
    }

    component LabeledField: Column {
        id: field
        property string caption
        property string placeholder
        property string text
        property bool masked: false
        signal edited(string value)
        signal accepted()
        spacing: 6
        Text {
            text: field.caption
            font: AppFont.appFont(12, AppFont.Semibold)
            color: "white"
        }
        ObsidianTextField {
            objectName: "linkField"
            width: field.width
            placeholderText: field.placeholder
            text: field.text
            echoMode: field.masked ? TextInput.Password : TextInput.Normal
            Accessible.name: field.caption
            onTextEdited: field.edited(text)
            onAccepted: field.accepted()
        }
    }
}
