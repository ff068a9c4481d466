/*
 * Stands in for the account service in tests, with scripted fields deciding how operations end.
 * Most operations go through record(), which logs the call and then runs its finishing step at
 * once or, with `hold` set, keeps it until release(). The finishing step reads the script, updates
 * phase or texts where the operation has any, and calls `done` last. Consent reads wait in their
 * own queue for answerConsent().
 */
#pragma once

#include "StandInServices.h"

#include "account/AuthManager.h"
#include "foundation/Clock.h"
#include "foundation/Preferences.h"

#include <QStringList>
#include <functional>

// An account service that talks to no backend: it records every call by name and its
// arguments, answers as scripted, and moves its phase the way the real one does.
class FakeAuthManager : public AuthManager
{
public:
    // The base is constructed before m_clock and m_prefs, so it receives addresses of members that
    // don't exist yet. Its constructor may store them but must not use them.
    FakeAuthManager() : AuthManager({&m_clock, &m_prefs, nullptr, nullptr, *standInKeychain()}) {}

    using AuthManager::changePassword;
    using AuthManager::sendPasswordChangeCode;
    using AuthManager::setIsWorking;
    using AuthManager::setPhase;
    using AuthManager::setTotpFactorID;

    // In call order, name first and then the arguments, for example "signIn me|secret".
    QStringList calls;

    // Answers of the operations that report one.
    bool verifyResult = true;
    // Like the other answers here, read when the finishing step runs, so a test can still change
    // it while the operation is held.
    bool deleteResult = true;
    bool sendCodeResult = true;
    // The failure text of a password change; none: the change succeeds.
    std::optional<QString> changeError;
    std::optional<Enrollment> enrollment;
    // The phase a successful operation moves to (none: the phase stays).
    std::optional<Phase> phaseAfter;
    // Hold operations' answers until release() (to look at the state while one runs).
    bool hold = false;
    // The steps capture `this`, so a copy of one must not be run after this object is gone.
    QList<std::function<void()>> held;
    // Profile reads wait here until answered.
    QList<std::function<void(std::optional<AccountConsent>)>> consentReads;
    bool saveConsentResult = true;

    void release()
    {
        // The list is emptied before the steps run. A callback that starts another held operation
        // then adds to the fresh list, which waits for the next release(), and doesn't alter the
        // list being walked.
        const auto pending = std::exchange(held, {});
        for (const auto &f : pending)
            f();
    }
    void answerConsent(const std::optional<AccountConsent> &profile)
    {
        // Oldest read first. With no read waiting, the answer is dropped and not kept for a later
        // one.
        if (!consentReads.isEmpty())
            consentReads.takeFirst()(profile);
    }

    void signIn(const QString &email, const QString &password, Done done) override
    {
        // The phase moves before `done`, so the callback already sees the new one.
        record(QStringLiteral("signIn %1|%2").arg(email, password), [this, done] {
            move();
            done();
        });
    }
    void signUp(const QString &email, const QString &password, Done done) override
    {
        record(QStringLiteral("signUp %1|%2").arg(email, password), [this, done] {
            move();
            done();
        });
    }
    // Only logged: there is no callback, and the phase stays until the test sets it.
    void signInWithGoogle() override { calls << QStringLiteral("signInWithGoogle"); }
    void resendEmailCode(Done done) override { record(QStringLiteral("resendEmailCode"), done); }
    void verifyEmailCode(const QString &code, BoolDone done) override { verify(QStringLiteral("verifyEmailCode ") + code, done); }
    void verifyMFA(const QString &code, BoolDone done) override { verify(QStringLiteral("verifyMFA ") + code, done); }
    void verifyResetCode(const QString &code, BoolDone done) override { verify(QStringLiteral("verifyResetCode ") + code, done); }
    void verifyResetMFA(const QString &code, BoolDone done) override { verify(QStringLiteral("verifyResetMFA ") + code, done); }
    void cancelEmailCode() override
    {
        // Cancelling doesn't go through record(), so it takes effect at once even with `hold` set.
        calls << QStringLiteral("cancelEmailCode");
        setPhase(Phase::signedOut());
    }
    void cancelPasswordReset() override
    {
        calls << QStringLiteral("cancelPasswordReset");
        setPhase(Phase::signedOut());
    }
    void startPasswordReset(const QString &email, Done done) override
    {
        record(QStringLiteral("startPasswordReset ") + email, [this, done] {
            move();
            done();
        });
    }
    void finishPasswordReset(const QString &newPassword, Done done) override
    {
        record(QStringLiteral("finishPasswordReset ") + newPassword, [this, done] {
            move();
            done();
        });
    }
    void signOut(const QString &scope, Done done) override
    {
        // Like every operation, it starts by clearing both texts.
        setErrorMessage(std::nullopt);
        setNoticeMessage(std::nullopt);
        // Only the phase change and the callback wait here; the texts are already cleared while
        // the sign-out is held.
        record(QStringLiteral("signOut ") + scope, [this, done] {
            setPhase(Phase::signedOut());
            done();
        });
    }
    void deleteAccount(BoolDone done) override
    {
        record(QStringLiteral("deleteAccount"), [this, done] {
            // A failed deletion leaves the phase alone, so the user stays signed in with the error
            // text.
            if (deleteResult) {
                setPhase(Phase::signedOut());
                setNoticeMessage(QStringLiteral("Your account was deleted."));
            } else {
                setErrorMessage(QStringLiteral("Couldn't delete your account. Try again."));
            }
            done(deleteResult);
        });
    }
    // Like the real ones: busy while they run, both texts cleared at the start, one text at the end.
    void sendPasswordChangeCode(BoolDone done) override
    {
        // Done outside the recorded step, so a held operation shows as busy until release().
        startWork();
        record(QStringLiteral("sendPasswordChangeCode"), [this, done] {
            // Busy ends before the text is set and `done` runs, so the callback sees a finished
            // operation.
            setIsWorking(false);
            if (sendCodeResult)
                setNoticeMessage(QStringLiteral("We sent a 6-digit code to ") + phase().user().email + QStringLiteral("."));
            else
                setErrorMessage(QStringLiteral("Couldn't send a code right now. Try again."));
            done(sendCodeResult);
        });
    }
    void changePassword(const QString &newPassword, const QString &code, BoolDone done) override
    {
        startWork();
        record(QStringLiteral("changePassword %1|%2").arg(newPassword, code), [this, done] {
            setIsWorking(false);
            if (changeError)
                setErrorMessage(*changeError);
            else
                setNoticeMessage(QStringLiteral("Password changed. Your other computers were signed out."));
            // Success is simply the absence of changeError.
            done(!changeError);
        });
    }
    void beginTOTPEnrollment(std::function<void(std::optional<Enrollment>)> done) override
    {
        record(QStringLiteral("beginTOTPEnrollment"), [this, done] { done(enrollment); });
    }
    void confirmTOTPEnrollment(const Enrollment &e, const QString &code, BoolDone done) override
    {
        // The code is logged but not checked; verifyResult decides. The stored factor is the fixed
        // "factor-1", whatever e.factorID says.
        record(QStringLiteral("confirmTOTPEnrollment %1 %2").arg(e.factorID, code), [this, done] {
            if (verifyResult)
                setTotpFactorID(QStringLiteral("factor-1"));
            done(verifyResult);
        });
    }
    void removeTOTP(Done done) override
    {
        record(QStringLiteral("removeTOTP"), [this, done] {
            setTotpFactorID(std::nullopt);
            done();
        });
    }
    void fetchAccountConsent(std::function<void(std::optional<AccountConsent>)> done) override
    {
        // Doesn't answer by itself, even with `hold` off: the caller waits until the test calls
        // answerConsent().
        calls << QStringLiteral("fetchAccountConsent");
        consentReads.append(std::move(done));
    }
    void saveAccountConsent(std::optional<int> month, std::optional<int> year, bool agreed, BoolDone done) override
    {
        // A missing number is written as "-", so month 5 with no year, agreed, gives
        // "saveAccountConsent 5/- agreed".
        const auto text = [](std::optional<int> v) { return v ? QString::number(*v) : QStringLiteral("-"); };
        calls << QStringLiteral("saveAccountConsent %1/%2 %3").arg(text(month), text(year), agreed ? "agreed" : "-");
        // Answers at once whatever `hold` says. The values are only logged, so a later read
        // doesn't return them.
        done(saveConsentResult);
    }

private:
    void record(const QString &call, std::function<void()> finish)
    {
        // Logged before the hold check, so a held operation is already in `calls`. Switching
        // `hold` off later doesn't run the steps that wait; release() does.
        calls << call;
        if (hold)
            held.append(std::move(finish));
        else
            finish();
    }
    // Shared by the four code checks. A refused code leaves the phase as it is and sets no error
    // text.
    void verify(const QString &call, BoolDone done)
    {
        record(call, [this, done] {
            if (verifyResult)
                move();
            done(verifyResult);
        });
    }
    void startWork()
    {
        setIsWorking(true);
        setErrorMessage(std::nullopt);
        setNoticeMessage(std::nullopt);
    }
    void move()
    {
        // phaseAfter isn't used up: later successes move to the same phase until the test changes
        // it.
        if (phaseAfter)
            setPhase(*phaseAfter);
    }

    ManualClock m_clock;
    Preferences m_prefs{QString()};
};
