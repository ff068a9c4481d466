#include "SaveNotice.h"

#include "platform/AtomicFile.h"
#include "platform/Installed.h"

namespace {
SaveNotice *g_shared = nullptr;
} // namespace

SaveNotice::SaveNotice(QObject *parent) : QObject(parent) {}

SaveNotice::~SaveNotice()
{
    if (g_shared == this)
        g_shared = nullptr;
}

SaveNotice *SaveNotice::shared()
{
    return installedInstance(g_shared, "SaveNotice");
}

void SaveNotice::setShared(SaveNotice *instance)
{
    g_shared = instance;
}

QString SaveNotice::sentence(bool diskFull)
{
    return diskFull ? QStringLiteral("Sarvel couldn't save your changes: the disk is full.")
                    : QStringLiteral("Sarvel couldn't save your changes.");
}

QString SaveNotice::text() const
{
    if (!m_shown)
        return {};
    for (const QString &reason : m_failing) {
        if (AtomicFile::isDiskFull(reason))
            return sentence(true);
    }
    return sentence(false);
}

void SaveNotice::report(const QString &file, const QString &failure)
{
    if (failure.isEmpty()) {
        if (!m_failing.remove(file))
            return;
        // Every file saves again: the trouble is over, and a new one is told anew.
        if (m_failing.isEmpty() && m_shown) {
            m_shown = false;
            emit changed();
        }
        return;
    }
    const bool first = m_failing.isEmpty();
    const bool reasonChanged = m_failing.value(file) != failure;
    m_failing.insert(file, failure);
    if (first) {
        m_shown = true;
        emit changed();
        emit told();
    } else if (reasonChanged && m_shown) {
        emit changed();
    }
}

void SaveNotice::dismiss()
{
    if (!m_shown)
        return;
    m_shown = false;
    emit changed();
}
