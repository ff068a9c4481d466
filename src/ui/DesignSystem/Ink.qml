pragma Singleton
import QtQuick

// The white inks the app draws on its dark surfaces, by what they do: text and symbols from the
// brightest title to the faintest hint, the fills of tiles, fields and controls, and the lines
// between and around them. Views name the role; a one-off effect takes white(alpha).
QtObject {
    // --- Text and symbols, brightest first
    readonly property color textBright: Qt.rgba(1, 1, 1, 0.92)
    readonly property color textTitle: Qt.rgba(1, 1, 1, 0.9)
    readonly property color textBody: Qt.rgba(1, 1, 1, 0.85)
    readonly property color textStrong: Qt.rgba(1, 1, 1, 0.8)
    readonly property color textProse: Qt.rgba(1, 1, 1, 0.78)
    readonly property color textLabel: Qt.rgba(1, 1, 1, 0.75)
    readonly property color textSecondary: Qt.rgba(1, 1, 1, 0.7)
    readonly property color textSoft: Qt.rgba(1, 1, 1, 0.65)
    readonly property color textTertiary: Qt.rgba(1, 1, 1, 0.6)
    readonly property color textCaption: Qt.rgba(1, 1, 1, 0.55)
    readonly property color textFaint: Qt.rgba(1, 1, 1, 0.5)
    readonly property color textDim: Qt.rgba(1, 1, 1, 0.45)
    readonly property color textMuted: Qt.rgba(1, 1, 1, 0.4)
    readonly property color textHint: Qt.rgba(1, 1, 1, 0.35)
    readonly property color placeholder: Qt.rgba(1, 1, 1, 0.35)
    readonly property color selection: Qt.rgba(1, 1, 1, 0.25)

    // --- Fills, faintest first
    readonly property color fillFaint: Qt.rgba(1, 1, 1, 0.03)
    readonly property color fillTile: Qt.rgba(1, 1, 1, 0.04)
    readonly property color fillField: Qt.rgba(1, 1, 1, 0.05)
    readonly property color fillControl: Qt.rgba(1, 1, 1, 0.06)
    readonly property color fillRaised: Qt.rgba(1, 1, 1, 0.08)
    readonly property color fillHover: Qt.rgba(1, 1, 1, 0.1)
    readonly property color fillActive: Qt.rgba(1, 1, 1, 0.12)
    readonly property color fillStrong: Qt.rgba(1, 1, 1, 0.15)

    // --- Lines: hairlines, dividers and edges
    readonly property color hairline: Qt.rgba(1, 1, 1, 0.08)
    readonly property color fieldBorder: Qt.rgba(1, 1, 1, 0.09)
    readonly property color divider: Qt.rgba(1, 1, 1, 0.1)
    readonly property color edge: Qt.rgba(1, 1, 1, 0.12)
    readonly property color edgeFocus: Qt.rgba(1, 1, 1, 0.3)

    // White at any strength, for a one-off effect or a value that moves with state.
    function white(alpha) { return Qt.rgba(1, 1, 1, alpha) }
}
