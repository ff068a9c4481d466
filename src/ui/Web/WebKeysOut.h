#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

class QKeyEvent;
class QQuickWindow;

// Escape, Return and Enter pressed while the keyboard is in a web page inside `item` (a picker)
// are not the page's: they go to the items around it, as a key no control takes, so the sheet or
// card that holds it closes on Escape and presses its default action on Return. A shortcut of
// the window (a Shortcut item) takes them first, as it would from any control; the page never
// sees them, so Return does not choose the option that has the keyboard.
class WebKeysOut : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)

public:
    explicit WebKeysOut(QObject *parent = nullptr);
    ~WebKeysOut() override;

    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);

    // The keys that leave a page: Escape, Return and Enter, with no modifier but the keypad's.
    static bool leavesThePage(const QKeyEvent *key);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void itemChanged();

private:
    void watchWindow(QQuickWindow *window);
    void focusMoved();
    void stopWatchingKeys();
    bool holdsTheKeyboard() const;
    void sendOut(QKeyEvent *key);

    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    // What the filter is on while the keyboard is inside: the window (presses) and the item that
    // has the keyboard (the page's override of shortcuts).
    QPointer<QQuickWindow> m_filteredWindow;
    QPointer<QQuickItem> m_filteredFocus;
};
