import QtQuick
import Sarvel

// The gate's consent screen, for an account whose birth date or agreement is missing. It holds
// no web component: it is whole once built.
ConsentGateView {
    objectName: "gateConsent"
    readonly property bool isShown: true
}
