#pragma once

#include <QString>

// The script a web page starts with to talk to the application: the web channel's client, then
// `window.webkit.messageHandlers.<handler>.postMessage`, which queues what the page posts until
// the channel is up and then hands it to the channel object `<object>`. The object is told it is
// connected, when it has a `connected` method, once the channel is up and the document has been
// read whole (the page's own scripts have run, so it can be scripted). A page whose transport has not come after
// `giveUpMs` (when its host has given up on it too) stops queuing and looking; an unanswered
// start is asked again each second.
namespace WebChannelBootstrap {

// `missingClientWarning` is logged when the web channel's client is not among the resources.
QString script(const QString &handler, const QString &object, int giveUpMs, const char *missingClientWarning);

// The part after the client; what `script` adds to it.
QString shim(const QString &handler, const QString &object, int giveUpMs);

} // namespace WebChannelBootstrap
