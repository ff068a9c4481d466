#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <optional>

class AccountService;
class Clock;
class CurrentAccount;
class Preferences;

// The account's birth month and year and the moment it agreed to the terms, kept per account
// in the preferences: whether AI features may be used (18 or older) and whether consent is
// complete.
class AgeGate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasBirth READ hasBirth NOTIFY birthChanged)
    Q_PROPERTY(int birthMonth READ birthMonth NOTIFY birthChanged)
    Q_PROPERTY(int birthYear READ birthYear NOTIFY birthChanged)
    Q_PROPERTY(QDateTime agreedAt READ agreedAtValue NOTIFY agreedAtChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(bool hasCompletedConsent READ hasCompletedConsent NOTIFY consentChanged)
    // undefined while no birth date is stored; QML reads it as a tri-state.
    Q_PROPERTY(QVariant meetsAIMinimum READ meetsAIMinimumValue NOTIFY birthChanged)
public:
    struct Birth
    {
        int month = 0;
        int year = 0;
        bool operator==(const Birth &) const = default;
    };

    // `auth` is the account service whose profile row the merge reads and writes; with none
    // there is nothing to merge with.
    // The answers are kept per `account`, the one signed in.
    AgeGate(Clock *clock, Preferences *prefs, const CurrentAccount *account, AccountService *auth, QObject *parent = nullptr);
    ~AgeGate() override;

    // Set once an under-13 birth date was refused; holds for every account on this computer.
    static inline const QString signUpBlockedKey = QStringLiteral("signup.ageBlocked");
    bool isSignUpBlocked() const;
    void blockSignUp();

    static AgeGate *shared();
    static void setShared(AgeGate *gate);

    std::optional<Birth> birth() const { return m_birth; }
    std::optional<QDateTime> agreedAt() const { return m_agreedAt; }
    bool isSyncing() const { return m_isSyncing; }
    bool hasCompletedConsent() const { return m_birth.has_value() && m_agreedAt.has_value(); }

    // Held by the create-account form until the new account is activated.
    std::optional<Birth> pending;
    bool pendingAgreement = false;

    // Whole years of age on `today`: within the birth month the birthday counts as not yet
    // reached.
    static int age(const Birth &birth, const QDate &today);
    // The same rule for a form's month and year as chosen so far: none while either is unset.
    static std::optional<int> age(std::optional<int> month, std::optional<int> year, const QDate &today);
    Clock *clock() const { return m_clock; }
    // None while no birth date is stored; else whether the age is 18 or more.
    std::optional<bool> meetsAIMinimum() const;

    void activateAccount();
    Q_INVOKABLE void save(int month, int year);
    void recordAgreement();
    // Merges the local values with the account's profile row: the profile wins where it holds
    // a value, the local side fills its gaps. `done` runs when the merge has ended.
    void syncWithAccount(std::function<void()> done = {});

    bool hasBirth() const { return m_birth.has_value(); }
    int birthMonth() const { return m_birth ? m_birth->month : 0; }
    int birthYear() const { return m_birth ? m_birth->year : 0; }
    QDateTime agreedAtValue() const { return m_agreedAt.value_or(QDateTime()); }
    QVariant meetsAIMinimumValue() const;

signals:
    void birthChanged();
    void agreedAtChanged();
    void isSyncingChanged();
    void consentChanged();

private:
    // `base` followed by the account's suffix.
    QString scoped(const char *base) const;
    void setBirth(std::optional<Birth> b);
    void setAgreedAt(std::optional<QDateTime> d);
    void setIsSyncing(bool on);

    Clock *m_clock;
    Preferences *m_prefs;
    const CurrentAccount *m_account;
    QPointer<AccountService> m_auth;
    std::optional<Birth> m_birth;
    std::optional<QDateTime> m_agreedAt;
    bool m_isSyncing = false;
};
