import QtQuick
import Sarvel

// A distribution of accounts as horizontal bars, each with its count at its end.
AdminChart {
    width: parent ? parent.width : 0
    height: 170
    kind: AdminChart.BucketBars
    cornerRadius: 3
    greyColor: Qt.rgba(1, 1, 1, 0.25)
    categoryColor: Qt.rgba(1, 1, 1, 0.75)
    countColor: Qt.rgba(1, 1, 1, 0.7)
    font: AppFont.appFont(10, AppFont.Regular)
    countFont: AppFont.appFont(11, AppFont.Semibold)
}
