import QtQuick
import Sarvel

// Integrations: the two sign-in methods, the update server and the backend as cards that flow
// into as many columns of 340 points as fit, and what runs only on students' computers.
Item {
    id: page
    property int rangeDays: 30
    signal openPage(string page)

    implicitHeight: column.implicitHeight

    AdminIntegrationsModel { id: vm }

    Column {
        id: column
        width: page.width
        spacing: 16

        Grid {
            id: grid
            objectName: "integrationsGrid"
            width: parent.width
            columns: vm.columns(width)
            columnSpacing: 16
            rowSpacing: 16
            readonly property real cardWidth: (width - (columns - 1) * columnSpacing) / columns
            Repeater {
                model: vm.cards
                delegate: AdminPanel {
                    id: card
                    required property var modelData
                    // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                    width: grid.cardWidth // qmllint disable unqualified
                    title: modelData.title
                    subtitle: modelData.subtitle
                    trailing: Component {
                        // Qt 6.4's Loader cannot make a component of a bound file, so this file is unbound; the id is in scope.
                        AdminStatus { state: card.modelData.status; text: card.modelData.statusText } // qmllint disable unqualified
                    }
                    Repeater {
                        model: card.modelData.lines
                        delegate: Column {
                            id: entry
                            required property var modelData
                            required property int index
                            width: parent ? parent.width : 0
                            AdminDivider { visible: entry.index > 0; width: parent.width }
                            AdminRow {
                                width: parent.width
                                label: entry.modelData.label
                                value: entry.modelData.value
                                valueColor: entry.modelData.attention ? AdminTheme.amber : "white"
                            }
                        }
                    }
                }
            }
        }

        AdminPanel {
            objectName: "integrationsLocal"
            width: parent.width
            title: vm.localTitle
            subtitle: vm.localSubtitle
            Repeater {
                model: vm.localRows
                delegate: Item {
                    id: localRow
                    required property var modelData
                    required property int index
                    width: parent ? parent.width : 0
                    implicitHeight: (index > 0 ? 1 : 0) + Math.max(nameText.implicitHeight, detailText.implicitHeight) + 16
                    AdminDivider { visible: localRow.index > 0; width: localRow.width }
                    Text {
                        id: nameText
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.verticalCenterOffset: localRow.index > 0 ? 0.5 : 0
                        text: localRow.modelData.name
                        textFormat: Text.PlainText
                        font: AppFont.appFont(12, AppFont.Semibold)
                        color: "white"
                    }
                    Text {
                        id: detailText
                        anchors.right: parent.right
                        anchors.verticalCenter: nameText.verticalCenter
                        width: Math.min(implicitWidth, localRow.width - nameText.implicitWidth - 16)
                        horizontalAlignment: Text.AlignRight
                        text: localRow.modelData.detail
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: AppFont.appFont(11, AppFont.Regular)
                        color: AdminTheme.muted
                    }
                }
            }
        }
    }
}
