/*
 * Shows four outside sources as list rows whose state belongs to three services. rows() builds the
 * whole list from what the services report now; their change signals lead to reload(), which
 * compares that list with m_rows and announces the rows that differ. press() passes the action to
 * a service and leaves m_rows alone, so a row changes when its service signals. To link Canvas or
 * Google Classroom it asks for the link sheet instead.
 */
#include "CalendarConnectionsModel.h"

#include "calendar/AppleCalendarBridge.h"
#include "coursework/CanvasAPIManager.h"
#include "notes/AppleNotesService.h"

// None of the three services may be null: they are connected to and read right here.
CalendarConnectionsModel::CalendarConnectionsModel(AppleCalendarBridge *bridge, CanvasAPIManager *canvas,
                                                   AppleNotesService *notes, QObject *parent)
    : QAbstractListModel(parent), m_bridge(bridge), m_canvas(canvas), m_notes(notes)
{
    connect(m_bridge, &AppleCalendarBridge::appleCalendarStatusChanged, this, &CalendarConnectionsModel::reload);
    connect(m_canvas, &CanvasAPIManager::linkMethodChanged, this, &CalendarConnectionsModel::reload);
    connect(m_notes, &AppleNotesService::isConnectedChanged, this, &CalendarConnectionsModel::reload);
    connect(m_notes, &AppleNotesService::isAvailableChanged, this, &CalendarConnectionsModel::reload);
    // Filled directly, without a model reset, as no view can be attached during construction.
    // reload() relies on these rows being there.
    m_rows = rows();
}

// Appends one row for each source, in the same order whatever the state, because reload() compares
// old and new rows by position. The values follow the field order of Row.
QList<CalendarConnectionsModel::Row> CalendarConnectionsModel::rows() const
{
    using Status = AppleCalendarBridge::AppleCalendarStatus;
    using LM = CanvasAPIManager::LinkMethod;
    QList<Row> out;

    const QString calendarTitle = QStringLiteral("Calendars & Reminders");
    // Each status has to append a row. One that appended none would move Canvas to index 0, where
    // reload() would compare it with the calendar's row.
    switch (m_bridge->appleCalendarStatus()) {
    case Status::Disconnected:
        out.append({"calendar", "calendar", calendarTitle, "Events and reminders on this computer", false,
                    "Connect Calendar & Reminders"});
        break;
    case Status::Connected:
        out.append({"calendar", "calendar", calendarTitle, "Connected", true, "Disconnect"});
        break;
    case Status::Denied:
        // The refusal is one this application remembered; its button forgets it and asks again.
        out.append({"calendar", "calendar", calendarTitle, "Access is off in Sarvel", false, "Allow Calendar Access"});
        break;
    }

    // Canvas and Google Classroom share this one link method, so at most one of the two rows is
    // connected. With Classroom linked, the Canvas row offers "Connect Canvas".
    const auto method = m_canvas->linkMethod();
    if (method == LM::AccessToken || method == LM::CalendarFeed)
        out.append({"canvas", "graduationcap.fill", "Canvas LMS", "Connected", true, "Disconnect"});
    else
        out.append({"canvas", "graduationcap.fill", "Canvas LMS", "Assignments and due dates", false, "Connect Canvas"});

    if (method == LM::Classroom)
        out.append({"classroom", "books.vertical.fill", "Google Classroom", "Connected · read only", true, "Disconnect"});
    else
        out.append(
            {"classroom", "books.vertical.fill", "Google Classroom", "Assignments and due dates", false, "Connect Classroom"});

    const QString notesTitle = QStringLiteral("Gnote");
    // Availability is asked first: where the notes can't be read, the row has no button text,
    // whatever the connection says.
    if (!m_notes->isAvailable())
        out.append({"notes", "note.text", notesTitle, "Can't be read on this computer", false, ""});
    else if (m_notes->isConnected())
        out.append({"notes", "note.text", notesTitle, "Connected · read on this computer only", true, "Disconnect"});
    else
        out.append({"notes", "note.text", notesTitle, "Show your notes next to Sarvel's", false, "Connect Gnote"});
    return out;
}

// Keeps the rows in place and updates them one by one, so a view isn't reset by each signal.
void CalendarConnectionsModel::reload()
{
    const QList<Row> fresh = rows();
    for (int i = 0; i < fresh.size(); ++i) {
        const Row &a = m_rows.at(i);
        const Row &b = fresh.at(i);
        // Only these three fields vary with the state; key, icon and title are fixed for each row.
        // A field that starts to vary has to be compared here too, or its change is not shown.
        if (a.detail != b.detail || a.isConnected != b.isConnected || a.buttonTitle != b.buttonTitle) {
            m_rows[i] = b;
            emit dataChanged(index(i), index(i));
        }
    }
}

int CalendarConnectionsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CalendarConnectionsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case KeyRole:
        return r.key;
    case IconRole:
        return r.icon;
    case Qt::DisplayRole:
    case TitleRole:
        return r.title;
    case DetailRole:
        return r.detail;
    case ConnectedRole:
        return r.isConnected;
    case ButtonTitleRole:
        return r.buttonTitle;
    // Several rows can carry the same "Disconnect", so the title is added to tell them apart, as
    // in "Disconnect, Canvas LMS".
    case AccessibleNameRole:
        return r.buttonTitle + QStringLiteral(", ") + r.title;
    }
    return {};
}

QHash<int, QByteArray> CalendarConnectionsModel::roleNames() const
{
    return {{KeyRole, "key"},
            {IconRole, "icon"},
            {TitleRole, "title"},
            {DetailRole, "detail"},
            {ConnectedRole, "isConnected"},
            {ButtonTitleRole, "buttonTitle"},
            {AccessibleNameRole, "accessibleName"}};
}

// Asks the services again rather than reading m_rows. A key that matches no row does nothing.
void CalendarConnectionsModel::press(const QString &key)
{
    using Status = AppleCalendarBridge::AppleCalendarStatus;
    using LM = CanvasAPIManager::LinkMethod;
    if (key == QLatin1String("calendar")) {
        switch (m_bridge->appleCalendarStatus()) {
        case Status::Disconnected:
            m_bridge->connectAppleCalendar();
            break;
        case Status::Connected:
            m_bridge->disconnectAppleCalendar();
            break;
        case Status::Denied:
            m_bridge->allowCalendarAccess();
            break;
        }
    } else if (key == QLatin1String("canvas")) {
        const auto method = m_canvas->linkMethod();
        // Tests for Canvas's own two methods, not for any link: with Classroom linked, this button
        // opens the sheet and leaves that link as it is.
        if (method == LM::AccessToken || method == LM::CalendarFeed) {
            m_canvas->unlink();
        } else {
            // Set before the signal, which is also the notifier of the sheetMethod property: a
            // binding that reads it then gets the new method.
            m_sheetMethod = LM::AccessToken;
            emit linkSheetRequested(m_sheetMethod);
        }
    } else if (key == QLatin1String("classroom")) {
        // The same unlink() serves both rows, so it is called only when the current link is this
        // row's.
        if (m_canvas->linkMethod() == LM::Classroom) {
            m_canvas->unlink();
        } else {
            m_sheetMethod = LM::Classroom;
            emit linkSheetRequested(m_sheetMethod);
        }
    } else if (key == QLatin1String("notes")) {
        // Gnote needs no link sheet; both directions are a direct call.
        if (m_notes->isConnected())
            m_notes->disconnect();
        else
            m_notes->connect();
    }
}

void CalendarConnectionsModel::sheetClosed()
{
    // A status change comes back through appleCalendarStatusChanged and reload(). The Canvas and
    // Classroom rows need no call here, as they follow linkMethodChanged.
    m_bridge->refreshAppleCalendarStatus();
}
