import QtQuick
import Sarvel

// What a list or chart with nothing to show says instead.
Text {
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font: AppFont.appFont(12, AppFont.Regular)
    color: AdminTheme.muted
}
