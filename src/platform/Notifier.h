#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Desktop notifications, shown now or held until their time.
class Notifier
{
public:
    // One notification held until its time. Scheduled again under the same identifier, it
    // replaces the earlier one.
    struct Request
    {
        QString identifier;
        QString title;
        QString body;
        bool sound = true; // the desktop's default notification sound
        QDateTime fireAt; // local wall-clock time, to the minute
        bool operator==(const Request &) const = default;
    };

    // How a notification shows while the application is in front.
    enum PresentationOption { Sound = 2, Banner = 16 };
    using PresentationOptions = int;

    // Whether the user lets the application notify.
    enum class Authorization { NotDetermined, Denied, Authorized, Provisional, Ephemeral };
    enum AuthorizationOption { AuthorizeBadge = 1, AuthorizeSound = 2, AuthorizeAlert = 4 };

    virtual ~Notifier() = default;

    // The desktop has no permission model for notifications: anything may notify.
    virtual Authorization authorizationStatus() const { return Authorization::Authorized; }
    // Asks the user; `done` gets the answer (maybe later, always on this thread).
    virtual void requestAuthorization(int options, std::function<void(bool granted)> done)
    {
        Q_UNUSED(options)
        if (done)
            done(true);
    }

    // False where no notification service answers: what is posted or falls due is dropped, and
    // nothing waits.
    virtual bool isAvailable() const { return false; }

    // Shows a notification at once.
    virtual void post(const QString &title, const QString &body, bool sound = true)
    {
        Q_UNUSED(title)
        Q_UNUSED(body)
        Q_UNUSED(sound)
    }

    virtual void schedule(const Request &request) { Q_UNUSED(request) }
    virtual void removePending(const QStringList &identifiers) { Q_UNUSED(identifiers) }
    virtual void removePendingWithPrefix(const QString &prefix);
    virtual QList<Request> pending() const { return {}; }
    // Drops every pending request of the application.
    virtual void removeAllPending() { removePendingWithPrefix(QString()); }

    // Drops every pending request whose identifier begins with `prefix` and schedules
    // `requests` in their place, in one step: a later call always wins over an earlier one.
    virtual void replacePending(const QString &prefix, const QList<Request> &requests);

    // How a request that falls due while the application is in front shows; until set, it is
    // not shown at all.
    void setForegroundPresentation(PresentationOptions options) { m_foreground = options; }
    PresentationOptions foregroundPresentation() const { return m_foreground; }

    // The instance the application installed, for the views' registrations; asserts when none is.
    static Notifier *shared();
    static void setShared(Notifier *instance);
    // Uninstalls `instance` when it is the one installed.
    static void releaseShared(const Notifier *instance);

private:
    PresentationOptions m_foreground = 0;
};
