#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <optional>

class Preferences;

// The web page the human check runs in. The view layer supplies it while the sign-in screen is
// on show; the gate only loads it and calls into it.
class TurnstilePage
{
public:
    virtual ~TurnstilePage() = default;
    virtual void loadHtml(const QString &html, const QUrl &baseUrl) = 0;
    // Runs a fixed expression in the page; its result and errors are ignored.
    virtual void runScript(const QString &script) = 0;
};

// The invisible human check: one fresh challenge per request, its token handed to the caller.
// When no site key is configured the check is off and every request gets no token.
class TurnstileGate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool needsInteraction READ needsInteraction NOTIFY needsInteractionChanged)
    Q_PROPERTY(bool isEnabled READ isEnabled NOTIFY enabledChanged)

public:
    struct Result
    {
        std::optional<QString> token; // none: the check is off
        bool failed = false; // the check could not complete
    };

    static constexpr int kRequestTimeoutMs = 120 * 1000;
    static constexpr int kReadyTimeoutMs = 20 * 1000;
    static constexpr int kMaxTokenLength = 4096;

    explicit TurnstileGate(const Preferences *prefs, QObject *parent = nullptr);
    ~TurnstileGate() override;

    static TurnstileGate *shared();
    static void setShared(TurnstileGate *instance);

    // The error's one sentence.
    static QString errorDescription();
    // Read afresh on every use; none turns the check off.
    std::optional<QString> siteKey() const;
    // The page's base address: the product website's root.
    static QUrl pageOrigin();
    // The check page for `key`; the key reaches the script as an escaped JSON string.
    static QString pageHtml(const QString &key);
    // Whether the page may navigate to `url`. `hasTargetFrame` is false for new-window requests.
    static bool allowsNavigation(const QUrl &url, bool isMainFrame, bool hasTargetFrame = true);

    bool needsInteraction() const { return m_needsInteraction; }
    bool isEnabled() const { return siteKey().has_value(); }
    bool isReady() const { return m_state == State::Ready; }
    bool hasPage() const { return m_page != nullptr; }
    bool hasPendingRequest() const { return m_pending.has_value(); }
    int waitingForReady() const { return int(m_readyWaiters.size()); }
    bool isRequestTimerActive() const { return m_requestTimer.isActive(); }
    bool isReadyTimerActive() const { return m_readyTimer.isActive(); }

    // Runs one check; `done` always runs exactly once, later on the main thread.
    virtual void token(std::function<void(Result)> done);

    // The view's side.
    void attachPage(TurnstilePage *page);
    void detachPage(TurnstilePage *page);
    void pageLoadFinished(bool ok);
    Q_INVOKABLE void handleMessage(const QVariant &body);

    // What the timers run.
    void expirePendingRequest();
    void expireReadyWait();

signals:
    void needsInteractionChanged();
    void enabledChanged();
    // A request needs a page and none is attached: the view layer makes one if it can.
    void pageWanted();
    // Every request has ended: none is pending and none waits for the page.
    void settled();

private:
    enum class State { NotLoaded, Loading, Ready, Failed };

    const Preferences *m_prefs;

    struct Pending
    {
        quint64 id = 0;
        std::function<void(Result)> done;
    };

    void setNeedsInteraction(bool value);
    void load();
    void startChallenge(std::function<void(Result)> done);
    void failWaiters();
    void failPending();
    void emitIfSettled();

    bool m_needsInteraction = false;
    TurnstilePage *m_page = nullptr;
    State m_state = State::NotLoaded;
    QList<std::function<void(bool)>> m_readyWaiters;
    std::optional<Pending> m_pending;
    quint64 m_nextId = 1;
    QTimer m_requestTimer;
    QTimer m_readyTimer;
};
