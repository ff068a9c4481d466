#include "Notifier.h"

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
    Q_ASSERT_X(g_instance, "Notifier::shared", "the application installs its instance at launch");
    return g_instance;
}

void Notifier::setShared(Notifier *instance)
{
    g_instance = instance;
}
