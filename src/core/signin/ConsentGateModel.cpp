/*
 * Holds the answers of the consent form and acts on them when confirmed. The setters and the
 * account and age-gate signals all lead to formChanged, on which the derived values, such as age
 * and readiness, are read again. confirm() then takes one of two paths: under 13 it blocks sign-up
 * and asks for the account's deletion, otherwise it stores the answers and syncs them. The
 * services are held as guarded pointers because their replies can arrive after one of the objects
 * is gone.
 */
#include "ConsentGateModel.h"

#include "account/AccountService.h"
#include "account/AgeGate.h"
#include "foundation/Clock.h"
#include "foundation/SaveNotice.h"
#include "signin/SignInText.h"

// Without a clock the age gate's own is used, so in that case `ageGate` must not be null.
ConsentGateModel::ConsentGateModel(AccountService *auth, AgeGate *ageGate, Clock *clock, SaveNotice *saves, QObject *parent)
    : QObject(parent), m_auth(auth), m_ageGate(ageGate), m_saves(saves), m_clock(clock ? clock : ageGate->clock())
{
    // A running account request makes ready() false, so its start and end count as form changes.
    connect(auth, &AccountService::isWorkingChanged, this, &ConsentGateModel::formChanged);
    connect(auth, &AccountService::errorMessageChanged, this, &ConsentGateModel::errorTextChanged);
    connect(ageGate, &AgeGate::birthChanged, this, &ConsentGateModel::formChanged);
}

void ConsentGateModel::setMonth(int v)
{
    // The menus' placeholder arrives as 0 and is stored as no choice.
    const std::optional<int> m = v > 0 ? std::optional<int>(v) : std::nullopt;
    if (m == m_month)
        return;
    m_month = m;
    emit formChanged();
}

void ConsentGateModel::setYear(int v)
{
    const std::optional<int> y = v > 0 ? std::optional<int>(v) : std::nullopt;
    if (y == m_year)
        return;
    m_year = y;
    emit formChanged();
}

void ConsentGateModel::setAgrees(bool v)
{
    if (v == m_agrees)
        return;
    m_agrees = v;
    emit formChanged();
}

void ConsentGateModel::setGuardianAgrees(bool v)
{
    if (v == m_guardianAgrees)
        return;
    m_guardianAgrees = v;
    emit formChanged();
}

void ConsentGateModel::setOpenDocument(const QString &raw)
{
    if (raw == m_openDocument)
        return;
    m_openDocument = raw;
    emit openDocumentChanged();
}

bool ConsentGateModel::showsDatePicker() const
{
    return !m_ageGate || !m_ageGate->birth();
}

std::optional<int> ConsentGateModel::age() const
{
    return AgeGate::age(m_month, m_year, m_clock->now().date());
}

QVariant ConsentGateModel::ageValue() const
{
    const auto a = age();
    // An unknown age becomes an invalid QVariant, which QML sees as undefined rather than as age
    // 0.
    return a ? QVariant(*a) : QVariant();
}

bool ConsentGateModel::showsGuardianBox() const
{
    const auto a = age();
    return a && SignInText::isGuardianAge(*a);
}

// Does not test for an age under 13: the form can be confirmed with one, and confirm() handles the
// refusal.
bool ConsentGateModel::ready() const
{
    const auto a = age();
    if (!a || !m_agrees)
        return false;
    if (SignInText::isGuardianAge(*a) && !m_guardianAgrees)
        return false;
    return !(m_auth && m_auth->isWorking());
}

QString ConsentGateModel::errorText() const
{
    return m_auth ? m_auth->errorMessageText() : QString();
}

void ConsentGateModel::appear()
{
    if (m_ageGate && m_ageGate->birth()) {
        m_month = m_ageGate->birth()->month;
        m_year = m_ageGate->birth()->year;
        emit formChanged();
    }
}

void ConsentGateModel::setRefusedMessage(const QString &text)
{
    if (m_refusedMessage == text)
        return;
    m_refusedMessage = text;
    emit refusedMessageChanged();
}

// Checks readiness again, since it can be invoked whatever state the button shows.
void ConsentGateModel::confirm()
{
    if (!ready() || !m_month || !m_year || !m_auth || !m_ageGate)
        return;
    // ready() has just required an age, so the optional holds a value.
    const int a = *age();
    if (a < 13) {
        // Comes before the deletion request, so the block does not depend on how that request
        // ends.
        m_ageGate->blockSignUp();
        // The deletion is only claimed once the backend confirmed it.
        setRefusedMessage(refusedText);
        // Guarded separately: if this model is gone when the reply comes, the account must still
        // be signed out after a failed deletion.
        QPointer<ConsentGateModel> self(this);
        QPointer<AccountService> auth(m_auth);
        m_auth->deleteAccount([self, auth](bool deleted) {
            if (deleted) {
                if (self)
                    self->setRefusedMessage(refusedText + QLatin1Char(' ') + deletedText);
                return;
            }
            if (!auth)
                return;
            // An under-13 account never stays signed in here; the sign-in screen then shows why
            // the deletion failed.
            const std::optional<QString> failure = auth->errorMessage();
            // The failure was read before the sign-out and is put back afterwards, so it remains
            // whatever the sign-out does to the message.
            auth->signOut(QStringLiteral("local"), [auth, failure] {
                if (auth && failure)
                    auth->setErrorMessage(failure);
            });
        });
        return;
    }
    // A birth date already stored is kept, not overwritten by the form.
    if (!m_ageGate->birth())
        m_ageGate->save(*m_month, *m_year);
    m_ageGate->recordAgreement();
    QPointer<AgeGate> gate(m_ageGate);
    // Queued, so the sync starts from the event loop after confirm() has returned.
    QMetaObject::invokeMethod(
        m_ageGate,
        [gate] {
            if (gate)
                gate->syncWithAccount();
        },
        Qt::QueuedConnection);
}

void ConsentGateModel::signOut()
{
    if (!m_auth)
        return;
    // Captures only the guarded account pointer, so it can still run after this model is gone.
    const auto leave = [auth = m_auth] {
        if (auth)
            auth->signOut(QStringLiteral("local"), [] {});
    };
    // While a change cannot be written, the student chooses first.
    if (m_saves)
        m_saves->signOutWhenSaved(leave);
    else
        leave();
}

// A link to a built-in document opens here and returns an empty address; for other links the
// external address is returned to the caller.
QUrl ConsentGateModel::followLink(const QUrl &url)
{
    const auto target = SignInText::follow(url);
    if (!target.document.isEmpty()) {
        setOpenDocument(target.document);
        return {};
    }
    return target.external;
}
