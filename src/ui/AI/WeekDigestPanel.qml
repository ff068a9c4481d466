import QtQuick
import Sarvel

// The calendar page's plan of the next seven days.
AIDigestPanel {
    model: AIDigestPanelModel { kind: AIDigestPanelModel.Week }
}
