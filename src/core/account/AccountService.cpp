#include "AccountService.h"
#include "platform/Installed.h"

namespace {

AccountService *g_shared = nullptr;

} // namespace

// --- Records

QString AuthPhase::name() const
{
    switch (m_kind) {
    case Restoring:
        return QStringLiteral("restoring");
    case SignedOut:
        return QStringLiteral("signedOut");
    case NeedsEmailCode:
        return QStringLiteral("needsEmailCode");
    case NeedsMFA:
        return QStringLiteral("needsMFA");
    case ResetCode:
        return QStringLiteral("resetCode");
    case ResetMFA:
        return QStringLiteral("resetMFA");
    case ResetNewPassword:
        return QStringLiteral("resetNewPassword");
    case SignedIn:
        return QStringLiteral("signedIn");
    }
    return {};
}

// --- The instance views reach

AccountService::~AccountService()
{
    if (g_shared == this)
        g_shared = nullptr;
}

AccountService *AccountService::shared()
{
    return installedInstance(g_shared, "AccountService");
}

void AccountService::setShared(AccountService *instance)
{
    g_shared = instance;
}

// --- Published state

void AccountService::setPhase(const Phase &phase)
{
    const bool changed = !(m_phase == phase);
    // An account's own lines go with it, whatever the way out: the sign-in card starts clean for
    // whoever comes next. What the way out itself says is set after this.
    const bool leavesAccount = phase.is(Phase::SignedOut) && (m_phase.is(Phase::SignedIn) || m_phase.is(Phase::NeedsMFA));
    m_phase = phase;
    if (leavesAccount) {
        setErrorMessage(std::nullopt);
        setNoticeMessage(std::nullopt);
    }
    if (changed)
        emit phaseChanged();
    if (phase.is(Phase::SignedOut)) {
        setJustSignedIn(false);
        emit signedOutPhaseSet();
    }
}

void AccountService::setJustSignedIn(bool value)
{
    if (m_justSignedIn == value)
        return;
    m_justSignedIn = value;
    emit justSignedInChanged();
}

void AccountService::setTotpFactorID(const std::optional<QString> &id)
{
    if (m_totpFactorID == id)
        return;
    m_totpFactorID = id;
    emit totpFactorIDChanged();
}

void AccountService::setIsWorking(bool value)
{
    if (m_isWorking == value)
        return;
    m_isWorking = value;
    emit isWorkingChanged();
}

void AccountService::setErrorMessage(const std::optional<QString> &text)
{
    if (m_errorMessage == text)
        return;
    m_errorMessage = text;
    emit errorMessageChanged();
}

void AccountService::setNoticeMessage(const std::optional<QString> &text)
{
    if (m_noticeMessage == text)
        return;
    m_noticeMessage = text;
    emit noticeMessageChanged();
}

void AccountService::setErrorMessageText(const QString &text)
{
    setErrorMessage(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

void AccountService::setNoticeMessageText(const QString &text)
{
    setNoticeMessage(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

std::optional<AccountService::User> AccountService::user() const
{
    if (!m_phase.is(Phase::SignedIn))
        return std::nullopt;
    return m_phase.user();
}
