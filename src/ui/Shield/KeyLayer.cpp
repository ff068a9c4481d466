#include "KeyLayer.h"

#include <QGuiApplication>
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

// What had the keyboard last, newest first: a layer made with its own item takes the keyboard
// before it can look who had it, so the application keeps the last few from its start. Kept from
// the first layer on instead, the first layer made (a page's first sheet, made late on a busy
// machine) would not know its opener, which had the keyboard before any layer existed.
class FocusHistory : public QObject
{
public:
    static constexpr int kKept = 8;

    static FocusHistory *get()
    {
        static QPointer<FocusHistory> history;
        if (!history)
            if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
                history = new FocusHistory(app);
        return history;
    }

    // The newest item of `scope`'s window that is neither inside it nor one of its containers,
    // still shown.
    QQuickItem *lastOutside(const QQuickItem *scope) const
    {
        for (const QPointer<QQuickItem> &item : m_items) {
            if (item && scope && item->window() == scope->window() && item->isVisible() && !inside(scope, item) &&
                !item->isAncestorOf(scope))
                return item;
        }
        return nullptr;
    }
    // The newest item inside `scope` (not the scope itself), still shown.
    QQuickItem *lastInside(const QQuickItem *scope) const
    {
        for (const QPointer<QQuickItem> &item : m_items) {
            if (item && item != scope && inside(scope, item) && item->isVisible())
                return item;
        }
        return nullptr;
    }

private:
    explicit FocusHistory(QGuiApplication *app) : QObject(app)
    {
        connect(app, &QGuiApplication::focusObjectChanged, this, &FocusHistory::note);
    }
    void note(QObject *object)
    {
        auto *item = qobject_cast<QQuickItem *>(object);
        if (!item || !item->window() || item == item->window()->contentItem())
            return;
        m_items.removeAll(item);
        m_items.prepend(item);
        while (m_items.size() > kKept)
            m_items.removeLast();
    }

    QList<QPointer<QQuickItem>> m_items;
};

// Made with the application object, before anything can take the keyboard.
void startFocusHistory()
{
    FocusHistory::get();
}

bool isSessionLayer(SessionGuards::Layer layer)
{
    return layer == SessionGuards::Layer::Celebration || layer == SessionGuards::Layer::Pause ||
           layer == SessionGuards::Layer::Gate;
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(startFocusHistory)

KeyLayer::KeyLayer(QObject *parent) : QObject(parent)
{
    FocusHistory::get();
}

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

void KeyLayer::setHome(QQuickItem *home)
{
    if (m_home == home)
        return;
    m_home = home;
    emit homeChanged();
}

QQuickItem *KeyLayer::homeItem() const
{
    QQuickItem *home = m_home ? m_home.data() : m_scope.data();
    // A Loader keeps its keys from the item it made unless that one asks for the focus.
    if (home && home->inherits("QQuickLoader"))
        if (auto *made = home->property("item").value<QQuickItem *>())
            return made;
    return home;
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
    // A layer taken out of the window as it goes still hands the keyboard back in it.
    if (!window || window == m_watched)
        return;
    if (m_watched)
        disconnect(m_watched, &QQuickWindow::activeFocusItemChanged, this, &KeyLayer::focusMoved);
    m_watched = window;
    connect(window, &QQuickWindow::activeFocusItemChanged, this, &KeyLayer::focusMoved);
    // A layer made open, its scope set after, looks for its opener now.
    if (!m_opener)
        noteOpener();
    refresh();
}

void KeyLayer::focusMoved()
{
    if (m_takesKeys && m_fence)
        keepInside();
    // Once the move has settled: a window on its way out moves its focus too.
    QTimer::singleShot(0, this, &KeyLayer::watchFocused);
}

void KeyLayer::watchFocused()
{
    QQuickItem *focused = m_watched && m_joined ? m_watched->activeFocusItem() : nullptr;
    if (focused && (focused == m_scope || !inside(m_scope, focused)))
        focused = nullptr;
    if (focused == m_focused)
        return;
    if (m_focused)
        disconnect(m_focused, &QQuickItem::visibleChanged, this, &KeyLayer::focusedHidden);
    m_focused = focused;
    if (focused)
        connect(focused, &QQuickItem::visibleChanged, this, &KeyLayer::focusedHidden);
}

void KeyLayer::focusedHidden()
{
    // Qt 6.4 leaves the keyboard with a control that was hidden: its keys (Return in a text box)
    // would go on to nobody the student sees. Looked at once the change has settled (a window
    // taken down hides its items on its way out).
    QTimer::singleShot(0, this, [this, hidden = m_focused] {
        if (!m_joined || !hidden || hidden->isVisible() || !m_watched || m_watched->activeFocusItem() != hidden)
            return;
        if (QQuickItem *home = homeItem(); home && home->isVisible())
            home->forceActiveFocus(Qt::OtherFocusReason);
    });
}

void KeyLayer::takeTheKeyboardIn()
{
    if (!m_joined || !m_takesKeys || !m_watched || !m_scope || !m_scope->isVisible())
        return;
    // Something the student sees inside the layer already has it; a container above its home (the
    // layer's own item, a Loader whose item came after) does not count.
    QQuickItem *home = homeItem();
    QQuickItem *focused = m_watched->activeFocusItem();
    const bool container = focused && home && focused != home && focused->isAncestorOf(home);
    if (focused && inside(m_scope, focused) && !container && (focused != m_scope || home == m_scope) && focused->isVisible())
        return;
    if (home && home->isVisible())
        home->forceActiveFocus(Qt::PopupFocusReason);
}

void KeyLayer::noteOpener()
{
    if (m_open && m_scope && m_scope->window())
        if (FocusHistory *history = FocusHistory::get())
            m_opener = history->lastOutside(m_scope);
}

void KeyLayer::join()
{
    if (m_joined)
        return;
    if (!m_guards) {
        m_guards = SessionGuards::ifInstalled();
        if (m_guards)
            connect(m_guards, &SessionGuards::topLayerChanged, this, &KeyLayer::refresh);
    }
    m_joined = true;
    noteOpener();
    m_token = m_guards ? m_guards->openLayer(m_layer) : 0;
    refresh();
    // Come beneath a layer that stands: it takes the keyboard when that one goes.
    if (!m_takesKeys)
        goneBeneath();
    // A sheet takes the keyboard once it has opened (a popup gives its own items the focus as it
    // opens; a sheet whose item comes a moment later takes it then).
    if (m_layer == SessionGuards::Layer::Sheet)
        QTimer::singleShot(0, this, &KeyLayer::takeTheKeyboardIn);
    watchFocused();
}

void KeyLayer::leave(bool giveBack)
{
    if (!m_joined)
        return;
    m_joined = false;
    m_beneath = false;
    if (m_focused)
        disconnect(std::exchange(m_focused, nullptr), &QQuickItem::visibleChanged, this, &KeyLayer::focusedHidden);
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
        // Nowhere a student would put it: no item, a gone or hidden one, or a container the
        // keyboard fell back to; a popup's keyboard (a sheet beneath, a guard over) is theirs.
        QQuickItem *focused = w->activeFocusItem();
        const bool nowhere = !focused || focused == w->contentItem() || !focused->isVisible() || inside(scope, focused) ||
                             (!focused->activeFocusOnTab() && !inPopup(focused));
        if (nowhere)
            opener->forceActiveFocus(Qt::OtherFocusReason);
    });
}

void KeyLayer::refresh()
{
    bool takes = false;
    // A view shown alone has no stack: its layer is the top one while it is open.
    if (m_joined)
        takes = !m_guards || (isSessionLayer(m_layer) ? m_guards->topLayer() == m_layer
                                                      : m_token > 0 && m_guards->topToken() == m_token);
    if (takes != m_takesKeys) {
        m_takesKeys = takes;
        emit takesKeysChanged();
        if (takes && isSessionLayer(m_layer))
            takeTheKeyboard();
        else if (takes && std::exchange(m_beneath, false))
            takeTheKeyboardBack();
        else if (!takes && m_joined)
            goneBeneath();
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
    // A web page inside moves through its own controls; should it hand the keyboard out of the
    // layer as it leaves its last one, `keepInside` brings it back.
    if (inside(m_scope, focused) && inWebPage(focused))
        return false;
    if (!inside(m_scope, focused))
        focused = m_scope;
    if (QQuickItem *target = nextInside(m_scope, focused, !back))
        target->forceActiveFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

bool KeyLayer::inWebPage(const QQuickItem *item)
{
    for (const QQuickItem *i = item; i; i = i->parentItem()) {
        if (i->inherits("QQuickWebEngineView") || QByteArray(i->metaObject()->className()).startsWith("QtWebEngineCore::"))
            return true;
    }
    return false;
}

bool KeyLayer::inPopup(const QQuickItem *item)
{
    for (const QQuickItem *i = item; i; i = i->parentItem()) {
        if (i->inherits("QQuickPopupItem"))
            return true;
    }
    return false;
}

void KeyLayer::takeTheKeyboard()
{
    // A session layer that comes while another window of the application has the keyboard (the
    // check-in's panel, the video check) takes it: its Escape and Return are the ones that count
    // now. The keyboard of another application is left where it is, and so is that of a modal
    // window (the legal reader), which blocks this one until it closes.
    QQuickWindow *w = window();
    QWindow *focus = QGuiApplication::focusWindow();
    QWindow *modal = QGuiApplication::modalWindow();
    if (w && w->isVisible() && focus && focus != w && (!modal || modal == w))
        w->requestActivate();
}

void KeyLayer::goneBeneath()
{
    // Whether Sarvel had the keyboard as this layer went beneath another: only then does it come
    // back here when that one goes (a check-in over another application leaves the keyboard there).
    m_beneath = true;
    m_keysWereOurs = QGuiApplication::focusWindow() != nullptr;
}

void KeyLayer::takeTheKeyboardBack()
{
    // The layer above has gone, and with it the keyboard should come back to this one. Within one
    // window the layer that went hands it back; when it went to another window of Sarvel (a gate
    // or a moment in the main window over the check-in), this layer's window is brought back and
    // the keyboard goes to what had it inside the layer.
    QQuickWindow *w = window();
    QWindow *focus = QGuiApplication::focusWindow();
    QWindow *modal = QGuiApplication::modalWindow();
    if (!m_keysWereOurs || !w || !w->isVisible() || !focus || focus == w || (modal && modal != w))
        return;
    w->requestActivate();
    QQuickItem *focused = w->activeFocusItem();
    if (focused && focused != m_scope && inside(m_scope, focused))
        return;
    if (FocusHistory *history = FocusHistory::get())
        if (QQuickItem *item = history->lastInside(m_scope))
            item->forceActiveFocus(Qt::ActiveWindowFocusReason);
}

void KeyLayer::keepInside()
{
    // Looked at once the move has settled: a layer that opened over this one (a popup takes
    // the keyboard before it says it is open) is on top by then, and keeps the keyboard.
    QTimer::singleShot(0, this, [this] {
        if (!m_takesKeys || !m_fence || !m_watched || !m_scope)
            return;
        QQuickItem *focused = m_watched->activeFocusItem();
        if (!focused || focused == m_watched->contentItem() || inside(m_scope, focused) || !focused->isVisible())
            return;
        if (inPopup(focused))
            return;
        if (QQuickItem *target = nextInside(m_scope, m_scope, true))
            target->forceActiveFocus(Qt::TabFocusReason);
        else
            m_scope->forceActiveFocus(Qt::OtherFocusReason);
    });
}
