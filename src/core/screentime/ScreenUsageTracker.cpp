#include "ScreenUsageTracker.h"

#include "foundation/DataFolder.h"

#include <QDir>
#include <QFile>

namespace {
ScreenUsageTracker *g_shared = nullptr;
}

ScreenUsageTracker::ScreenUsageTracker(QObject *parent) : QObject(parent) {}

ScreenUsageTracker *ScreenUsageTracker::shared()
{
    if (!g_shared)
        g_shared = new ScreenUsageTracker();
    return g_shared;
}

void ScreenUsageTracker::setShared(ScreenUsageTracker *instance)
{
    g_shared = instance;
}

void ScreenUsageTracker::start()
{
    if (m_started)
        return;
    m_started = true;
    emit started();
}

void ScreenUsageTracker::setDays(const QMap<QString, DayUsage> &days)
{
    if (days.isEmpty() && m_days.isEmpty())
        return;
    m_days = days;
    emit daysChanged();
}

void ScreenUsageTracker::clearHistory()
{
    setDays({});
    if (!m_loadedSuffix)
        return;
    const QString folder = DataFolder::path();
    if (!folder.isEmpty())
        QFile::remove(QDir(folder).filePath(QStringLiteral("screen-usage") + *m_loadedSuffix + QStringLiteral(".json")));
}
