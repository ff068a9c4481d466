import QtQuick
import Sarvel

// The gate's consent screen, for an account whose birth date or agreement is missing.
ConsentGateView { objectName: "gateConsent" }
