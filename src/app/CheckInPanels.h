#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

class CheckInWindowManager;
class MotionPreference;
class QmlEngineHost;
class QQuickWindow;
class QScreen;

// Puts the check-in prompt and its glow on screen: both windows are built from the views' engine
// when a check-in is presented, hung from the top of the main screen, moved there again when the
// screens change while the prompt is shown, and destroyed once they have left the screen. The
// glow is a see-through window: where the desktop cannot blend one (an X11 window manager
// without a compositor draws its clear pixels black), it is left out.
class CheckInPanels : public QObject
{
    Q_OBJECT

public:
    // The glow stays still when `motion` asks for reduced motion. `blends` tells, at each
    // presentation, whether the desktop blends a see-through window (the desktop's own answer
    // when none is given).
    CheckInPanels(QmlEngineHost *engines, CheckInWindowManager *manager, MotionPreference *motion,
                  std::function<bool()> blends = {}, QObject *parent = nullptr);
    ~CheckInPanels() override;

    QQuickWindow *promptWindow() const { return m_prompt; }
    QQuickWindow *auroraWindow() const { return m_aurora; }

    // The screens changed while the prompt is shown: fresh content, both panels on the main screen.
    void screensChanged();

private:
    bool ensureWindows();
    void show();
    void hide();
    void destroyIfHidden();
    // Sizes and places both panels on the main screen; false when there is none.
    bool place();
    void watch(QScreen *screen);

    QmlEngineHost *m_engines;
    QPointer<CheckInWindowManager> m_manager;
    QPointer<MotionPreference> m_motion;
    QPointer<QQuickWindow> m_prompt;
    QPointer<QQuickWindow> m_aurora;
    std::function<bool()> m_blends;
    // This presentation shows the glow.
    bool m_withGlow = true;
    QList<QMetaObject::Connection> m_screenWatch;
};
