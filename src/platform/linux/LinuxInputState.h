#pragma once

#include "platform/InputState.h"

#include <QMutex>
#include <memory>

struct _XDisplay;
class X11KeyWatch;
class XSyncIdleWatch;

// Idle time from the X server's screen-saver extension, over an Xlib connection of our own,
// opened on first use; the hold key's modifier flags and other input from X11KeyWatch, over
// another. Without an X server (Wayland) nothing can be told.
class LinuxInputState : public InputState
{
public:
    LinuxInputState();
    ~LinuxInputState() override;
    LinuxInputState(const LinuxInputState &) = delete;
    LinuxInputState &operator=(const LinuxInputState &) = delete;

    bool isAvailable() const override;
    std::optional<double> secondsSinceLastInput() override;
    // The return of the user is told by an X server alarm (XSyncIdleWatch); main thread only.
    bool watchForInput(std::function<void()> onInput) override;
    void stopWatchingForInput() override;

    // --- Hold-to-talk key (main thread only)
    std::optional<quint32> modifierFlags() override;
    std::optional<double> secondsSinceOtherInput() override;
    bool watchKeyEvents(std::function<void()> onEvent) override;
    void stopWatchingKeyEvents() override;

private:
    bool open();

    QMutex m_mutex;
    _XDisplay *m_display = nullptr;
    bool m_tried = false;
    bool m_extension = false;
    std::unique_ptr<XSyncIdleWatch> m_watch;
    X11KeyWatch *keys();
    std::unique_ptr<X11KeyWatch> m_keys;
    std::function<void()> m_onKeyEvent;
};
