#pragma once

#include <QObject>
#include <QtGlobal>
#include <functional>
#include <optional>

struct _XDisplay;
class QSocketNotifier;

// The held modifier keys and the time of the last key or button press anywhere on the X
// server, over an Xlib connection of our own: the keymap read on demand (XQueryKeymap) and the
// X Input 2 raw presses selected on the root window, which arrive whatever window has the focus.
// Nothing is intercepted, and no key code of a press is kept: a press only stamps the time.
// The keys sit where the hold key's settings name them: Alt as Option, Left Ctrl as Control,
// Right Ctrl as Command (right side), Super as Function.
// Main thread only; without an X server (Wayland) nothing can be told.
class X11KeyWatch : public QObject
{
    Q_OBJECT
public:
    // `monotonicSeconds` stamps the presses; the default is a steady clock.
    explicit X11KeyWatch(std::function<double()> monotonicSeconds = {}, QObject *parent = nullptr);
    ~X11KeyWatch() override;
    X11KeyWatch(const X11KeyWatch &) = delete;
    X11KeyWatch &operator=(const X11KeyWatch &) = delete;

    // Opens the connection on first use; false without an X server or its Input 2 extension.
    bool open();
    // The modifier-flag word of the keys held now (InputState::ModifierFlag); none when the
    // server cannot be asked.
    std::optional<quint32> modifierFlags();
    // Seconds since the last press of a key that is not a modifier, or of the left or right
    // button; infinity when none was seen since the connection opened, none without a server.
    std::optional<double> secondsSinceOtherInput();

signals:
    // A raw key or button went down or up (modifier keys included): a poller at rest may wake.
    void keyEvent();

private:
    void close();
    void readEvents();
    void readKeyboardMapping();
    static void connectionLost(_XDisplay *display, void *self);

    std::function<double()> m_now;
    _XDisplay *m_display = nullptr;
    bool m_tried = false;
    bool m_lost = false;
    int m_xiOpcode = 0;
    QSocketNotifier *m_notifier = nullptr;
    std::optional<double> m_lastOtherInput;
    // Key codes of the modifier keys, per flag bit: the layout's, not the user's presses.
    struct ModifierKey
    {
        quint32 flags;
        unsigned long keysym;
        QList<int> keycodes;
    };
    QList<ModifierKey> m_modifiers;
};
