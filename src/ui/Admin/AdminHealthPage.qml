pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Sarvel

// System Health: the two probes, the live release, the builds in use and who has not updated.
// Read-only; the model works everything out.
Item {
    id: page
    property int rangeDays: 30
    signal openPage(string page)

    implicitHeight: column.implicitHeight

    AdminHealthModel { id: vm }

    Column {
        id: column
        width: page.width
        spacing: 16

        AdminKPIRow {
            width: parent.width
            AdminKPI { label: vm.figures[0].label; value: vm.figures[0].value; note: vm.figures[0].note; tint: AdminTheme.toneColor(vm.figures[0].tint) }
            AdminKPI { label: vm.figures[1].label; value: vm.figures[1].value; note: vm.figures[1].note; tint: AdminTheme.toneColor(vm.figures[1].tint) }
            AdminKPI { label: vm.figures[2].label; value: vm.figures[2].value; note: vm.figures[2].note; tint: AdminTheme.toneColor(vm.figures[2].tint) }
            AdminKPI { label: vm.figures[3].label; value: vm.figures[3].value; note: vm.figures[3].note; tint: AdminTheme.toneColor(vm.figures[3].tint) }
        }

        AdminBentoRow {
            width: parent.width
            AdminPanel {
                objectName: "healthBuilds"
                title: "Builds in use"
                subtitle: "The build each person last signed in with"
                AdminEmpty {
                    visible: vm.buildBars.length === 0
                    width: parent.width
                    text: "No builds reported yet."
                }
                AdminHealthBuildBars {
                    visible: vm.buildBars.length > 0
                    width: parent.width
                    height: vm.chartHeight
                    bars: vm.buildBars
                }
            }
            AdminPanel {
                objectName: "healthNotUpdated"
                Layout.preferredWidth: 340
                title: "Not updated yet"
                subtitle: "Still on an older build"
                AdminStatus {
                    visible: vm.notUpdated.length === 0
                    state: "good"
                    text: "Everyone is up to date"
                }
                Repeater {
                    model: vm.notUpdated
                    delegate: AdminSecurityListRow {
                        required property var modelData
                        required property int index
                        first: index === 0
                        leftLabel: modelData.email
                        rightLabel: modelData.build
                        rightColor: AdminTheme.amber
                        rightFont: AppFont.appFont(11, AppFont.Regular)
                    }
                }
            }
        }

        AdminPanel {
            objectName: "healthLive"
            width: parent.width
            title: "What's live"
            subtitle: "From version.json on the update server"
            Repeater {
                model: vm.whatsLive
                delegate: Column {
                    id: entry
                    required property var modelData
                    required property int index
                    width: parent ? parent.width : 0
                    AdminDivider { visible: entry.index > 0; width: parent.width }
                    AdminRow { width: parent.width; label: entry.modelData.label; value: entry.modelData.value; valueColor: "white" }
                }
            }
        }
    }
}
