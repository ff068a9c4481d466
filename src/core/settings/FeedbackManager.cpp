#include "FeedbackManager.h"

#include "account/AccountScope.h"
#include "foundation/Clock.h"
#include "foundation/Preferences.h"

namespace {
FeedbackManager *g_shared = nullptr;

QString scoped(const QString &base)
{
    return base + AccountScope::suffix();
}
} // namespace

QString FeedbackManager::firstSeenKey()
{
    return QStringLiteral("feedback.firstSeen");
}

QString FeedbackManager::nextAskKey()
{
    return QStringLiteral("feedback.nextAsk");
}

QString FeedbackManager::doneKey()
{
    return QStringLiteral("feedback.done");
}

FeedbackManager::FeedbackManager(Clock *clock, Preferences *prefs, std::function<bool()> isTimerActive, QObject *parent)
    : QObject(parent), m_clock(clock), m_prefs(prefs), m_isTimerActive(std::move(isTimerActive))
{}

FeedbackManager::~FeedbackManager()
{
    if (g_shared == this)
        g_shared = nullptr;
}

FeedbackManager *FeedbackManager::shared()
{
    Q_ASSERT_X(g_shared, "FeedbackManager::shared", "the application sets the feedback service before any view asks");
    return g_shared;
}

void FeedbackManager::setShared(FeedbackManager *instance)
{
    g_shared = instance;
}

void FeedbackManager::setIsPresented(bool value)
{
    if (m_isPresented == value)
        return;
    m_isPresented = value;
    emit isPresentedChanged();
}

void FeedbackManager::activateAccount()
{
    // A prompt shown for the previous account goes; this account's schedule decides anew.
    setIsPresented(false);
    Preferences *prefs = m_prefs;
    const QDateTime now = m_clock->now();
    if (!prefs->contains(scoped(firstSeenKey())))
        prefs->setValue(scoped(firstSeenKey()), now);
    checkIfDue(now);
}

void FeedbackManager::checkIfDue(const QDateTime &now)
{
    Preferences *prefs = m_prefs;
    if (prefs->value(scoped(doneKey())).typeId() == QMetaType::Bool && prefs->boolValue(scoped(doneKey())))
        return;
    const QDateTime firstSeen = prefs->dateValue(scoped(firstSeenKey()));
    if (!firstSeen.isValid())
        return;
    if (firstSeen.msecsTo(now) < kFirstAskAfterSeconds * 1000)
        return;
    const QDateTime nextAsk = prefs->dateValue(scoped(nextAskKey()));
    if (nextAsk.isValid() && nextAsk > now)
        return;
    const bool timerActive = m_isTimerActive && m_isTimerActive();
    if (timerActive)
        return;
    setIsPresented(true);
}

void FeedbackManager::later()
{
    m_prefs->setValue(scoped(nextAskKey()), m_clock->now().addSecs(kSnoozeSeconds));
    setIsPresented(false);
}

void FeedbackManager::stopAsking()
{
    markDone();
    setIsPresented(false);
}

void FeedbackManager::markDone()
{
    m_prefs->setValue(scoped(doneKey()), true);
}
