#pragma once

#include "platform/InputState.h"

#include <QMutex>
#include <memory>

struct _XDisplay;
class XSyncIdleWatch;

// Idle time from the X server's screen-saver extension, over an Xlib connection of our own,
// opened on first use. Without an X server (Wayland) nothing can be told.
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

private:
    bool open();

    QMutex m_mutex;
    _XDisplay *m_display = nullptr;
    bool m_tried = false;
    bool m_extension = false;
    std::unique_ptr<XSyncIdleWatch> m_watch;
};
