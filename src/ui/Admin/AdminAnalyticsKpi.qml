import QtQuick
import Sarvel

// One figure card of an Analytics tab, filled from its model's map; the card draws its sparkline.
AdminKPI {
    id: kpi
    property var figure: ({})
    readonly property var shown: figure || ({})

    label: shown.label || ""
    value: shown.value || ""
    note: shown.note || ""
    deltaText: shown.deltaText || ""
    // The change's colour follows the comparison alone: "no change" can still be green or red.
    deltaColor: AdminTheme.toneColor(shown.deltaTone)
    tint: "white"
    spark: shown.spark || []
}
