#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class InputState;
class WebScheduler;

// The key held to talk: watches the keyboard's modifier keys while it is started and tells a
// hold long enough to start listening, a press that interrupts, and the release.
class HoldKeyWatch : public QObject
{
public:
    // The key, by the name stored under "assistant.holdKey".
    enum class HoldKey { leftOption, rightOption, leftControl, rightCommand, fn, off };
    static QList<HoldKey> allHoldKeys();
    static QString rawValue(HoldKey key);
    // Names that match no key read as the left Option key.
    static HoldKey holdKeyFromRaw(const QString &raw);
    static QStringList holdKeyNames();

    struct KeyState
    {
        bool down = false;
        bool alone = false;
    };
    static KeyState holdKeyState(HoldKey key, quint32 flags);

    // What the watch reads of its owner and tells it.
    struct Host
    {
        std::function<HoldKey()> key;
        // Whether a hold may start anything at all (the AI can answer, someone is signed in).
        std::function<bool()> isOpen;
        // Thinking or speaking: a press interrupts instead.
        std::function<bool()> isBusy;
        std::function<void()> pressedWhileBusy;
        // Held alone long enough.
        std::function<void()> held;
        std::function<void()> released;
    };

    HoldKeyWatch(InputState *input, WebScheduler *scheduler, Host host);
    ~HoldKeyWatch() override;

    // Starts watching the key (every activation); once.
    void start();
    // Stops watching and forgets the key state.
    void stop();
    bool isStarted() const { return m_started; }
    // The poller's work.
    void tick();
    bool isTimerRunning() const { return m_timer != 0; }

private:
    void scheduleTick();
    void forgetTimer();

    InputState *m_input;
    WebScheduler *m_scheduler;
    Host m_host;
    bool m_started = false;
    quint64 m_timer = 0;
    std::optional<double> m_pressedAt;
    bool m_settled = false;
};
