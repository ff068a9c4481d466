#pragma once

#include "AssistantWorld.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <functional>

class AppleCalendarBridge;
class AccountService;
class CanvasAPIManager;
class Clock;
class HabitStore;
class MeboAppStateManager;
class MotionPreference;
class NowPlayingService;
class ScreenUsageTracker;

// The assistant's world over the application's services. Built with the assistant; the
// services of later groups are handed in once they exist (`setServices`). Until then the day is
// empty and every change does nothing. Those services go before the world at quit: it holds them
// weakly, and one that is gone reads as never handed in.
class ServicesAssistantWorld : public QObject, public AssistantWorld
{
    Q_OBJECT
public:
    using QObject::QObject;

    struct Services
    {
        // Built before the world and deleted after it.
        Clock *clock = nullptr;
        QPointer<MeboAppStateManager> state;
        QPointer<AppleCalendarBridge> calendar;
        QPointer<CanvasAPIManager> coursework;
        QPointer<HabitStore> habits;
        QPointer<ScreenUsageTracker> screenUsage;
        QPointer<NowPlayingService> nowPlaying;
        QPointer<AccountService> auth;
        QPointer<MotionPreference> motion;
        // What only the application can tell or do.
        std::function<bool()> isApplicationActive;
        std::function<void()> playStartSound;
    };

    void setServices(const Services &services) { m_s = services; }

    AssistantDay day() const override;
    void startFocus(const QString &goal, int minutes, bool playIntro) override;
    void toggleTimer() override;
    void toggleMilestone(const QUuid &id) override;
    bool addCalendarEvent(const QString &title, const QDateTime &start, int minutes) override;
    std::optional<QString> defaultReminderListID() const override;
    ReminderDraft newReminderDraft(const QString &listID, const QString &title) const override;
    bool saveReminder(const ReminderDraft &draft) override;
    void completeReminder(const QString &id) override;
    void addNote(const QString &title, const QString &body) override;
    void selectTab(const QString &tab) override;
    void checkOff(const CanvasAssignment &assignment) override;
    void tickHabit(const Habit &habit) override;
    void sendMusic(const QString &command) override;
    void bringToFront() override;
    void duckMedia() override;
    void unduckMedia() override;
    bool isApplicationActive() const override;
    bool isSignedIn() const override;
    bool reduceMotion() const override;
    void playStartSound() override;

    // A short soft tick (a WAV file's bytes): heard when the hold key starts listening while
    // another application is in front.
    static QByteArray tickSound();

signals:
    // A confirmed pause needs the main window in front (built if it was closed).
    void showAppRequested();

private:
    Services m_s;
};
