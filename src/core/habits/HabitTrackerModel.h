#pragma once

#include "Habit.h"
#include "HabitDetailModel.h"
#include "HabitForm.h"
#include "HabitTodayModel.h"
#include "HabitWeekModel.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <optional>

class HabitStore;
class Notifier;

// The habit tracker page: which body it shows, the summary line, the shown week, the open detail
// panel, the editor and the delete confirmation. Its state starts fresh with each page.
class HabitTrackerModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString summaryLine READ summaryLine NOTIFY storeChanged)
    Q_PROPERTY(bool hasOnboarded READ hasOnboarded NOTIFY storeChanged)
    Q_PROPERTY(Body body READ body NOTIFY storeChanged)
    Q_PROPERTY(bool showsTodayCard READ showsTodayCard NOTIFY storeChanged)
    Q_PROPERTY(bool historyOn READ historyOn NOTIFY storeChanged)

    Q_PROPERTY(int weekOffset READ weekOffset NOTIFY weekOffsetChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY weekOffsetChanged)
    Q_PROPERTY(bool showsThisWeekButton READ showsThisWeekButton NOTIFY weekOffsetChanged)

    Q_PROPERTY(QString expandedID READ expandedIDText NOTIFY expandedIDChanged)
    Q_PROPERTY(HabitForm *editing READ editing NOTIFY editingChanged)

    Q_PROPERTY(bool hasPendingDelete READ hasPendingDelete NOTIFY pendingDeleteChanged)
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY pendingDeleteChanged)

    Q_PROPERTY(HabitTodayModel *today READ today CONSTANT)
    Q_PROPERTY(HabitWeekModel *week READ week CONSTANT)
    Q_PROPERTY(HabitDetailModel *detail READ detail CONSTANT)
    // The detail of the row that closed last, which it shows while it folds away.
    Q_PROPERTY(HabitDetailModel *foldingDetail READ foldingDetail CONSTANT)

public:
    // What the page shows below its header.
    enum class Body { Setup, Empty, Cards };
    Q_ENUM(Body)

    HabitTrackerModel(HabitStore *store, Notifier *notifier, QObject *parent = nullptr);
    ~HabitTrackerModel() override;

    QString summaryLine() const;
    bool hasOnboarded() const;
    Body body() const;
    bool showsTodayCard() const;
    bool historyOn() const;

    int weekOffset() const { return m_weekOffset; }
    bool canGoForward() const { return m_weekOffset < 0; }
    bool showsThisWeekButton() const { return m_weekOffset != 0; }
    Q_INVOKABLE void previousWeek();
    Q_INVOKABLE void nextWeek();
    Q_INVOKABLE void showThisWeek();

    QUuid expandedID() const { return m_expanded; }
    QString expandedIDText() const;
    // Opens the row's panel, replacing any other; closes it when it was open. Only with history on.
    Q_INVOKABLE void toggleExpanded(const QString &habitId);

    HabitForm *editing() const { return m_editing; }
    // Opens the editor for a new habit or for a copy of a stored one.
    Q_INVOKABLE void newHabit();
    Q_INVOKABLE void edit(const QString &habitId);
    // Closes the editor without saving.
    Q_INVOKABLE void cancelEditing();
    // Saves the editor's habit and closes it.
    Q_INVOKABLE void saveEditing();
    // Updates the stored habit of that id (archived ones too), else appends it; then asks for
    // permission to notify when a reminder is set and reminders are on.
    void save(const Habit &habit);

    Q_INVOKABLE void archive(const QString &habitId);
    bool hasPendingDelete() const { return m_pendingDelete.has_value(); }
    QString deleteTitle() const;
    static QString deleteMessage();
    static QString deleteAction() { return QStringLiteral("Delete Habit and History"); }
    Q_INVOKABLE void requestDelete(const QString &habitId);
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();

    HabitTodayModel *today() const { return m_today; }
    HabitWeekModel *week() const { return m_week; }
    HabitDetailModel *detail() const { return m_detail; }
    HabitDetailModel *foldingDetail() const { return m_foldingDetail; }

    // Asks for alert and sound permission when nothing has been decided yet.
    void askPermission();

    // The page's fixed texts.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString deleteMessageText READ deleteMessage CONSTANT)
    Q_PROPERTY(QString deleteActionText READ deleteAction CONSTANT)
    static QString title() { return QStringLiteral("Habit Tracker"); }

signals:
    void storeChanged();
    void weekOffsetChanged();
    void expandedIDChanged();
    void editingChanged();
    void pendingDeleteChanged();

private:
    std::optional<Habit> find(const QString &habitId) const;
    void setWeekOffset(int offset);
    void openEditor(const Habit &habit);
    void closeEditor();

    QPointer<HabitStore> m_store;
    Notifier *m_notifier;
    int m_weekOffset = 0;
    QUuid m_expanded;
    HabitForm *m_editing = nullptr;
    std::optional<Habit> m_pendingDelete;
    HabitTodayModel *m_today;
    HabitWeekModel *m_week;
    HabitDetailModel *m_detail;
    HabitDetailModel *m_foldingDetail;
};
