import QtQuick
import Sarvel

// The heading of a set-up card section.
Text {
    font: AppFont.appFont(13, AppFont.Semibold)
    color: Ink.textLabel
}
