#pragma once

#include "CalendarRecords.h"
#include "WeekGraphModel.h"
#include "coursework/CanvasAssignment.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QTimer>
#include <functional>
#include <optional>

class AppleCalendarBridge;
class CanvasAPIManager;
class Clock;
class AssignmentDetailModel;

// The open reminders of the calendar page as tiles: the first 20, in the state's order.
class ReminderTilesModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { ReminderIDRole = Qt::UserRole + 1, TitleRole, ListTitleRole, ColorRole, DueTextRole, OverdueRole };
    static constexpr int maxTiles = 20;

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void set(const QList<AppleReminder> &reminders, const QDateTime &now);

    // "No due date", "Overdue · Mon, Mar 16, 9:00 AM" or "Due …".
    static QString dueText(const AppleReminder &r, const QDateTime &now);
    static bool isOverdue(const AppleReminder &r, const QDateTime &now);

private:
    QList<AppleReminder> m_rows;
    QDateTime m_now;
};

// The Calendar & Coursework page: which week shows, the counts and empty texts, whether the
// week digest shows, the reminder tiles and the open assignment. Ticks once a minute, only
// while the page is on screen, for the now line and today's column.
class CalendarPageModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString calendarSource READ calendarSource WRITE setCalendarSource NOTIFY changed)
    Q_PROPERTY(bool isLinked READ isLinked NOTIFY changed)
    Q_PROPERTY(bool calendarConnected READ calendarConnected NOTIFY changed)
    Q_PROPERTY(bool showsCanvasWeek READ showsCanvasWeek NOTIFY changed)
    Q_PROPERTY(bool showsWeekSwitch READ isLinked NOTIFY changed)
    Q_PROPERTY(QString weekTitle READ weekTitle NOTIFY changed)
    Q_PROPERTY(QString countLine READ countLine NOTIFY changed)
    Q_PROPERTY(bool hasEvents READ hasEvents NOTIFY changed)
    Q_PROPERTY(bool hasCanvasDue READ hasCanvasDue NOTIFY changed)
    Q_PROPERTY(QString canvasEmptyText READ canvasEmptyText NOTIFY changed)
    Q_PROPERTY(QString noEventsText READ noEventsLine CONSTANT)
    Q_PROPERTY(bool showsWeekDigest READ showsWeekDigest NOTIFY changed)
    Q_PROPERTY(QString remindersText READ remindersText NOTIFY changed)
    Q_PROPERTY(QObject *reminders READ reminders CONSTANT)
    Q_PROPERTY(QObject *appleWeek READ appleWeek CONSTANT)
    Q_PROPERTY(QObject *canvasWeek READ canvasWeek CONSTANT)
    Q_PROPERTY(QObject *detail READ detailObject NOTIFY openAssignmentChanged)
    // The open assignment's detail, or, while the closed one's overlay fades out, that one.
    Q_PROPERTY(QObject *shownDetail READ shownDetailObject NOTIFY shownDetailChanged)
    Q_PROPERTY(bool hasOpenAssignment READ hasOpenAssignment NOTIFY openAssignmentChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    static inline const QString title = QStringLiteral("Calendar & Coursework");
    static inline const QString subtitle = QStringLiteral("Your calendar events and Canvas coursework in one place.");
    // Says where the week's events come from, so an empty week is not a mystery.
    static inline const QString noEventsText = QStringLiteral(
        "No events in the next 7 days. Calendars come from the calendar folders on this computer.");
    QString noEventsLine() const { return noEventsText; }
    static inline const QString loadingCanvasText = QStringLiteral("Loading Canvas assignments…");
    static inline const QString nothingDueText = QStringLiteral("Nothing due on Canvas in the next 7 days.");
    static inline const QString remindersOffText = QStringLiteral("Reminders access is off on this computer.");
    static inline const QString noRemindersText = QStringLiteral("No open reminders.");

    struct Services
    {
        AppleCalendarBridge *bridge = nullptr;
        CanvasAPIManager *canvas = nullptr;
        Clock *clock = nullptr;
        // A usable AI key: stored, with the AI switch on.
        std::function<bool()> usableKey;
        std::function<std::optional<bool>()> meetsAIMinimum;
        std::function<void(const QString &tab)> selectTab;
        std::function<void(const QString &goal, int minutes, bool playIntro)> startFocus;
        std::function<bool()> reduceMotion;
    };

    explicit CalendarPageModel(Services services, QObject *parent = nullptr);
    ~CalendarPageModel() override;

    QString calendarSource() const { return m_source; }
    void setCalendarSource(const QString &source);
    bool isLinked() const;
    bool calendarConnected() const;
    bool showsCanvasWeek() const;
    QString weekTitle() const;
    QString countLine() const;
    bool hasEvents() const;
    bool hasCanvasDue() const;
    QString canvasEmptyText() const;
    bool showsWeekDigest() const;
    QString remindersText() const;
    QObject *reminders() { return &m_reminders; }
    QObject *appleWeek() { return m_appleWeek; }
    QObject *canvasWeek() { return m_canvasWeek; }
    QObject *detailObject() const;
    QObject *shownDetailObject() const;
    bool hasOpenAssignment() const { return m_detail != nullptr; }
    bool shown() const { return m_shown; }
    bool isTicking() const { return m_minute.isActive(); }
    void setShown(bool on);

    // Today and the six days after it: start of today ≤ due < start of the seventh day.
    static QList<CanvasAssignment> canvasDueThisWeek(const QList<CanvasAssignment> &list, const QDateTime &now);
    static bool showsWeekDigest(bool usableKey, std::optional<bool> meetsAIMinimum, bool calendarConnected, bool linked);

    // The page came on screen: re-reads the calendar and loads the assignments once.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openAssignment(const QString &id);
    void closeAssignment();
    // The overlay of the closed assignment has left the screen: its detail goes.
    Q_INVOKABLE void detailFaded();
    // The minute tick: moves the now line and today.
    Q_INVOKABLE void tick();
    // The AI key or the age check changed.
    void aiConditionsChanged() { emit changed(); }

signals:
    void changed();
    void openAssignmentChanged();
    // The detail the overlay shows changed; the open assignment may not have (its fade ended).
    void shownDetailChanged();
    void shownChanged();

private:
    void refreshData();

    Services m_s;
    QString m_source = QStringLiteral("Calendar");
    ReminderTilesModel m_reminders;
    WeekGraphModel *m_appleWeek;
    WeekGraphModel *m_canvasWeek;
    AssignmentDetailModel *m_detail = nullptr;
    // The closed detail, kept until its overlay has faded out.
    AssignmentDetailModel *m_closing = nullptr;
    bool m_shown = false;
    QTimer m_minute;
};
