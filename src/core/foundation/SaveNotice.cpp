#include "SaveNotice.h"

#include "foundation/LogCategories.h"
#include "platform/AtomicFile.h"
#include "platform/Installed.h"

namespace {
SaveNotice *g_shared = nullptr;
} // namespace

SaveNotice::SaveNotice(WebScheduler *scheduler, QObject *parent) : QObject(parent), m_scheduler(scheduler)
{
    Q_ASSERT(m_scheduler);
}

SaveNotice::~SaveNotice()
{
    if (m_retry)
        m_scheduler->cancel(m_retry);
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

bool SaveNotice::diskFull() const
{
    for (const Failure &f : m_failing) {
        if (AtomicFile::isDiskFull(f.reason))
            return true;
    }
    return false;
}

QString SaveNotice::text() const
{
    return m_shown ? sentence(diskFull()) : QString();
}

QString SaveNotice::quitDetail() const
{
    return diskFull() ? QStringLiteral("The disk is full. Free some space and Sarvel saves them, then quits. "
                                       "Quit now and they're lost.")
                      : QStringLiteral("Quit now and they're lost.");
}

void SaveNotice::report(const QString &file, const QString &failure, WriteAgain again)
{
    if (failure.isEmpty()) {
        if (m_failing.contains(file))
            forget(file);
        return;
    }
    const bool first = m_failing.isEmpty();
    const bool reasonChanged = m_failing.value(file).reason != failure;
    m_failing.insert(file, Failure{failure, std::move(again)});
    if (first) {
        m_shown = true;
        scheduleRetry();
        emit changed();
        emit told();
        emit failingChanged();
    } else if (reasonChanged) {
        // The cause named (the full disk) follows the files that still fail.
        emit changed();
    }
}

void SaveNotice::forget(const QString &file)
{
    m_failing.remove(file);
    if (!m_failing.isEmpty()) {
        emit changed();
        return;
    }
    // Every file is written: the trouble is over, and a new one is told anew.
    if (m_retry) {
        m_scheduler->cancel(m_retry);
        m_retry = 0;
    }
    m_shown = false;
    emit changed();
    emit failingChanged();
}

void SaveNotice::scheduleRetry()
{
    if (m_retry)
        return;
    m_retry = m_scheduler->after(kRetrySeconds, this, [this] {
        m_retry = 0;
        retry();
        if (!m_failing.isEmpty())
            scheduleRetry();
    });
}

void SaveNotice::retry()
{
    // Each write reports again, which changes the list under way.
    const QStringList files = m_failing.keys();
    for (const QString &file : files) {
        const auto it = m_failing.constFind(file);
        if (it == m_failing.constEnd() || !it->again)
            continue;
        const Failure failure = *it;
        if (!failure.again(file)) {
            qCWarning(lcFoundation, "SaveNotice: couldn't save %s: %s; what it was to hold is gone with its account",
                      qPrintable(file), qPrintable(failure.reason));
            forget(file);
        }
    }
}

void SaveNotice::logFailures() const
{
    for (auto it = m_failing.constBegin(); it != m_failing.constEnd(); ++it)
        qCWarning(lcFoundation, "SaveNotice: couldn't save %s: %s", qPrintable(it.key()), qPrintable(it->reason));
}

void SaveNotice::dismiss()
{
    if (!m_shown)
        return;
    m_shown = false;
    emit changed();
}

void SaveNotice::askBeforeQuit()
{
    if (m_asking)
        return;
    m_asking = true;
    emit askingChanged();
}

void SaveNotice::stopAsking()
{
    if (!m_asking)
        return;
    m_asking = false;
    emit askingChanged();
}

void SaveNotice::answerQuit(bool quit)
{
    if (!m_asking)
        return;
    stopAsking();
    emit quitAnswered(quit);
}
