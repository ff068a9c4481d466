/*
 * Chooses the overlay above the main window and times the launch reveal. start() notes the clock's
 * time, and a single-shot timer then wakes tick() for each next step: tagline, fade-out, end.
 * Steps are decided by the clock and not by the timer having fired, so an early wake-up only
 * schedules another. refresh() is where the overlay is chosen and the cover told about it.
 */
#include "IntroHostModel.h"

#include "account/AccountService.h"
#include "design/IntroCover.h"
#include "design/MotionPreference.h"
#include "foundation/Clock.h"

// `auth` and `cover` may be null, but the clock is used unchecked once the reveal starts.
IntroHostModel::IntroHostModel(Services services, QObject *parent) : QObject(parent), m_services(std::move(services))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &IntroHostModel::tick);
    // The reveal belongs to the launch: a window built again later opens without it.
    if (m_services.cover && m_services.cover->revealPlayed())
        m_showsLaunchReveal = false;
    if (m_services.auth) {
        connect(m_services.auth, &AccountService::phaseChanged, this, &IntroHostModel::refresh);
        connect(m_services.auth, &AccountService::justSignedInChanged, this, &IntroHostModel::refresh);
    }
    refresh();
}

IntroHostModel::~IntroHostModel() = default;

bool IntroHostModel::signInWelcome() const
{
    const AccountService *auth = m_services.auth;
    return auth && auth->justSignedIn() && auth->phase().is(AuthPhase::SignedIn);
}

void IntroHostModel::refresh()
{
    // The reveal outranks the receipt, so a sign-in during the reveal gets its receipt only when
    // tick() ends the reveal and refreshes.
    const Overlay next = m_showsLaunchReveal ? Overlay::Reveal : signInWelcome() ? Overlay::Receipt : Overlay::Empty;
    if (next != m_overlay) {
        m_overlay = next;
        emit overlayChanged();
    }
    if (m_services.cover)
        m_services.cover->setIsActive(next != Overlay::Empty);
}

qint64 IntroHostModel::elapsedMs() const
{
    return m_startedAt.msecsTo(m_services.clock->now());
}

void IntroHostModel::start()
{
    // A valid start time marks a reveal already playing, so a repeated call cannot restart it.
    if (!m_showsLaunchReveal || m_startedAt.isValid() || m_isLeaving)
        return;
    m_startedAt = m_services.clock->now();
    emit revealChanged();
    schedule();
}

// Also works before start(): the fade depends only on m_finishAt.
void IntroHostModel::finish()
{
    if (m_isLeaving || !m_showsLaunchReveal)
        return;
    m_isLeaving = true;
    m_finishAt = m_services.clock->now().addMSecs(fadeOutMs());
    emit revealChanged();
    schedule();
}

void IntroHostModel::tick()
{
    if (!m_showsLaunchReveal)
        return;
    const QDateTime now = m_services.clock->now();
    if (m_isLeaving) {
        if (now >= m_finishAt) {
            m_timer.stop();
            // Cleared before refresh(), which would otherwise choose the reveal again.
            m_showsLaunchReveal = false;
            if (m_services.cover)
                m_services.cover->setRevealPlayed(true);
            emit revealFinished();
            refresh();
            return;
        }
    } else if (m_startedAt.isValid()) {
        const qint64 elapsed = elapsedMs();
        if (!m_taglineShown && elapsed >= taglineAtMs()) {
            m_taglineShown = true;
            emit revealChanged();
        }
        // With full motion the tagline shows at 1400 ms and the fade starts at 2400 ms if the name
        // is written, or at 12400 ms at the latest.
        if (elapsed >= leaveAtMs() && (m_written || elapsed >= leaveAtMs() + writingWaitMs))
            return finish();
    }
    schedule();
}

void IntroHostModel::writingFinished()
{
    if (m_written)
        return;
    m_written = true;
    // Ticks at once, so a reveal that was only waiting for the name begins to fade now instead of
    // at the end of the long wait.
    tick();
}

void IntroHostModel::schedule()
{
    // Stays -1 when there is nothing to wait for. At 2400 ms with the name unwritten, the next
    // step is due in 10000 ms.
    qint64 due = -1;
    const QDateTime now = m_services.clock->now();
    if (m_isLeaving)
        due = now.msecsTo(m_finishAt);
    else if (m_startedAt.isValid() && !m_taglineShown)
        due = taglineAtMs() - elapsedMs();
    else if (m_startedAt.isValid())
        due = (elapsedMs() < leaveAtMs() || m_written ? leaveAtMs() : leaveAtMs() + writingWaitMs) - elapsedMs();
    if (due < 0 && !m_isLeaving && !m_startedAt.isValid()) {
        m_timer.stop();
        return;
    }
    // An overdue step is clamped to 0 and runs on the next pass of the event loop.
    m_timer.start(int(qMax<qint64>(0, due)));
}

// Clears the account's flag; its change signal leads back to refresh(), which then drops the
// receipt.
void IntroHostModel::receiptFinished()
{
    if (m_services.auth)
        m_services.auth->setJustSignedIn(false);
}
