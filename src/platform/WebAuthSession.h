#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// A sign-in page in the user's browser that comes back through a "sarvel://" address. The
// browser hands the address to a new copy of the application, which forwards it to the running
// one; that copy passes it to handleCallback.
class WebAuthSession
{
public:
    // With the callback address, or none when the step failed (`cancelled` is true only when the
    // user closed the step, which this desktop cannot tell).
    using Completion = std::function<void(std::optional<QUrl> callback, bool cancelled)>;

    virtual ~WebAuthSession() = default;

    // False where the desktop offers nothing to stand in for this service; callers then take
    // their documented failure path.
    virtual bool isAvailable() const { return false; }

    // Opens `url` in the browser. A step already waiting is replaced and never completes.
    // `completion` runs once: with the first callback of `scheme` that arrives, or at once (on
    // the next turn of the event loop) with none when the browser could not be opened.
    void start(const QUrl &url, const QString &scheme, Completion completion);

    // An address handed to the process. Completes the waiting step once when its scheme matches;
    // anything else is dropped. True when it completed a step.
    bool handleCallback(const QUrl &url);

    bool hasPendingStep() const { return bool(m_completion); }

    // Ends the waiting step as cancelled by the user (a sheet's Cancel); nothing when none waits.
    void cancel();

    // The instance the process uses; until one is installed, an unavailable one.
    static WebAuthSession *shared();
    static void setShared(WebAuthSession *instance);

protected:
    // Opens the address outside the application; false when nothing could be opened.
    virtual bool openInBrowser(const QUrl &url) { Q_UNUSED(url) return false; }

private:
    Completion m_completion;
    QString m_scheme;
};
