#include "QmlEngineHost.h"

#include <QCoreApplication>
#include <QPixmapCache>
#include <QQmlEngine>
#include <QTimer>
#include <malloc.h>

namespace {
// Hands the freed heap back to the system: the process lives on in the tray.
void dropCachesAndTrim()
{
    QPixmapCache::clear();
    malloc_trim(0);
}
} // namespace

QmlEngineHost::QmlEngineHost(Maker make, QObject *parent) : QObject(parent), m_make(std::move(make))
{}

QmlEngineHost::~QmlEngineHost()
{
    delete m_engine;
}

QQmlEngine *QmlEngineHost::acquire(const QObject *user)
{
    m_users.insert(user);
    if (!m_engine) {
        m_engine = m_make();
        m_engine->setNetworkAccessManagerFactory(&m_network);
        emit engineCreated();
    }
    return m_engine;
}

void QmlEngineHost::release(const QObject *user)
{
    if (!m_users.remove(user) || !m_users.isEmpty())
        return;
    QTimer::singleShot(0, this, &QmlEngineHost::destroyIfUnused);
}

void QmlEngineHost::destroyIfUnused()
{
    if (!m_users.isEmpty() || !m_engine)
        return;
    delete m_engine;
    // What the windows and the engine handed to deleteLater goes first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dropCachesAndTrim();
    emit engineDestroyed();
}
