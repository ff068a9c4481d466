#include "AgeGate.h"
#include "platform/Installed.h"

#include "AccountService.h"
#include "CurrentAccount.h"
#include "foundation/Clock.h"
#include "foundation/Preferences.h"

#include <QVariant>

namespace {
AgeGate *g_shared = nullptr;
} // namespace

AgeGate::AgeGate(Clock *clock, Preferences *prefs, const CurrentAccount *account, AccountService *auth, QObject *parent)
    : QObject(parent), m_clock(clock), m_prefs(prefs), m_account(account), m_auth(auth)
{}

QString AgeGate::scoped(const char *base) const
{
    return QString::fromLatin1(base) + m_account->suffix();
}

AgeGate::~AgeGate()
{
    if (g_shared == this)
        g_shared = nullptr;
}

bool AgeGate::isSignUpBlocked() const
{
    return m_prefs->boolValue(signUpBlockedKey, false);
}

void AgeGate::blockSignUp()
{
    m_prefs->setValue(signUpBlockedKey, true);
}

std::optional<int> AgeGate::age(std::optional<int> month, std::optional<int> year, const QDate &today)
{
    if (!month || !year)
        return std::nullopt;
    return age(Birth{*month, *year}, today);
}

AgeGate *AgeGate::shared()
{
    return installedInstance(g_shared, "AgeGate");
}

void AgeGate::setShared(AgeGate *gate)
{
    g_shared = gate;
}

int AgeGate::age(const Birth &birth, const QDate &today)
{
    int years = today.year() - birth.year;
    if (!(birth.month < today.month()))
        years -= 1;
    return years;
}

std::optional<bool> AgeGate::meetsAIMinimum() const
{
    if (!m_birth)
        return std::nullopt;
    return age(*m_birth, m_clock->now().date()) >= 18;
}

QVariant AgeGate::meetsAIMinimumValue() const
{
    const auto m = meetsAIMinimum();
    return m ? QVariant(*m) : QVariant();
}

void AgeGate::activateAccount()
{
    if (pending) {
        save(pending->month, pending->year);
        pending.reset();
    }
    if (pendingAgreement) {
        recordAgreement();
        pendingAgreement = false;
    }
    Preferences *prefs = m_prefs;
    const QVariant agreed = prefs->value(scoped("legal.agreedAt"));
    if (agreed.typeId() == QMetaType::QDateTime && agreed.toDateTime().isValid())
        setAgreedAt(agreed.toDateTime());
    else
        setAgreedAt(std::nullopt);

    const qint64 month = prefs->intValue(scoped("age.birthMonth"), 0);
    const qint64 year = prefs->intValue(scoped("age.birthYear"), 0);
    if (month >= 1 && month <= 12 && year >= 1901 && year <= 9999)
        setBirth(Birth{int(month), int(year)});
    else
        setBirth(std::nullopt);

    setIsSyncing(!hasCompletedConsent());
    // The merge runs once the caller's activation steps are done.
    QMetaObject::invokeMethod(
        this, [this] { syncWithAccount(); }, Qt::QueuedConnection);
}

void AgeGate::save(int month, int year)
{
    if (!m_account->userID())
        return;
    Preferences *prefs = m_prefs;
    prefs->setValue(scoped("age.birthMonth"), qint64(month));
    prefs->setValue(scoped("age.birthYear"), qint64(year));
    setBirth(Birth{month, year});
}

void AgeGate::recordAgreement()
{
    if (!m_account->userID())
        return;
    const QDateTime now = m_clock->now();
    m_prefs->setValue(scoped("legal.agreedAt"), now);
    setAgreedAt(now);
}

void AgeGate::syncWithAccount(std::function<void()> done)
{
    const auto finish = [this, done] {
        setIsSyncing(false);
        if (done)
            done();
    };
    const std::optional<QString> account = m_account->userID();
    AccountService *auth = m_auth.data();
    if (!account || !auth) {
        if (done)
            done();
        return;
    }
    setIsSyncing(!hasCompletedConsent());
    QPointer<AgeGate> self(this);
    auth->fetchAccountConsent(
        [self, account, auth = QPointer<AccountService>(auth), finish, done](std::optional<AccountConsent> profile) {
            if (!self) {
                if (done)
                    done();
                return;
            }
            // A reply for an account that is no longer the active one is dropped.
            if (!profile || self->m_account->userID() != account || !auth)
                return finish();
            if (profile->month && profile->year)
                self->save(*profile->month, *profile->year);
            if (profile->agreedAt) {
                self->m_prefs->setValue(self->scoped("legal.agreedAt"), *profile->agreedAt);
                self->setAgreedAt(*profile->agreedAt);
            }
            std::optional<Birth> sendBirth;
            if (!profile->month)
                sendBirth = self->m_birth;
            const bool sendAgreement = !profile->agreedAt && self->m_agreedAt.has_value();
            if (!sendBirth && !sendAgreement)
                return finish();
            auth->saveAccountConsent(sendBirth ? std::optional<int>(sendBirth->month) : std::nullopt,
                                     sendBirth ? std::optional<int>(sendBirth->year) : std::nullopt, sendAgreement,
                                     [self, finish, done](bool) {
                                         if (self)
                                             finish();
                                         else if (done)
                                             done();
                                     });
        });
}

void AgeGate::setBirth(std::optional<Birth> b)
{
    if (m_birth == b)
        return;
    const bool before = hasCompletedConsent();
    m_birth = b;
    emit birthChanged();
    if (before != hasCompletedConsent())
        emit consentChanged();
}

void AgeGate::setAgreedAt(std::optional<QDateTime> d)
{
    if (m_agreedAt == d)
        return;
    const bool before = hasCompletedConsent();
    m_agreedAt = d;
    emit agreedAtChanged();
    if (before != hasCompletedConsent())
        emit consentChanged();
}

void AgeGate::setIsSyncing(bool on)
{
    if (m_isSyncing == on)
        return;
    m_isSyncing = on;
    emit isSyncingChanged();
}
