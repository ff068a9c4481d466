/*
 * Carries calls between the shared human-check gate and the web view that shows its page. The
 * gate's requests leave as signals for the view to carry out; posted messages, load results and
 * navigation questions go back to the gate. Load results count only between attach and detach.
 */
#include "TurnstilePageBridge.h"

#include "web/WebChannelBootstrap.h"

void TurnstileChannelObject::postMessage(const QVariant &body)
{
    if (m_gate)
        m_gate->handleMessage(body);
}

TurnstilePageBridge::TurnstilePageBridge(QObject *parent)
    : QObject(parent), m_channelObject(new TurnstileChannelObject(TurnstileGate::shared(), this))
{}

TurnstilePageBridge::~TurnstilePageBridge()
{
    // The gate must not keep a page that is gone; this does nothing if the view detached earlier.
    detach();
}

TurnstileGate *TurnstilePageBridge::gate() const
{
    return TurnstileGate::shared();
}

QString TurnstilePageBridge::bridgeScript()
{
    static const QString script =
        WebChannelBootstrap::script(QStringLiteral("turnstile"), QStringLiteral("turnstile"), TurnstileGate::kReadyTimeoutMs,
                                    "TurnstilePageBridge: the web channel client is missing; the check cannot answer");
    return script;
}

void TurnstilePageBridge::attach()
{
    if (m_attached)
        return;
    // Set before the gate is called, so a load result arriving during attachPage is still passed
    // on.
    m_attached = true;
    gate()->attachPage(this);
}

void TurnstilePageBridge::detach()
{
    if (!m_attached)
        return;
    m_attached = false;
    gate()->detachPage(this);
}

void TurnstilePageBridge::loadFinished(bool ok)
{
    if (m_attached)
        gate()->pageLoadFinished(ok);
}

bool TurnstilePageBridge::allowsNavigation(const QUrl &url, bool isMainFrame)
{
    // One loadHtml admits one main-frame data address: the flag is spent here, so a second one
    // falls to the gate's own rule.
    if (isMainFrame && m_expectingOwnLoad && url.scheme() == QLatin1String("data")) {
        m_expectingOwnLoad = false;
        return true;
    }
    return TurnstileGate::allowsNavigation(url, isMainFrame);
}

void TurnstilePageBridge::loadHtml(const QString &html, const QUrl &baseUrl)
{
    m_expectingOwnLoad = true;
    emit loadHtmlRequested(html, baseUrl);
}

void TurnstilePageBridge::runScript(const QString &script)
{
    emit runScriptRequested(script);
}
