#pragma once

#include "guards/SessionGuards.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

class QQuickWindow;

// One layer that takes keys: a panel, a sheet, the check-in, a session moment or the commitment
// gate. While open it stands in the guards' stack (the moments and the gate stand there by the
// session state); `takesKeys` says it is the top one, whose Escape and Return alone are enabled.
// It keeps what had the keyboard when it opened (its opener) and gives the keyboard back to it
// when it closes; a session layer that comes on top while another window of the application has
// the keyboard takes it to its own window, and a layer that is on top again once the one above it
// has gone takes the keyboard back to its window, when Sarvel had it as that one came. A `fence` keeps Tab and Shift+Tab inside `scope` while it is on top,
// for a layer Qt does not fence itself (a popup's own item already is one).
// A sheet takes the keyboard as it opens, whoever opened it (a click, a menu, a schedule), unless
// something inside it already has it; and when the control that has it is hidden by a change of
// step (a form giving way to its confirmation), the keyboard goes back to the layer. Both times
// it goes to `home` (the scope by default; a Loader's item for a Loader).
class KeyLayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SessionGuards::Layer layer READ layer WRITE setLayer NOTIFY layerChanged)
    Q_PROPERTY(bool open READ isOpen WRITE setOpen NOTIFY openChanged)
    Q_PROPERTY(QQuickItem *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(bool fence READ fence WRITE setFence NOTIFY fenceChanged)
    Q_PROPERTY(QQuickItem *home READ home WRITE setHome NOTIFY homeChanged)
    Q_PROPERTY(bool takesKeys READ takesKeys NOTIFY takesKeysChanged)

public:
    explicit KeyLayer(QObject *parent = nullptr);
    ~KeyLayer() override;

    SessionGuards::Layer layer() const { return m_layer; }
    void setLayer(SessionGuards::Layer layer);
    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    QQuickItem *scope() const { return m_scope; }
    void setScope(QQuickItem *scope);
    bool fence() const { return m_fence; }
    void setFence(bool fence);
    bool takesKeys() const { return m_takesKeys; }
    QQuickItem *home() const { return m_home; }
    void setHome(QQuickItem *home);

    // The item Tab moves to from `from` inside `scope` (forward or back, round the end), or
    // null when there is none: the first inside the scope going on round the window's focus
    // chain.
    static QQuickItem *nextInside(QQuickItem *scope, QQuickItem *from, bool forward);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void layerChanged();
    void openChanged();
    void scopeChanged();
    void fenceChanged();
    void homeChanged();
    void takesKeysChanged();

private:
    void join();
    void leave(bool giveBack);
    void refresh();
    void watchWindow(QQuickWindow *window);
    void focusMoved();
    void keepInside();
    void takeTheKeyboard();
    void goneBeneath();
    void takeTheKeyboardBack();
    void noteOpener();
    void takeTheKeyboardIn();
    void watchFocused();
    void focusedHidden();
    QQuickItem *homeItem() const;
    static bool inPopup(const QQuickItem *item);
    static bool inWebPage(const QQuickItem *item);
    QQuickWindow *window() const;

    SessionGuards::Layer m_layer = SessionGuards::Layer::Sheet;
    bool m_open = false;
    bool m_fence = false;
    bool m_takesKeys = false;
    bool m_joined = false;
    // Joined and beneath another layer; `m_keysWereOurs`: Sarvel had the keyboard as it went there.
    bool m_beneath = false;
    bool m_keysWereOurs = false;
    int m_token = 0;
    QPointer<SessionGuards> m_guards;
    QPointer<QQuickItem> m_scope;
    QPointer<QQuickItem> m_opener;
    QPointer<QQuickItem> m_home;
    // What has the keyboard inside the layer, watched for being hidden.
    QPointer<QQuickItem> m_focused;
    QPointer<QQuickWindow> m_filtered;
    QPointer<QQuickWindow> m_watched;
};
