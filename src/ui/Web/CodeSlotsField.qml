import QtQuick
import Sarvel

// Six digit slots drawn by the "codeslots" page. The owner checks a completed code and sets
// `status` to "success" or "error"; when the entry is edited while a result shows, the field asks
// the owner (`resetRequested`) to set it back to "idle". The field never writes `status` itself,
// so the owner's binding stays in place.
Item {
    id: field

    property string status: "idle"
    property color accent: "#8b5cf6"
    // A new value empties the slots (the owner's next code step).
    property int resetKey: 0

    signal complete(string code)
    signal resetRequested()

    implicitWidth: 320
    implicitHeight: 64
    Accessible.role: Accessible.EditableText
    Accessible.name: qsTr("Six-digit verification code")

    CodeSlotsFieldModel {
        id: model
        status: field.status
        accent: field.accent
        resetKey: field.resetKey
        onComplete: (code) => field.complete(code)
        onResetRequested: field.resetRequested()
    }

    ReactBitsWebView {
        anchors.centerIn: parent
        width: 320
        height: 64
        page: "codeslots"
        takesInput: true
        props: model.props
        pointerMode: "off"
        onMessage: (text) => model.receive(text)
    }
}
