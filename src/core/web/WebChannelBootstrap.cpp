#include "WebChannelBootstrap.h"
#include "foundation/LogCategories.h"

#include <QFile>

namespace WebChannelBootstrap {

QString shim(const QString &handler, const QString &object, int giveUpMs)
{
    return QStringLiteral(R"JS(
;(function () {
  var handlers = (window.webkit = window.webkit || {}).messageHandlers = window.webkit.messageHandlers || {};
  if (handlers.%1) return;
  var queue = [], bridge = null, connecting = false, delay = 5, started = Date.now();
  handlers.%1 = {
    postMessage: function (body) { if (bridge) bridge.postMessage(body); else if (queue) queue.push(body); }
  };
  function connect() {
    if (connecting || bridge || !queue) return;
    if (Date.now() - started > %3) {
      // The host has given up on this page too: stop queuing and stop looking.
      queue = null;
      return;
    }
    if (typeof QWebChannel === 'undefined' || typeof qt === 'undefined' || !qt.webChannelTransport) {
      // The transport appears a little after the document starts; keep looking, less often.
      setTimeout(connect, delay);
      delay = Math.min(250, delay * 2);
      return;
    }
    // One client per transport, however long the host takes to answer (a busy start can take
    // seconds): a second client would take over the transport and receive the answer to the
    // first one's request, which it never made.
    connecting = true;
    new QWebChannel(qt.webChannelTransport, function (channel) {
      if (bridge) return;
      bridge = channel.objects.%2;
      announce();
      while (queue && queue.length) bridge.postMessage(queue.shift());
      queue = null;
    });
  }
  // The host hears that the page is up once the channel is and the document has been read whole,
  // so the page's own scripts (the shared page script, the page's set-up) have run: a channel
  // that comes first (the document starts it before its scripts load) is no page yet.
  function announce() {
    if (typeof bridge.connected !== 'function') return;
    if (document.readyState !== 'loading') bridge.connected();
    else document.addEventListener('DOMContentLoaded', function () { bridge.connected(); });
  }
  connect();
})();
)JS")
        .arg(handler, object, QString::number(giveUpMs));
}

QString script(const QString &handler, const QString &object, int giveUpMs, const char *missingClientWarning)
{
    QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString text;
    if (client.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(client.readAll());
    else
        qCWarning(lcWeb, "%s", missingClientWarning);
    return text + shim(handler, object, giveUpMs);
}

} // namespace WebChannelBootstrap
