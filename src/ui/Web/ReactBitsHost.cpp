/*
 * Runs one web view's page: picks its address, builds its start script, sends it props and pointer
 * changes, and takes its messages. The coordinator holds the page protocol, and its scripts leave
 * as the runScript signal for the view to execute. The page must be set before attach, which joins
 * the surrounding asset gate, starts the channel timer and begins following the window; until then
 * changes are only stored. Page messages come in through the bridge object, and the first sign of
 * life from it ends the timer.
 */
#include "ReactBitsHost.h"

#include "AssetGateScope.h"
#include "web/ReactBitsPage.h"
#include "web/WebChannelBootstrap.h"
#include "web/WebNavigationPolicy.h"

#include <QEvent>
#include <QFile>
#include <QQuickWindow>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcUi, "sarvel.ui")
} // namespace

namespace {
QString motionScript(bool reduce)
{
    // No script is needed when motion is allowed; the flag is simply left unset.
    return reduce ? QStringLiteral("window.__sarvelReduceMotion = true;") : QString();
}
} // namespace

SarvelWebBridge::SarvelWebBridge(ReactBitsHost *host) : QObject(host), m_host(host)
{}

void SarvelWebBridge::postMessage(const QVariant &body)
{
    m_host->receiveMessage(body);
}

void SarvelWebBridge::connected()
{
    m_host->channelConnected();
}

ReactBitsHost::ReactBitsHost(QObject *parent) : ReactBitsHost(WebScheduler::system(), parent)
{}

ReactBitsHost::ReactBitsHost(WebScheduler *scheduler, QObject *parent)
    : QObject(parent),
      m_coordinator([this](const QString &s) { emit runScript(s); }, scheduler),
      m_bridge(new SarvelWebBridge(this)),
      m_scheduler(scheduler ? scheduler : WebScheduler::system())
{
    connect(&m_coordinator, &ReactBitsCoordinator::messageReceived, this, &ReactBitsHost::message);
    connect(&m_coordinator, &ReactBitsCoordinator::readyReceived, this, &ReactBitsHost::ready);
    connect(&m_coordinator, &ReactBitsCoordinator::revealRequested, this, &ReactBitsHost::revealRequested);
}

// An address is given only for a page that the catalogue knows and whose file is in the resources;
// otherwise the URL is empty.
QUrl ReactBitsHost::pageUrl(const QString &rawPage)
{
    const auto page = ReactBitsPage::fromRaw(rawPage);
    if (!page)
        return {};
    const QString file = ReactBitsPage::fileName(*page);
    if (!QFile::exists(QStringLiteral(":/web/") + file))
        return {};
    // The root ends in a slash, so a file "a.html" resolves to "qrc:/web/a.html" and stays inside
    // the folder.
    return webRoot().resolved(QUrl(file));
}

QString ReactBitsHost::bridgeScript()
{
    // Built once and shared by all hosts. The timeout is in seconds here and milliseconds there:
    // 10.0 becomes 10000.
    static const QString script =
        WebChannelBootstrap::script(QStringLiteral("sarvel"), QStringLiteral("sarvel"), int(channelStartTimeout * 1000),
                                    "ReactBitsWebView: the web channel client is missing; pages cannot post messages");
    return script;
}

void ReactBitsHost::setPage(const QString &page)
{
    // The web view keeps the page it was made with.
    if (m_attached || page == m_page)
        return;
    m_page = page;
    emit pageChanged();
}

void ReactBitsHost::setProps(const QVariantMap &props)
{
    // Equal props are not filtered out, so each write signals and pushes again.
    m_props = props;
    emit propsChanged();
    push();
}

QString ReactBitsHost::pointerMode() const
{
    switch (m_pointer.kind) {
    case PointerForwarding::At:
        return QStringLiteral("at");
    case PointerForwarding::Outside:
        return QStringLiteral("outside");
    case PointerForwarding::Off:
        break;
    }
    return QStringLiteral("off");
}

void ReactBitsHost::setPointerMode(const QString &mode)
{
    // Any unknown mode turns forwarding off.
    const PointerForwarding::Kind kind = mode == QLatin1String("at") ? PointerForwarding::At
        : mode == QLatin1String("outside")                           ? PointerForwarding::Outside
                                                                     : PointerForwarding::Off;
    if (kind == m_pointer.kind)
        return;
    m_pointer.kind = kind;
    emit pointerChanged();
    push();
}

void ReactBitsHost::setPointer(QPointF p)
{
    if (p == m_pointer.point)
        return;
    m_pointer.point = p;
    emit pointerChanged();
    // The point is stored in every mode but sent only in "at"; switching to "at" later pushes the
    // latest one.
    if (m_pointer.kind == PointerForwarding::At)
        push();
}

QString ReactBitsHost::attach(QQuickItem *view)
{
    // A repeated call only rebuilds the script, from the props the coordinator has loaded; it does
    // not join the gate or start the timer a second time.
    if (m_attached)
        return QStringLiteral("window.__initialProps = ") + m_coordinator.loadedJSON() + QLatin1Char(';') +
            motionScript(m_reduceMotion);
    m_attached = true;
    const QString script = m_coordinator.startScript(m_props) + motionScript(m_reduceMotion);
    m_coordinator.attachGate(AssetGateScope::gateFor(view));
    m_channelTimeout = m_scheduler->after(channelStartTimeout, this, [this] { channelTimedOut(); });
    watchWindow(view ? view->window() : nullptr);
    // Has to come after m_attached is set, since push does nothing before that; it delivers the
    // pointer state gathered so far.
    push();
    return script;
}

void ReactBitsHost::setReduceMotion(bool on)
{
    if (on == m_reduceMotion)
        return;
    m_reduceMotion = on;
    emit reduceMotionChanged();
    // The guard makes this a no-op in a page that has not defined the function. Before attach
    // nothing is sent, as the start script carries the setting.
    if (m_attached)
        emit runScript(QStringLiteral("window.__sarvelMotion && window.__sarvelMotion(%1)").arg(on ? "true" : "false"));
}

void ReactBitsHost::watchWindow(QWindow *window)
{
    if (window == m_window)
        return;
    // Lets go of the old window first, or its events would keep reaching this host.
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    if (m_window) {
        // Both sources are needed: visibilityChanged covers showing and minimising, while exposure
        // is reported only by an event.
        m_window->installEventFilter(this);
        connect(m_window, &QWindow::visibilityChanged, this, &ReactBitsHost::updateWindowShowing);
    }
    updateWindowShowing();
}

bool ReactBitsHost::eventFilter(QObject *watched, QEvent *event)
{
    // The window's exposed state is already updated when its expose event is delivered.
    if (watched == m_window && event->type() == QEvent::Expose)
        updateWindowShowing();
    return QObject::eventFilter(watched, event);
}

void ReactBitsHost::updateWindowShowing()
{
    // A window that is visible but not exposed counts as not showing, and so does a minimised one.
    const bool showing = !m_window ||
        (m_window->isVisible() && m_window->isExposed() && m_window->visibility() != QWindow::Minimized);
    if (showing == m_windowShowing)
        return;
    m_windowShowing = showing;
    emit windowShowingChanged();
}

void ReactBitsHost::receiveMessage(const QVariant &body)
{
    // Any message proves the channel works, so the timer is ended even if the page never called
    // connected().
    channelConnected();
    m_coordinator.receiveMessage(body);
}

void ReactBitsHost::channelConnected()
{
    if (m_channelConnected)
        return;
    m_channelConnected = true;
    // A handle of 0 means no timer is pending.
    if (m_channelTimeout)
        m_scheduler->cancel(m_channelTimeout);
    m_channelTimeout = 0;
    emit channelConnectedChanged();
}

void ReactBitsHost::channelTimedOut()
{
    m_channelTimeout = 0;
    // The channel can come up before attach starts the timer, and then nothing has cancelled it.
    if (m_channelConnected)
        return;
    // Without a channel the page's messages never arrive; show what it drew, as a failed load does.
    qCWarning(lcUi,
              "ReactBitsWebView: the page \"%s\" did not connect its message channel within %g s; "
              "its messages are lost",
              qPrintable(m_page), channelStartTimeout);
    m_coordinator.navigationFailed();
}

QUrl ReactBitsHost::url() const
{
    return pageUrl(m_page);
}

bool ReactBitsHost::allowsNavigation(const QUrl &url) const
{
    return WebNavigationPolicy::allows(url, webRoot());
}

void ReactBitsHost::push()
{
    if (m_attached)
        m_coordinator.update(m_pointer, m_props);
}
