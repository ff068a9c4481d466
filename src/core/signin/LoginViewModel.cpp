#include "LoginViewModel.h"

#include "account/AccountService.h"
#include "account/AgeGate.h"
#include "account/PasswordPolicy.h"
#include "foundation/Clock.h"
#include "signin/SignInText.h"

#include <QRegularExpression>

namespace {

using Kind = AuthPhase::Kind;

QString trimmedSpacesAndTabs(const QString &s)
{
    qsizetype start = 0;
    qsizetype end = s.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(s.at(start)))
        ++start;
    while (end > start && blank(s.at(end - 1)))
        --end;
    return s.mid(start, end - start);
}

// The account service's verdicts on the typed address itself; they no longer hold once the
// address is edited.
bool isAddressError(const QString &text)
{
    return text == LoginViewModel::invalidEmailText ||
        text == QLatin1String("Enter your email above, then choose Forgot password.") ||
        (text.startsWith(QLatin1String("Did you mean ")) && text.endsWith(QLatin1String("? Check the email and try again.")));
}

bool matchesEmailPattern(const QString &s)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(s).hasMatch();
}

} // namespace

LoginViewModel::LoginViewModel(AccountService *auth, AgeGate *ageGate, Clock *clock, QObject *parent)
    : QObject(parent), m_auth(auth), m_ageGate(ageGate), m_clock(clock), m_isSignUpBlocked(ageGate && ageGate->isSignUpBlocked())
{
    connect(auth, &AccountService::phaseChanged, this, [this] {
        // Every reset step, and every new reset, starts with neutral slots.
        setResetCodeStatus(QStringLiteral("idle"));
        setResetMFAStatus(QStringLiteral("idle"));
        followCodeStep();
        emit phaseChanged();
        emit derivedChanged();
    });
    connect(auth, &AccountService::isWorkingChanged, this, [this] {
        emit derivedChanged();
        emit newPasswordChanged();
    });
    connect(auth, &AccountService::errorMessageChanged, this, &LoginViewModel::messagesChanged);
    connect(auth, &AccountService::noticeMessageChanged, this, &LoginViewModel::messagesChanged);
    followCodeStep();
    connect(this, &LoginViewModel::formChanged, this, &LoginViewModel::derivedChanged);
    connect(this, &LoginViewModel::modeChanged, this, &LoginViewModel::derivedChanged);
    connect(this, &LoginViewModel::signUpBlockedChanged, this, &LoginViewModel::derivedChanged);
}

// --- phase

LoginViewModel::Card LoginViewModel::card() const
{
    switch (m_auth->phase().kind()) {
    case Kind::NeedsMFA:
    case Kind::NeedsEmailCode:
        return Card::Code;
    case Kind::ResetCode:
    case Kind::ResetMFA:
    case Kind::ResetNewPassword:
        return Card::Reset;
    default:
        return Card::SignIn;
    }
}

QString LoginViewModel::phaseName() const
{
    return m_auth->phase().name();
}

// --- form state

QString LoginViewModel::mode() const
{
    return m_mode == Mode::SignUp ? QStringLiteral("Create Account") : QStringLiteral("Sign In");
}

void LoginViewModel::setEmail(const QString &v)
{
    if (v == m_email)
        return;
    m_email = v;
    emit formChanged();
    if (m_auth && isAddressError(m_auth->errorMessage().value_or(QString())))
        m_auth->setErrorMessage(std::nullopt);
}

void LoginViewModel::setPassword(const QString &v)
{
    if (v == m_password)
        return;
    m_password = v;
    emit formChanged();
}

void LoginViewModel::setBirthMonth(int month)
{
    const std::optional<int> v = month > 0 ? std::optional<int>(month) : std::nullopt;
    if (v == m_birthMonth)
        return;
    m_birthMonth = v;
    emit formChanged();
}

void LoginViewModel::setBirthYear(int year)
{
    const std::optional<int> v = year > 0 ? std::optional<int>(year) : std::nullopt;
    if (v == m_birthYear)
        return;
    m_birthYear = v;
    emit formChanged();
}

void LoginViewModel::setAgreesToTerms(bool v)
{
    if (v == m_agreesToTerms)
        return;
    m_agreesToTerms = v;
    emit formChanged();
}

void LoginViewModel::setGuardianAgrees(bool v)
{
    if (v == m_guardianAgrees)
        return;
    m_guardianAgrees = v;
    emit formChanged();
}

void LoginViewModel::setShowingGoogleInfo(bool v)
{
    if (v == m_showingGoogleInfo)
        return;
    m_showingGoogleInfo = v;
    emit showingGoogleInfoChanged();
}

void LoginViewModel::setOpenDocument(const QString &raw)
{
    if (raw == m_openDocument)
        return;
    m_openDocument = raw;
    emit openDocumentChanged();
}

// --- derived

std::optional<int> LoginViewModel::signUpAge() const
{
    return AgeGate::age(m_birthMonth, m_birthYear, m_clock->now().date());
}

QVariant LoginViewModel::signUpAgeValue() const
{
    const auto a = signUpAge();
    return a ? QVariant(*a) : QVariant();
}

bool LoginViewModel::signUpDetailsReady() const
{
    const auto age = signUpAge();
    if (!age || !m_agreesToTerms)
        return false;
    if (SignInText::isGuardianAge(*age) && !m_guardianAgrees)
        return false;
    return !m_isSignUpBlocked;
}

bool LoginViewModel::canSubmit() const
{
    if (!m_email.contains(QLatin1Char('@')) || !m_email.contains(QLatin1Char('.')))
        return false;
    if (m_password.isEmpty() || m_auth->isWorking())
        return false;
    if (m_mode == Mode::SignIn)
        return true;
    return PasswordPolicy::assess(m_password, m_email).problems.isEmpty() && signUpDetailsReady();
}

bool LoginViewModel::showsGuardianBox() const
{
    const auto age = signUpAge();
    return age && SignInText::isGuardianAge(*age);
}

QVariantMap LoginViewModel::meter() const
{
    return SignInText::meterMap(PasswordPolicy::assess(m_password, m_email));
}

bool LoginViewModel::googleEnabled() const
{
    if (m_auth->isWorking() || m_isSignUpBlocked)
        return false;
    return !(m_mode == Mode::SignUp && !signUpDetailsReady());
}

double LoginViewModel::googleOpacity() const
{
    // A busy account service disables the button without dimming it.
    if (m_isSignUpBlocked || (m_mode == Mode::SignUp && !signUpDetailsReady()))
        return 0.5;
    return 1.0;
}

bool LoginViewModel::isWorking() const
{
    return m_auth->isWorking();
}

QString LoginViewModel::passwordPlaceholder() const
{
    return m_mode == Mode::SignUp ? QStringLiteral("At least 8 characters") : QStringLiteral("Your password");
}

// --- messages

QString LoginViewModel::messageText() const
{
    if (m_auth->errorMessage())
        return *m_auth->errorMessage();
    return m_auth->noticeMessage().value_or(QString());
}

bool LoginViewModel::messageIsError() const
{
    return m_auth->errorMessage().has_value();
}

QString LoginViewModel::errorText() const
{
    return m_auth->errorMessageText();
}

QString LoginViewModel::noticeText() const
{
    return m_auth->noticeMessageText();
}

// --- code card

QString LoginViewModel::codeTitle() const
{
    return m_auth->phase().is(Kind::NeedsMFA) ? QStringLiteral("Enter your code") : QStringLiteral("Check your email");
}

QString LoginViewModel::codeSubtitle() const
{
    const AuthPhase p = m_auth->phase();
    if (p.is(Kind::NeedsMFA))
        return QStringLiteral("Open your authenticator app (e.g. Google Authenticator) and type the 6-digit code for Sarvel.");
    return QStringLiteral("We sent a 6-digit code to ") + p.email() +
        QStringLiteral(". Paste or type it below. This computer will stay signed in afterwards.");
}

bool LoginViewModel::showsResend() const
{
    return m_auth->phase().is(Kind::NeedsEmailCode);
}

bool LoginViewModel::showsSignUpHint() const
{
    const AuthPhase p = m_auth->phase();
    return p.is(Kind::NeedsEmailCode) && p.isNewAccount();
}

// --- reset cards

LoginViewModel::ResetStep LoginViewModel::resetStep() const
{
    switch (m_auth->phase().kind()) {
    case Kind::ResetCode:
        return ResetStep::ResetCode;
    case Kind::ResetMFA:
        return ResetStep::ResetMFA;
    case Kind::ResetNewPassword:
        return ResetStep::NewPassword;
    default:
        return ResetStep::Empty;
    }
}

QString LoginViewModel::resetTitle() const
{
    switch (m_auth->phase().kind()) {
    case Kind::ResetCode:
        return QStringLiteral("Check your email");
    case Kind::ResetMFA:
        return QStringLiteral("Enter your authenticator code");
    case Kind::ResetNewPassword:
        return QStringLiteral("Choose a new password");
    default:
        return {};
    }
}

QString LoginViewModel::resetSubtitle() const
{
    const AuthPhase p = m_auth->phase();
    switch (p.kind()) {
    case Kind::ResetCode:
        return QStringLiteral("If there's a Sarvel account for ") + p.email() +
            QStringLiteral(", we sent it a 6-digit code. Enter it to choose a new password.");
    case Kind::ResetMFA:
        return QStringLiteral("Your account uses an authenticator app. Type its 6-digit code for Sarvel to continue.");
    case Kind::ResetNewPassword:
        return QStringLiteral("Your other computers will be signed out. This computer stays signed in.");
    default:
        return {};
    }
}

void LoginViewModel::setNewPassword(const QString &v)
{
    if (v == m_newPassword)
        return;
    m_newPassword = v;
    emit newPasswordChanged();
}

QVariantMap LoginViewModel::newPasswordMeter() const
{
    return SignInText::meterMap(PasswordPolicy::assess(m_newPassword, m_auth->phase().email()));
}

bool LoginViewModel::canSaveNewPassword() const
{
    return PasswordPolicy::assess(m_newPassword, m_auth->phase().email()).problems.isEmpty() && !m_auth->isWorking();
}

double LoginViewModel::saveOpacity() const
{
    // Stays fully opaque, with the loader, while saving.
    return PasswordPolicy::assess(m_newPassword, m_auth->phase().email()).problems.isEmpty() ? 1.0 : 0.5;
}

// --- actions

void LoginViewModel::pickMode(const QString &value)
{
    const Mode m = value == QLatin1String("Create Account") ? Mode::SignUp : Mode::SignIn;
    if (m != m_mode) {
        m_mode = m;
        emit modeChanged();
    }
    m_auth->setErrorMessage(std::nullopt);
    m_auth->setNoticeMessage(std::nullopt);
}

void LoginViewModel::blockSignUp()
{
    if (m_ageGate)
        m_ageGate->blockSignUp();
    if (!m_isSignUpBlocked) {
        m_isSignUpBlocked = true;
        emit signUpBlockedChanged();
    }
}

bool LoginViewModel::passesAgeCheck()
{
    const auto age = signUpAge();
    if (!m_birthMonth || !m_birthYear || !age)
        return false;
    if (*age >= 13) {
        if (m_ageGate) {
            m_ageGate->pending = AgeGate::Birth{*m_birthMonth, *m_birthYear};
            m_ageGate->pendingAgreement = true;
        }
        return true;
    }
    blockSignUp();
    return false;
}

void LoginViewModel::clearPending()
{
    if (m_ageGate) {
        m_ageGate->pending.reset();
        m_ageGate->pendingAgreement = false;
    }
}

void LoginViewModel::submit()
{
    if (!canSubmit())
        return;
    const Mode mode = m_mode;
    if (mode == Mode::SignUp) {
        if (!passesAgeCheck())
            return;
    } else {
        clearPending();
    }
    QPointer<LoginViewModel> self(this);
    const auto after = [self] {
        if (self && self->m_auth && self->m_auth->phase().is(Kind::SignedIn))
            self->setPassword(QString());
    };
    if (mode == Mode::SignUp) {
        m_auth->signUp(m_email, m_password, after);
        return;
    }
    const QString trimmed = trimmedSpacesAndTabs(m_email);
    if (trimmed.size() > 254 || !matchesEmailPattern(trimmed)) {
        m_auth->setErrorMessage(invalidEmailText);
        return;
    }
    m_auth->signIn(m_email, m_password, after);
}

void LoginViewModel::askGoogle()
{
    setShowingGoogleInfo(true);
}

void LoginViewModel::continueWithGoogle()
{
    setShowingGoogleInfo(false);
    if (m_mode == Mode::SignUp) {
        if (!signUpDetailsReady() || !passesAgeCheck())
            return;
    } else {
        clearPending();
    }
    m_auth->signInWithGoogle();
}

void LoginViewModel::forgotPassword()
{
    m_auth->startPasswordReset(m_email, [] {});
}

QUrl LoginViewModel::followLink(const QUrl &url)
{
    const auto target = SignInText::follow(url);
    if (!target.document.isEmpty()) {
        setOpenDocument(target.document);
        return {};
    }
    return target.external;
}

void LoginViewModel::setCodeStatus(const QString &s)
{
    if (s == m_codeStatus)
        return;
    m_codeStatus = s;
    emit codeStatusChanged();
}

void LoginViewModel::setResetCodeStatus(const QString &s)
{
    if (s == m_resetCodeStatus)
        return;
    m_resetCodeStatus = s;
    emit resetStatusChanged();
}

void LoginViewModel::setResetMFAStatus(const QString &s)
{
    if (s == m_resetMFAStatus)
        return;
    m_resetMFAStatus = s;
    emit resetStatusChanged();
}

void LoginViewModel::followCodeStep()
{
    const Kind kind = m_auth->phase().kind();
    const int codeKind = kind == Kind::NeedsEmailCode || kind == Kind::NeedsMFA ? int(kind) : -1;
    if (codeKind == m_codeKind)
        return;
    m_codeKind = codeKind;
    if (codeKind < 0)
        return;
    // A new code step starts with empty, neutral slots.
    ++m_codeStep;
    setCodeStatus(QStringLiteral("idle"));
    emit codeStepChanged();
}

void LoginViewModel::codeEntered(const QString &code)
{
    QPointer<LoginViewModel> self(this);
    // The verdict belongs to the step the code was typed in: once the phase has moved on to the
    // next step, its empty slots stay neutral.
    const auto done = [self, step = m_codeStep](bool ok) {
        if (self && self->m_codeStep == step)
            self->setCodeStatus(ok ? QStringLiteral("success") : QStringLiteral("error"));
    };
    // The check follows the phase at the moment the code was finished.
    if (m_auth->phase().is(Kind::NeedsEmailCode))
        m_auth->verifyEmailCode(code, done);
    else
        m_auth->verifyMFA(code, done);
}

void LoginViewModel::codeEdited()
{
    setCodeStatus(QStringLiteral("idle"));
}

void LoginViewModel::resendCode()
{
    m_auth->resendEmailCode([] {});
}

void LoginViewModel::useDifferentAccount()
{
    if (m_auth->phase().is(Kind::NeedsEmailCode))
        m_auth->cancelEmailCode();
    else
        m_auth->signOut(QStringLiteral("local"), [] {});
}

void LoginViewModel::resetCodeEntered(const QString &code)
{
    QPointer<LoginViewModel> self(this);
    m_auth->verifyResetCode(code, [self](bool ok) {
        if (self)
            self->setResetCodeStatus(ok ? QStringLiteral("success") : QStringLiteral("error"));
    });
}

void LoginViewModel::resetMFAEntered(const QString &code)
{
    QPointer<LoginViewModel> self(this);
    m_auth->verifyResetMFA(code, [self](bool ok) {
        if (self)
            self->setResetMFAStatus(ok ? QStringLiteral("success") : QStringLiteral("error"));
    });
}

void LoginViewModel::resetCodeEdited()
{
    setResetCodeStatus(QStringLiteral("idle"));
}

void LoginViewModel::resetMFAEdited()
{
    setResetMFAStatus(QStringLiteral("idle"));
}

void LoginViewModel::resendResetCode()
{
    m_auth->startPasswordReset(m_auth->phase().email(), [] {});
}

void LoginViewModel::backToSignIn()
{
    setNewPassword(QString());
    m_auth->cancelPasswordReset();
}

void LoginViewModel::saveNewPassword()
{
    if (m_auth->isWorking())
        return;
    QPointer<LoginViewModel> self(this);
    m_auth->finishPasswordReset(m_newPassword, [self] {
        if (self && self->m_auth && self->m_auth->phase().is(Kind::SignedIn))
            self->setNewPassword(QString());
    });
}

LoginViewModel::Spacing LoginViewModel::spacingFor(double height)
{
    if (height >= kRoomyHeight)
        return {};
    return {16, 16, 12};
}

QVariantMap LoginViewModel::spacing(double height) const
{
    const Spacing s = spacingFor(height);
    return {{QStringLiteral("padding"), s.padding},
            {QStringLiteral("headerGap"), s.headerGap},
            {QStringLiteral("rowGap"), s.rowGap}};
}
