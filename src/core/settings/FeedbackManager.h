#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>

class Clock;
class CurrentAccount;
class Preferences;

// When to ask the signed-in student for feedback: a week after the account was first used on
// this computer, never during a running focus session, not before a snooze date, and never
// again once they sent feedback or declined for good. Its only memory is three per-account
// preferences; it is evaluated at account activation only.
class FeedbackManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPresented READ isPresented WRITE setIsPresented NOTIFY isPresentedChanged)
public:
    static constexpr qint64 kFirstAskAfterSeconds = 604800;
    static constexpr qint64 kSnoozeSeconds = 259200;

    // The base names; each is followed by the account suffix.
    static QString firstSeenKey();
    static QString nextAskKey();
    static QString doneKey();
    // `base` followed by the suffix of the account in use.
    QString accountKey(const QString &base) const;

    // `isTimerActive` tells whether a focus session's timer runs (the application state's).
    FeedbackManager(Clock *clock, Preferences *prefs, const CurrentAccount *account, std::function<bool()> isTimerActive,
                    QObject *parent = nullptr);
    ~FeedbackManager() override;

    static FeedbackManager *shared();
    static void setShared(FeedbackManager *instance);

    bool isPresented() const { return m_isPresented; }
    void setIsPresented(bool value);

    // Records the first-seen moment when there is none, then checks.
    void activateAccount();
    void checkIfDue(const QDateTime &now);
    // Snoozes for three days and hides the prompt.
    Q_INVOKABLE void later();
    // Never asks this account again and hides the prompt.
    void stopAsking();
    // What a successful send records (from either way of opening the form).
    void markDone();

signals:
    void isPresentedChanged();

private:
    Clock *m_clock = nullptr;
    Preferences *m_prefs = nullptr;
    const CurrentAccount *m_account = nullptr;
    std::function<bool()> m_isTimerActive;
    bool m_isPresented = false;
};
