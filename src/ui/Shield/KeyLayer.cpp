#include "KeyLayer.h"

#include <QKeyEvent>
#include <QQuickWindow>
#include <QTimer>

#include <utility>

namespace {
bool inside(const QQuickItem *scope, const QQuickItem *item)
{
    return scope && item && (scope == item || scope->isAncestorOf(item));
}

// The focus chain of a window is a ring of a few hundred items at most; the walk round it ends
// where it began, and this bounds it should the ring ever be broken.
constexpr int kLongestWalk = 4096;

bool isSessionLayer(SessionGuards::Layer layer)
{
    return layer == SessionGuards::Layer::Celebration || layer == SessionGuards::Layer::Pause ||
           layer == SessionGuards::Layer::Gate;
}
} // namespace

KeyLayer::KeyLayer(QObject *parent) : QObject(parent)
{}

KeyLayer::~KeyLayer()
{
    if (m_filtered)
        m_filtered->removeEventFilter(this);
    if (m_joined)
        leave(true);
}

void KeyLayer::setLayer(SessionGuards::Layer layer)
{
    if (m_layer == layer)
        return;
    // A moment that turns into another stays on screen: the keyboard stays where it is.
    const bool joined = m_joined;
    if (joined)
        leave(false);
    m_layer = layer;
    emit layerChanged();
    if (joined)
        join();
}

void KeyLayer::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    emit openChanged();
    if (open)
        join();
    else
        leave(true);
}

void KeyLayer::setScope(QQuickItem *scope)
{
    if (m_scope == scope)
        return;
    if (m_scope)
        disconnect(m_scope, nullptr, this, nullptr);
    m_scope = scope;
    if (scope) {
        connect(scope, &QQuickItem::windowChanged, this, &KeyLayer::watchWindow);
        watchWindow(scope->window());
    }
    emit scopeChanged();
}

void KeyLayer::setFence(bool fence)
{
    if (m_fence == fence)
        return;
    m_fence = fence;
    emit fenceChanged();
    refresh();
}

QQuickWindow *KeyLayer::window() const
{
    return m_scope ? m_scope->window() : nullptr;
}

void KeyLayer::watchWindow(QQuickWindow *window)
{
    if (window == m_watched)
        return;
    if (m_watched)
        disconnect(m_watched, &QQuickWindow::activeFocusItemChanged, this, &KeyLayer::focusMoved);
    m_watched = window;
    if (window)
        connect(window, &QQuickWindow::activeFocusItemChanged, this, &KeyLayer::focusMoved);
    focusMoved();
    refresh();
}

void KeyLayer::focusMoved()
{
    // What had the keyboard last, outside the layer, is its opener: a popup takes the keyboard
    // before it says it is open.
    if (!m_watched || m_open)
        return;
    QQuickItem *focused = m_watched->activeFocusItem();
    if (focused && focused != m_watched->contentItem() && !inside(m_scope, focused))
        m_opener = focused;
}

void KeyLayer::join()
{
    if (m_joined)
        return;
    if (!m_guards) {
        m_guards = SessionGuards::shared();
        connect(m_guards, &SessionGuards::topLayerChanged, this, &KeyLayer::refresh);
    }
    m_joined = true;
    m_token = m_guards->openLayer(m_layer);
    refresh();
}

void KeyLayer::leave(bool giveBack)
{
    if (!m_joined)
        return;
    m_joined = false;
    if (m_guards)
        m_guards->closeLayer(std::exchange(m_token, 0));
    refresh();
    if (!giveBack)
        return;

    // Once the layer has gone (a popup hands the keyboard on as it closes), the opener gets the
    // keyboard back, unless something the student sees already has it.
    QQuickWindow *w = m_watched;
    if (!w || !m_opener)
        return;
    QTimer::singleShot(0, w, [w, opener = m_opener, scope = m_scope] {
        if (!opener || !opener->isVisible() || !opener->isEnabled() || opener->window() != w)
            return;
        QQuickItem *focused = w->activeFocusItem();
        const bool nowhere = !focused || focused == w->contentItem() || !focused->isVisible() || inside(scope, focused);
        if (nowhere)
            opener->forceActiveFocus(Qt::OtherFocusReason);
    });
}

void KeyLayer::refresh()
{
    bool takes = false;
    if (m_joined && m_guards)
        takes = isSessionLayer(m_layer) ? m_guards->topLayer() == m_layer : m_token > 0 && m_guards->topToken() == m_token;
    if (takes != m_takesKeys) {
        m_takesKeys = takes;
        emit takesKeysChanged();
    }
    QQuickWindow *filtered = takes && m_fence ? window() : nullptr;
    if (filtered == m_filtered)
        return;
    if (m_filtered)
        m_filtered->removeEventFilter(this);
    m_filtered = filtered;
    if (filtered)
        filtered->installEventFilter(this);
}

QQuickItem *KeyLayer::nextInside(QQuickItem *scope, QQuickItem *from, bool forward)
{
    if (!scope || !from)
        return nullptr;
    QQuickItem *item = from;
    for (int step = 0; step < kLongestWalk; ++step) {
        item = item->nextItemInFocusChain(forward);
        if (!item || item == from)
            return nullptr;
        if (item != scope && inside(scope, item))
            return item;
    }
    return nullptr;
}

bool KeyLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || watched != m_filtered || !m_scope)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const bool back = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && key->modifiers() & Qt::ShiftModifier);
    if (!back && key->key() != Qt::Key_Tab)
        return false;

    QQuickItem *focused = m_filtered->activeFocusItem();
    if (inside(m_scope, focused)) {
        // Within the layer Tab goes on as usual (a web page inside moves through its own
        // controls); only a step out of it is turned back round.
        QQuickItem *next = focused->nextItemInFocusChain(!back);
        if (next && next != m_scope && inside(m_scope, next))
            return false;
    } else {
        focused = m_scope;
    }
    if (QQuickItem *target = nextInside(m_scope, focused, !back))
        target->forceActiveFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}
