#include "Notifier.h"
#include "Installed.h"

namespace {
Notifier *g_instance = nullptr;
}

void Notifier::removePendingWithPrefix(const QString &prefix)
{
    QStringList ids;
    for (const Request &r : pending()) {
        if (r.identifier.startsWith(prefix))
            ids.append(r.identifier);
    }
    removePending(ids);
}

void Notifier::replacePending(const QString &prefix, const QList<Request> &requests)
{
    removePendingWithPrefix(prefix);
    for (const Request &r : requests)
        schedule(r);
}

Notifier *Notifier::shared()
{
    return installedInstance(g_instance, "Notifier");
}

void Notifier::setShared(Notifier *instance)
{
    g_instance = instance;
}

void Notifier::releaseShared(const Notifier *instance)
{
    if (g_instance == instance)
        g_instance = nullptr;
}
