import QtQuick
import Sarvel

// A day chart of an Analytics tab, on the console's day axes.
AdminChart {
    width: parent ? parent.width : 0
    gridColor: AdminTheme.faint
    labelColor: AdminTheme.muted
    font: AppFont.appFont(10, AppFont.Regular)
}
