#include "AccountSecurityCardModel.h"

#include "account/AccountService.h"
#include "foundation/Graphemes.h"
#include "foundation/SaveNotice.h"
#include "session/MeboAppStateManager.h"

AccountSecurityCardModel::AccountSecurityCardModel(AccountService *auth, MeboAppStateManager *state, SaveNotice *saves,
                                                   QObject *parent)
    : QObject(parent), m_auth(auth), m_state(state), m_saves(saves)
{
    if (auth) {
        connect(auth, &AccountService::phaseChanged, this, [this] {
            emit accountChanged();
            emit passwordChanged(); // the assessment is made for the account's e-mail
        });
        connect(auth, &AccountService::isWorkingChanged, this, [this] {
            emit accountChanged();
            emit buttonsChanged();
        });
        connect(auth, &AccountService::errorMessageChanged, this, &AccountSecurityCardModel::messageChanged);
        connect(auth, &AccountService::noticeMessageChanged, this, &AccountSecurityCardModel::messageChanged);
    }
    if (state) {
        connect(state, &MeboAppStateManager::displayNameChanged, this, [this] {
            // What is being typed is never overwritten.
            if (!m_isNameFocused && m_state)
                setNameDraft(m_state->displayName());
            emit nameChanged();
        });
    }
}

QString AccountSecurityCardModel::nameCandidate(const QString &draft)
{
    return Graphemes::left(draft.trimmed(), kNameLimit);
}

QString AccountSecurityCardModel::email() const
{
    if (!m_auth || !m_auth->phase().is(AuthPhase::SignedIn))
        return {};
    return m_auth->phase().user().email;
}

bool AccountSecurityCardModel::isWorking() const
{
    return m_auth && m_auth->isWorking();
}

void AccountSecurityCardModel::setNameDraft(const QString &text)
{
    if (m_nameDraft == text)
        return;
    m_nameDraft = text;
    emit nameChanged();
}

void AccountSecurityCardModel::setNameFocused(bool focused)
{
    if (m_isNameFocused == focused)
        return;
    m_isNameFocused = focused;
    emit nameChanged();
}

bool AccountSecurityCardModel::canSaveName() const
{
    return !m_state || nameCandidate(m_nameDraft) != m_state->displayName();
}

void AccountSecurityCardModel::nameRowAppeared()
{
    if (m_state)
        setNameDraft(m_state->displayName());
}

void AccountSecurityCardModel::saveName(bool keepFocus)
{
    // The field keeps what was typed; it follows the stored name only by the rules above.
    if (m_state)
        m_state->setDisplayName(nameCandidate(m_nameDraft));
    if (!keepFocus) {
        setNameFocused(false);
        emit releaseNameFocus();
    }
    emit nameChanged();
}

void AccountSecurityCardModel::setNewPassword(const QString &text)
{
    if (m_newPassword == text)
        return;
    m_newPassword = text;
    emit passwordChanged();
}

PasswordAssessment AccountSecurityCardModel::assessment() const
{
    return PasswordPolicy::assess(m_newPassword, email());
}

QString AccountSecurityCardModel::strengthText() const
{
    if (m_newPassword.isEmpty())
        return {};
    const PasswordAssessment a = assessment();
    return a.problems.isEmpty() ? a.label() : a.problems.first();
}

bool AccountSecurityCardModel::strengthIsLabel() const
{
    return !m_newPassword.isEmpty() && assessment().problems.isEmpty();
}

void AccountSecurityCardModel::setStep(PasswordStep step)
{
    if (m_step == step)
        return;
    m_step = step;
    emit passwordChanged();
    emit buttonsChanged();
    emit messageChanged();
}

void AccountSecurityCardModel::setCodeStatus(const QString &status)
{
    if (m_codeStatus == status)
        return;
    m_codeStatus = status;
    emit passwordChanged();
}

void AccountSecurityCardModel::signOut()
{
    if (m_auth && canSignOut())
        signOutThroughTheGate(QStringLiteral("local"));
}

void AccountSecurityCardModel::signOutThroughTheGate(const QString &scope)
{
    // Held by the commitment gate during a running session; then, while a change cannot be
    // written, by the student's answer. The account service is asked then, whether or not this
    // card is still there.
    const auto signOut = [auth = m_auth, saves = m_saves, scope] {
        const auto leave = [auth, scope] {
            if (auth)
                auth->signOut(scope, AccountService::Done([] {}));
        };
        if (saves)
            saves->signOutWhenSaved(leave);
        else
            leave();
    };
    if (m_state)
        m_state->requestSignOut(signOut,
                                scope == QLatin1String("global") ? MeboAppStateManager::SignOutEverywhere
                                                                 : MeboAppStateManager::SignOut);
    else
        signOut();
}

void AccountSecurityCardModel::changePassword()
{
    if (!m_auth || !canChangePassword())
        return;
    setStep(PasswordStep::sendingCode);
    QPointer<AccountSecurityCardModel> self(this);
    m_auth->sendPasswordChangeCode(AccountService::BoolDone([self](bool sent) {
        if (self)
            self->setStep(sent ? PasswordStep::enterCode : PasswordStep::idle);
    }));
}

void AccountSecurityCardModel::sendNewCode()
{
    if (m_auth && canSendNewCode())
        m_auth->sendPasswordChangeCode(AccountService::BoolDone([](bool) {}));
}

void AccountSecurityCardModel::codeEntered(const QString &code)
{
    if (!m_auth || m_step != PasswordStep::enterCode)
        return;
    // A password with problems is never sent; the strength line already names the first one.
    if (!assessment().problems.isEmpty()) {
        setCodeStatus(QStringLiteral("error"));
        return;
    }
    QPointer<AccountSecurityCardModel> self(this);
    m_auth->changePassword(m_newPassword, code, AccountService::BoolDone([self](bool changed) {
                               if (!self)
                                   return;
                               self->setCodeStatus(changed ? QStringLiteral("success") : QStringLiteral("error"));
                               if (changed) {
                                   self->setNewPassword(QString());
                                   self->setStep(PasswordStep::idle);
                               }
                           }));
}

void AccountSecurityCardModel::codeEdited()
{
    setCodeStatus(QStringLiteral("idle"));
}

void AccountSecurityCardModel::cancelPasswordChange()
{
    setNewPassword(QString());
    setStep(PasswordStep::idle);
    if (m_auth) {
        m_auth->setErrorMessage(std::nullopt);
        m_auth->setNoticeMessage(std::nullopt);
    }
}

QString AccountSecurityCardModel::message() const
{
    if (!m_auth)
        return {};
    const auto error = m_auth->errorMessage();
    const auto notice = m_auth->noticeMessage();
    // Considered only while a change is under way, or when a notice is up.
    if (m_step == PasswordStep::idle && !notice)
        return {};
    return error ? *error : notice.value_or(QString());
}

bool AccountSecurityCardModel::messageIsError() const
{
    return m_auth && m_auth->errorMessage().has_value();
}

void AccountSecurityCardModel::askSignOutEverywhere()
{
    if (!canSignOutEverywhere() || m_confirming)
        return;
    m_confirming = true;
    emit confirmingChanged();
}

void AccountSecurityCardModel::answerSignOutEverywhere(bool confirmed)
{
    if (!m_confirming)
        return;
    m_confirming = false;
    emit confirmingChanged();
    if (confirmed && m_auth)
        signOutThroughTheGate(QStringLiteral("global"));
}
