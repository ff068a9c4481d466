#pragma once

#include "platform/Notifier.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

// Freedesktop notifications over D-Bus (org.freedesktop.Notifications). The desktop has no
// service that holds notifications for later, so pending requests wait here, in-process, on
// one timer armed for the earliest of them; they fire while the application runs.
class LinuxNotifier : public QObject, public Notifier
{
public:
    // The wall-clock time now; the application hands in its clock, tests a manual one.
    using Now = std::function<QDateTime()>;

    explicit LinuxNotifier(Now now, QObject *parent = nullptr);
    // Talks to the notification service on the given bus instead of the session bus.
    LinuxNotifier(const QDBusConnection &bus, Now now, QObject *parent = nullptr);
    ~LinuxNotifier() override;

    bool isAvailable() const override;
    void post(const QString &title, const QString &body, bool sound = true) override;
    void schedule(const Request &request) override;
    void removePending(const QStringList &identifiers) override;
    void removePendingWithPrefix(const QString &prefix) override;
    QList<Request> pending() const override;
    void replacePending(const QString &prefix, const QList<Request> &requests) override;

    // Says whether the application is in front when a request falls due.
    void setForegroundCheck(std::function<bool()> check) { m_isForeground = std::move(check); }

    // Shows every request whose time has come and arms the timer for the next one.
    void tick();

    // The longest the timer waits in one go: the timer runs on the monotonic clock, which
    // stands still while the machine sleeps, so a long wait is re-checked against the wall clock.
    static constexpr int kLongestWaitMs = 15 * 60 * 1000;
    bool isArmed() const { return m_timer.isActive(); }
    int armedIntervalMs() const { return m_timer.interval(); }

protected:
    // Hands one notification to the desktop; the tests observe it here.
    virtual void send(const QString &title, const QString &body, bool sound);

private:
    QDBusConnection bus() const;
    void deliver(const Request &request);
    void rearm();

    Now m_now;
    mutable std::optional<QDBusConnection> m_bus;
    QHash<QString, Request> m_pending;
    quint64 m_order = 0;
    QHash<QString, quint64> m_sequence; // scheduling order, for requests due at the same time
    QTimer m_timer;
    std::function<bool()> m_isForeground;
};
