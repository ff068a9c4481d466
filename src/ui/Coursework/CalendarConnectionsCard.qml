import QtQuick
import Sarvel

// The settings card of the calendar, Canvas, Classroom and notes connections. It draws its own
// card surface; its rows come with the coursework views.
Item {
    objectName: "calendarConnectionsCard"
    implicitHeight: 0
}
