#include "TurnstilePageBridge.h"

#include <QFile>

void TurnstileChannelObject::postMessage(const QVariant &body)
{
    if (m_gate)
        m_gate->handleMessage(body);
}

TurnstilePageBridge::TurnstilePageBridge(QObject *parent)
    : QObject(parent), m_channelObject(new TurnstileChannelObject(TurnstileGate::shared(), this))
{
}

TurnstilePageBridge::~TurnstilePageBridge()
{
    detach();
}

TurnstileGate *TurnstilePageBridge::gate() const
{
    return TurnstileGate::shared();
}

QString TurnstilePageBridge::bridgeScript()
{
    static const QString script = [] {
        QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        QString text;
        if (client.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(client.readAll());
        else
            qWarning("TurnstilePageBridge: the web channel client is missing; the check cannot answer");
        text += QStringLiteral(R"JS(
;(function () {
  var handlers = (window.webkit = window.webkit || {}).messageHandlers = window.webkit.messageHandlers || {};
  if (handlers.turnstile) return;
  var queue = [], target = null, connecting = false, delay = 5;
  handlers.turnstile = {
    postMessage: function (body) { if (target) target.postMessage(body); else queue.push(body); }
  };
  function connect() {
    if (connecting) return;
    if (typeof QWebChannel === 'undefined' || typeof qt === 'undefined' || !qt.webChannelTransport) {
      setTimeout(connect, delay);
      delay = Math.min(250, delay * 2);
      return;
    }
    connecting = true;
    new QWebChannel(qt.webChannelTransport, function (channel) {
      target = channel.objects.turnstile;
      while (queue.length) target.postMessage(queue.shift());
    });
  }
  connect();
})();
)JS");
        return text;
    }();
    return script;
}

void TurnstilePageBridge::attach()
{
    if (m_attached)
        return;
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
