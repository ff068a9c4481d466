#include "SaveNotice.h"

#include "foundation/LogCategories.h"
#include "platform/AtomicFile.h"
#include "platform/Installed.h"

#include <QScopedValueRollback>

namespace {
SaveNotice *g_shared = nullptr;
} // namespace

SaveNotice::SaveNotice(WebScheduler *scheduler, QObject *parent) : QObject(parent), m_scheduler(scheduler)
{
    Q_ASSERT(m_scheduler);
}

QString SaveNotice::text() const
{
    return m_shown ? sentence(diskFull()) : m_lastText;
}

SaveNotice::~SaveNotice()
{
    if (m_retry)
        m_scheduler->cancel(m_retry);
    if (m_retrySoon)
        m_scheduler->cancel(m_retrySoon);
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

QString SaveNotice::detail() const
{
    const bool full = diskFull();
    switch (m_leaving) {
    case Leaving::Quit:
        return full ? QStringLiteral("The disk is full. Free some space and Sarvel saves them, then quits. "
                                     "Quit now and they're lost.")
                    : QStringLiteral("Quit now and they're lost.");
    case Leaving::SignOut:
        // Signed out, they still wait to be written while Sarvel runs.
        return full ? QStringLiteral("The disk is full. Free some space and Sarvel saves them, then signs you out. "
                                     "Sign out now and they're lost if Sarvel quits before there's room.")
                    : QStringLiteral("Sign out now and they're lost if Sarvel quits before it can save them.");
    }
    return {};
}

QString SaveNotice::leaveTitle() const
{
    return m_leaving == Leaving::SignOut ? QStringLiteral("Sign Out Anyway") : QStringLiteral("Quit Anyway");
}

QString SaveNotice::stayTitle() const
{
    return m_leaving == Leaving::SignOut ? QStringLiteral("Stay Signed In") : QStringLiteral("Keep Sarvel Open");
}

void SaveNotice::report(const QString &file, const QString &failure, WriteAgain again)
{
    if (failure.isEmpty()) {
        if (m_failing.contains(file))
            forget(file);
        // A write went through: the room may be back, so the failing files are written again
        // at once, and the notice never names a full disk that has passed.
        retrySoon();
        return;
    }
    const bool first = m_failing.isEmpty();
    const bool reasonChanged = m_failing.value(file).reason != failure;
    m_failing.insert(file, Failure{failure, std::move(again), std::nullopt});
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
    // The sentence shown, kept for the banner that fades out if this was the last file.
    const QString shown = text();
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
    if (m_retrySoon) {
        m_scheduler->cancel(m_retrySoon);
        m_retrySoon = 0;
    }
    m_lastText = shown;
    m_shown = false;
    emit changed();
    emit failingChanged();
    // Nothing is left to lose: what the question held back goes on.
    if (m_asking)
        settle(true);
}

void SaveNotice::setReason(const QString &file, const QString &reason)
{
    const auto it = m_failing.find(file);
    if (it == m_failing.end() || it->reason == reason)
        return;
    it->reason = reason;
    emit changed();
}

void SaveNotice::keep(const QString &file, const QByteArray &bytes)
{
    const auto it = m_failing.find(file);
    if (it != m_failing.end())
        it->bytes = bytes;
}

std::optional<QByteArray> SaveNotice::takeBack(const QString &file)
{
    const auto it = m_failing.find(file);
    if (it == m_failing.end() || !it->bytes)
        return std::nullopt;
    return std::exchange(it->bytes, std::nullopt);
}

void SaveNotice::writeKept(const QString &file, const QByteArray &bytes)
{
    QString error;
    if (AtomicFile::writePrivate(file, bytes, &error))
        forget(file);
    else
        setReason(file, error);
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

void SaveNotice::retrySoon()
{
    // A write of this pass needs no pass of its own; the store that reported is left to finish
    // its save before anything is written again.
    if (m_failing.isEmpty() || m_retrying || m_retrySoon)
        return;
    m_retrySoon = m_scheduler->after(0, this, [this] {
        m_retrySoon = 0;
        retry();
    });
}

void SaveNotice::retry()
{
    // This pass is the one a success asked for.
    if (m_retrySoon) {
        m_scheduler->cancel(m_retrySoon);
        m_retrySoon = 0;
    }
    const QScopedValueRollback<bool> retrying(m_retrying, true);
    // Each write reports again, which changes the list under way.
    const QStringList files = m_failing.keys();
    for (const QString &file : files) {
        const auto it = m_failing.constFind(file);
        if (it == m_failing.constEnd() || (!it->again && !it->bytes))
            continue;
        const Failure failure = *it;
        if (failure.bytes) {
            writeKept(file, *failure.bytes);
            continue;
        }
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
    m_lastText = text();
    m_shown = false;
    emit changed();
}

void SaveNotice::ask(Leaving what)
{
    if (m_asking && m_leaving == what)
        return;
    // Only one question stands: one about something else is answered as staying.
    if (m_asking)
        settle(false);
    m_leaving = what;
    m_asking = true;
    emit changed();
    emit askingChanged();
}

void SaveNotice::stopAsking()
{
    if (!m_asking)
        return;
    m_asking = false;
    m_heldSignOut = nullptr;
    emit askingChanged();
}

void SaveNotice::answer(bool leave)
{
    if (m_asking)
        settle(leave);
}

void SaveNotice::settle(bool leave)
{
    const Leaving what = m_leaving;
    std::function<void()> signOut = std::exchange(m_heldSignOut, nullptr);
    stopAsking();
    if (leave && signOut)
        signOut();
    emit answered(what, leave);
}

void SaveNotice::signOutWhenSaved(std::function<void()> signOut)
{
    if (!signOut)
        return;
    retry();
    if (!isFailing()) {
        signOut();
        return;
    }
    ask(Leaving::SignOut);
    m_heldSignOut = std::move(signOut);
}

void SaveNotice::dropSignOut()
{
    if (m_asking && m_leaving == Leaving::SignOut)
        settle(false);
}
