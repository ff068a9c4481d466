#include "ServicesAssistantWorld.h"

#include "account/AccountService.h"
#include "calendar/AppleCalendarBridge.h"
#include "coursework/CanvasAPIManager.h"
#include "design/MotionPreference.h"
#include "foundation/Clock.h"
#include "habits/HabitMath.h"
#include "habits/HabitStore.h"
#include "screentime/NowPlayingService.h"
#include "screentime/ScreenUsageTracker.h"
#include "session/MeboAppStateManager.h"

#include <QtEndian>
#include <cmath>

AssistantDay ServicesAssistantWorld::day() const
{
    AssistantDay d;
    d.now = m_s.clock ? m_s.clock->now() : QDateTime::currentDateTime();
    if (MeboAppStateManager *s = m_s.state) {
        d.isTimerActive = s->isTimerActive();
        d.isGoalDefined = s->isGoalDefined();
        d.timerSecondsRemaining = s->timerSecondsRemaining();
        d.timerTotalSeconds = s->timerTotalSeconds();
        d.focusGoal = s->focusGoal();
        d.steps = s->milestoneList();
        d.focusSecondsByDay = s->stats().focusSecondsByDay;
        d.sessionsByDay = s->stats().sessionsByDay;
    }
    if (HabitStore *h = m_s.habits) {
        d.habitAutoTracking = h->features().autoTracking;
        for (const Habit &habit : h->activeHabits())
            d.habits.append({habit, HabitMath::isScheduled(habit, d.now), h->isDone(habit, d.now), h->currentStreak(habit)});
    }
    if (m_s.screenUsage)
        d.screenDays = m_s.screenUsage->days();
    if (m_s.coursework)
        d.assignments = m_s.coursework->assignments();
    if (AppleCalendarBridge *c = m_s.calendar) {
        d.calendarConnected = c->appleCalendarStatus() == AppleCalendarBridge::AppleCalendarStatus::Connected;
        d.upcomingEvents = c->upcomingEvents();
        d.hasReminderAccess = c->hasReminderAccess();
        d.openReminders = c->openReminders();
    }
    if (m_s.nowPlaying) {
        const auto track = m_s.nowPlaying->track();
        d.musicPlayerTrack = track && !NowPlayingService::isBrowser(track->player);
    }
    return d;
}

void ServicesAssistantWorld::startFocus(const QString &goal, int minutes, bool playIntro)
{
    if (m_s.state)
        m_s.state->startFocus(goal, minutes, playIntro);
}

void ServicesAssistantWorld::toggleTimer()
{
    if (m_s.state)
        m_s.state->toggleTimer();
}

void ServicesAssistantWorld::toggleMilestone(const QUuid &id)
{
    if (m_s.state)
        m_s.state->toggleMilestone(id);
}

bool ServicesAssistantWorld::addCalendarEvent(const QString &title, const QDateTime &start, int minutes)
{
    return m_s.calendar && !m_s.calendar->addCalendarEvent(title, start, minutes);
}

std::optional<QString> ServicesAssistantWorld::defaultReminderListID() const
{
    return m_s.calendar ? m_s.calendar->defaultReminderListID() : std::nullopt;
}

ReminderDraft ServicesAssistantWorld::newReminderDraft(const QString &listID, const QString &title) const
{
    ReminderDraft d;
    d.id = QUuid::createUuid();
    d.listID = listID;
    d.title = title;
    return d;
}

bool ServicesAssistantWorld::saveReminder(const ReminderDraft &draft)
{
    return m_s.calendar && m_s.calendar->saveReminder(draft);
}

void ServicesAssistantWorld::completeReminder(const QString &id)
{
    if (m_s.calendar)
        m_s.calendar->setReminderCompleted(id, true);
}

void ServicesAssistantWorld::addNote(const QString &title, const QString &body)
{
    if (!m_s.state)
        return;
    m_s.state->addNote();
    if (!m_s.state->noteList().isEmpty())
        m_s.state->updateNote(m_s.state->noteList().first().id, title, body);
}

void ServicesAssistantWorld::selectTab(const QString &tab)
{
    if (m_s.state)
        m_s.state->setSelectedTab(tab);
}

void ServicesAssistantWorld::checkOff(const CanvasAssignment &assignment)
{
    if (m_s.coursework)
        m_s.coursework->checkOff(assignment);
}

void ServicesAssistantWorld::tickHabit(const Habit &habit)
{
    if (m_s.habits)
        m_s.habits->toggle(habit, m_s.clock ? m_s.clock->now() : QDateTime::currentDateTime());
}

void ServicesAssistantWorld::sendMusic(const QString &command)
{
    if (m_s.nowPlaying)
        m_s.nowPlaying->send(command);
}

void ServicesAssistantWorld::bringToFront()
{
    emit showAppRequested();
}

void ServicesAssistantWorld::duckMedia()
{
    if (m_s.nowPlaying)
        m_s.nowPlaying->duck();
}

void ServicesAssistantWorld::unduckMedia()
{
    if (m_s.nowPlaying)
        m_s.nowPlaying->unduck(false);
}

bool ServicesAssistantWorld::isApplicationActive() const
{
    return m_s.isApplicationActive && m_s.isApplicationActive();
}

bool ServicesAssistantWorld::isSignedIn() const
{
    return m_s.auth && m_s.auth->phase().is(AuthPhase::SignedIn);
}

bool ServicesAssistantWorld::reduceMotion() const
{
    return m_s.motion && m_s.motion->reduceMotion();
}

void ServicesAssistantWorld::playStartSound()
{
    if (m_s.playStartSound)
        m_s.playStartSound();
}

QByteArray ServicesAssistantWorld::tickSound()
{
    // 40 ms of a 2.4 kHz tone falling away fast, 16-bit mono at 22,050 Hz.
    constexpr int rate = 22050;
    constexpr int frames = rate / 25;
    QByteArray pcm(frames * 2, '\0');
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double v = std::sin(2.0 * M_PI * 2400.0 * t) * std::exp(-t * 120.0) * 0.6;
        qToLittleEndian<qint16>(qint16(v * 32767.0), pcm.data() + 2 * i);
    }
    QByteArray wav;
    auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    u32(36 + pcm.size());
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(pcm.size());
    wav.append(pcm);
    return wav;
}
