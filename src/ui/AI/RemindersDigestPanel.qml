import QtQuick
import Sarvel

// The reminders column's digest of the open reminders.
AIDigestPanel {
    model: AIDigestPanelModel { kind: AIDigestPanelModel.Reminders }
}
