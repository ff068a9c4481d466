#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

class QmlEngineHost;
class TurnstileGate;

// The human check's own window, for a check asked while no sign-in screen holds its page (a
// Google sign-in that comes back to a window closed to the tray, a code asked for from the
// settings). A small frameless window at the bottom of the screen holds the check's card: it lets
// clicks through until the provider needs the student, and goes once every request has ended.
class TurnstileCheckWindow : public QObject
{
    Q_OBJECT
public:
    TurnstileCheckWindow(QmlEngineHost *engines, TurnstileGate *gate, QObject *parent = nullptr);
    ~TurnstileCheckWindow() override;

    QQuickWindow *window() const { return m_window; }

private:
    void make();
    void followInteraction();
    void destroyIfSettled();

    QmlEngineHost *m_engines;
    QPointer<TurnstileGate> m_gate;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_card;
};
