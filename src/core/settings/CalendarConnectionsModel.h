#pragma once

#include "coursework/CanvasAPIManager.h"

#include <QAbstractListModel>
#include <functional>

class AppleCalendarBridge;
class AppleNotesService;

// The connections card of the settings page: one row per outside source (the calendar and
// reminders, Canvas, Google Classroom, Gnote) with its state and its one button.
class CalendarConnectionsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(CanvasAPIManager::LinkMethod sheetMethod READ sheetMethod NOTIFY linkSheetRequested)
public:
    enum Role { KeyRole = Qt::UserRole + 1, IconRole, TitleRole, DetailRole, ConnectedRole, ButtonTitleRole, AccessibleNameRole };

    struct Row
    {
        QString key;
        QString icon;
        QString title;
        QString detail;
        bool isConnected = false;
        QString buttonTitle;
    };

    CalendarConnectionsModel(AppleCalendarBridge *bridge, CanvasAPIManager *canvas, AppleNotesService *notes,
                             QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QList<Row> rows() const;
    CanvasAPIManager::LinkMethod sheetMethod() const { return m_sheetMethod; }

    // The row's button, decided from the state at the moment it is pressed.
    Q_INVOKABLE void press(const QString &key);
    // The link sheet closed, however: the calendar permission is read again.
    Q_INVOKABLE void sheetClosed();

signals:
    // Open the link sheet on this method (the access token or Google Classroom).
    void linkSheetRequested(CanvasAPIManager::LinkMethod method);

private:
    void reload();

    AppleCalendarBridge *m_bridge;
    CanvasAPIManager *m_canvas;
    AppleNotesService *m_notes;
    QList<Row> m_rows;
    CanvasAPIManager::LinkMethod m_sheetMethod = CanvasAPIManager::LinkMethod::AccessToken;
};
