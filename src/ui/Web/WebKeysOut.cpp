#include "WebKeysOut.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>

WebKeysOut::WebKeysOut(QObject *parent) : QObject(parent)
{}

WebKeysOut::~WebKeysOut()
{
    stopWatchingKeys();
}

void WebKeysOut::setItem(QQuickItem *item)
{
    if (m_item == item)
        return;
    if (m_item)
        disconnect(m_item, nullptr, this, nullptr);
    stopWatchingKeys();
    m_item = item;
    if (item) {
        connect(item, &QQuickItem::windowChanged, this, &WebKeysOut::watchWindow);
        watchWindow(item->window());
    }
    emit itemChanged();
}

void WebKeysOut::watchWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        disconnect(m_window, &QQuickWindow::activeFocusItemChanged, this, &WebKeysOut::focusMoved);
    m_window = window;
    if (window)
        connect(window, &QQuickWindow::activeFocusItemChanged, this, &WebKeysOut::focusMoved);
    focusMoved();
}

bool WebKeysOut::holdsTheKeyboard() const
{
    QQuickItem *focused = m_window ? m_window->activeFocusItem() : nullptr;
    return m_item && focused && focused != m_item && m_item->isAncestorOf(focused);
}

void WebKeysOut::focusMoved()
{
    // The filters stand only while the keyboard is inside the page.
    QQuickItem *focused = holdsTheKeyboard() ? m_window->activeFocusItem() : nullptr;
    if (focused == m_filteredFocus && (focused ? m_filteredWindow == m_window : !m_filteredWindow))
        return;
    stopWatchingKeys();
    if (!focused)
        return;
    m_filteredWindow = m_window;
    m_filteredFocus = focused;
    m_filteredWindow->installEventFilter(this);
    m_filteredFocus->installEventFilter(this);
}

void WebKeysOut::stopWatchingKeys()
{
    if (m_filteredWindow)
        m_filteredWindow->removeEventFilter(this);
    if (m_filteredFocus)
        m_filteredFocus->removeEventFilter(this);
    m_filteredWindow = nullptr;
    m_filteredFocus = nullptr;
}

bool WebKeysOut::leavesThePage(const QKeyEvent *key)
{
    if (key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier))
        return false;
    return key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

bool WebKeysOut::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (!leavesThePage(key) || !holdsTheKeyboard())
        return false;
    if (type == QEvent::ShortcutOverride) {
        // The page does not claim the key: a shortcut of the window may take it.
        if (watched == m_filteredFocus) {
            event->ignore();
            return true;
        }
        return false;
    }
    if (watched != m_filteredWindow)
        return false;
    if (type == QEvent::KeyPress)
        sendOut(key);
    return true;
}

void WebKeysOut::sendOut(QKeyEvent *key)
{
    // As the window hands on a key no item took: to the picker, then to each item around it in
    // turn until one takes it. What takes it may close the sheet and take the picker with it.
    QPointer<QQuickItem> item = m_item;
    while (item) {
        key->accept();
        QCoreApplication::sendEvent(item, key);
        if (key->isAccepted() || !item)
            return;
        item = item->parentItem();
    }
}
