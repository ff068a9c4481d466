import QtQuick
import Sarvel

// Six digit slots drawn by the "codeslots" page. The owner checks a completed code and sets
// `status` to "success" or "error"; editing the entry returns it to "idle".
Item {
    id: field

    property string status: "idle"
    property color accent: "#8b5cf6"

    signal complete(string code)

    implicitWidth: 320
    implicitHeight: 64
    Accessible.name: qsTr("Six-digit verification code")

    CodeSlotsFieldModel {
        id: model
        status: field.status
        accent: field.accent
        onComplete: (code) => field.complete(code)
        onStatusChanged: if (field.status !== status) field.status = status
    }

    ReactBitsWebView {
        anchors.centerIn: parent
        width: 320
        height: 64
        page: "codeslots"
        props: model.props
        pointerMode: "off"
        onMessage: (text) => model.receive(text)
    }
}
