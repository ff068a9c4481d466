#include "FeedbackManager.h"
#include "platform/Installed.h"

#include "account/CurrentAccount.h"
#include "foundation/Clock.h"
#include "foundation/Preferences.h"

namespace {
FeedbackManager *g_shared = nullptr;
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

QString FeedbackManager::accountKey(const QString &base) const
{
    return base + m_account->suffix();
}

FeedbackManager::FeedbackManager(Clock *clock, Preferences *prefs, const CurrentAccount *account,
                                 std::function<bool()> isTimerActive, QObject *parent)
    : QObject(parent), m_clock(clock), m_prefs(prefs), m_account(account), m_isTimerActive(std::move(isTimerActive))
{}

FeedbackManager::~FeedbackManager()
{
    if (g_shared == this)
        g_shared = nullptr;
}

FeedbackManager *FeedbackManager::shared()
{
    return installedInstance(g_shared, "FeedbackManager");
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
    if (!prefs->contains(accountKey(firstSeenKey())))
        prefs->setValue(accountKey(firstSeenKey()), now);
    checkIfDue(now);
}

void FeedbackManager::checkIfDue(const QDateTime &now)
{
    Preferences *prefs = m_prefs;
    if (prefs->value(accountKey(doneKey())).typeId() == QMetaType::Bool && prefs->boolValue(accountKey(doneKey())))
        return;
    const QDateTime firstSeen = prefs->dateValue(accountKey(firstSeenKey()));
    if (!firstSeen.isValid())
        return;
    if (firstSeen.msecsTo(now) < kFirstAskAfterSeconds * 1000)
        return;
    const QDateTime nextAsk = prefs->dateValue(accountKey(nextAskKey()));
    if (nextAsk.isValid() && nextAsk > now)
        return;
    const bool timerActive = m_isTimerActive && m_isTimerActive();
    if (timerActive)
        return;
    setIsPresented(true);
}

void FeedbackManager::later()
{
    m_prefs->setValue(accountKey(nextAskKey()), m_clock->now().addSecs(kSnoozeSeconds));
    setIsPresented(false);
}

void FeedbackManager::stopAsking()
{
    markDone();
    setIsPresented(false);
}

void FeedbackManager::markDone()
{
    m_prefs->setValue(accountKey(doneKey()), true);
}
