pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Sarvel

// AI & Usage: the free plan's figures and limits, the rows the database holds and why there is
// no AI figure. Read-only; the model works everything out.
Item {
    id: page
    property int rangeDays: 30
    signal openPage(string page)

    implicitHeight: column.implicitHeight

    AdminUsageModel { id: vm; rangeDays: page.rangeDays }

    Column {
        id: column
        width: page.width
        spacing: 16

        AdminKPIRow {
            width: parent.width
            AdminKPI { label: vm.figures[0].label; value: vm.figures[0].value; note: vm.figures[0].note }
            AdminKPI { label: vm.figures[1].label; value: vm.figures[1].value; note: vm.figures[1].note }
            AdminKPI { label: vm.figures[2].label; value: vm.figures[2].value; note: vm.figures[2].note }
            AdminKPI { label: vm.figures[3].label; value: vm.figures[3].value; note: vm.figures[3].note }
        }

        AdminBentoRow {
            width: parent.width
            AdminPanel {
                objectName: "usageLimits"
                title: "Free plan limits"
                subtitle: "Supabase free tier"
                Column {
                    width: parent.width
                    spacing: 14
                    Repeater {
                        model: vm.meters
                        delegate: AdminUsageMeter {
                            required property var modelData
                            width: parent.width
                            label: modelData.label
                            amount: modelData.amount
                            fraction: modelData.fraction
                            warning: modelData.warning
                            fillWidth: (f, w) => vm.fillWidth(f, w)
                        }
                    }
                }
            }
            AdminPanel {
                objectName: "usageRows"
                Layout.preferredWidth: 340
                title: "Rows stored"
                subtitle: "What the database holds"
                Repeater {
                    model: vm.rowsStored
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

        AdminPanel {
            objectName: "usageAI"
            width: parent.width
            title: "AI requests and cost"
            subtitle: "Not tracked, by design"
            AdminEmpty { width: parent.width; text: vm.aiNote }
        }
    }
}
