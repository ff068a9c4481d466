#pragma once

#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

// A sign-in page in the user's browser that comes back through a "sarvel://" address. The
// browser hands the address to a new copy of the application, which forwards it to the running
// one; that copy passes it to handleCallback.
class WebAuthSession
{
public:
    // With the callback address, or none when the step failed (`cancelled` is true when the
    // user closed the step or a newer step replaced it).
    using Completion = std::function<void(std::optional<QUrl> callback, bool cancelled)>;
    // Runs `expired` once after `limit`; the function it gives back stops it first.
    using LimitTimer = std::function<std::function<void()>(std::chrono::milliseconds limit, std::function<void()> expired)>;

    // A browser page left open this long is taken as abandoned: the step ends without a callback.
    static constexpr std::chrono::minutes waitLimit{10};

    WebAuthSession();
    virtual ~WebAuthSession();
    WebAuthSession(const WebAuthSession &) = delete;
    WebAuthSession &operator=(const WebAuthSession &) = delete;

    // False where no browser can be opened: `start` completes with no callback (not cancelled)
    // on the next turn of the event loop.
    virtual bool isAvailable() const { return false; }

    // Opens `url` in the browser. A step already waiting ends as cancelled. `completion` runs
    // once: with the first callback of `scheme` that arrives; with none when the browser could
    // not be opened (on the next turn of the event loop) or when `waitLimit` passes first.
    void start(const QUrl &url, const QString &scheme, Completion completion);

    // An address handed to the process. Completes the waiting step once when its scheme matches;
    // anything else is dropped. True when it completed a step.
    bool handleCallback(const QUrl &url);

    bool hasPendingStep() const { return bool(m_completion); }

    // Ends the waiting step as cancelled by the user (a sheet's Cancel); nothing when none waits.
    void cancel();

    // Where the wait limit's time comes from (the event loop's timers unless a test sets one).
    void setLimitTimer(LimitTimer timer);

protected:
    // Opens the address outside the application; false when nothing could be opened.
    virtual bool openInBrowser(const QUrl &url)
    {
        Q_UNUSED(url)
        return false;
    }

private:
    // Takes the waiting step out, with its time limit stopped.
    Completion takeWaiting();

    Completion m_completion;
    QString m_scheme;
    LimitTimer m_limitTimer;
    std::function<void()> m_stopLimit;
    quint64 m_step = 0;
};
