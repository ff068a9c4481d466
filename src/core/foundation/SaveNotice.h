#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "foundation/WebScheduler.h"

// Keeps every file whose last save failed until it is written, and tells the student once. Every
// store reports each save of each of its files, and hands in how to write that file again from
// what it holds now. While any file fails they are all written again every 30 seconds (nothing
// runs while none fails), and at once when asked: before a quit, a sign-out, an account switch or
// a rest, and as soon as any other save succeeds (the room may be back). The notice shows when a
// first file fails, stays (until dismissed) while any keeps failing, and goes when each has been
// written; a failure after it went tells again.
//
// A store that lets an account's data go while a file of it still fails (the account signed out)
// leaves what that file was to hold here as bytes: they are written as any failing file is, and a
// store that reads the file again first takes them back, so it never reads the older file.
//
// It also holds the question a quit or a sign-out the student asked for asks while a file still
// cannot be written: one question, its words chosen by what is being done.
class SaveNotice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isShown READ isShown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool isAsking READ isAsking NOTIFY askingChanged)
    Q_PROPERTY(QString question READ question CONSTANT)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(QString leaveTitle READ leaveTitle NOTIFY changed)
    Q_PROPERTY(QString stayTitle READ stayTitle NOTIFY changed)

public:
    static constexpr double kRetrySeconds = 30;

    // What the student asked for that would leave a change unwritten.
    enum class Leaving { Quit, SignOut };
    Q_ENUM(Leaving)

    // `scheduler` times the retries.
    explicit SaveNotice(WebScheduler *scheduler, QObject *parent = nullptr);
    ~SaveNotice() override;

    // The notice the application made, for the views' registration.
    static SaveNotice *shared();
    static void setShared(SaveNotice *instance);

    // Writes `file` again from what its store holds now; false when the store no longer holds
    // what that file was to get (its account's data went), so nothing can be written.
    using WriteAgain = std::function<bool(const QString &file)>;

    // One save of a store's file: `failure` is empty when it saved (or the file is as wanted,
    // removed on purpose), else the reason the write gave. Without `again` the file is only told
    // of, never written again from here.
    void report(const QString &file, const QString &failure, WriteAgain again = {});

    // Hears every save of `store` through its `saveFinished(path, failure)` signal; a file that
    // failed is written again through the store's `saveAgain(path)`. A store that can let an
    // account's files go is handed this notice to leave them with (`setKeeper`).
    template <class Store> void watch(Store *store)
    {
        QPointer<Store> held(store);
        WriteAgain again = [held](const QString &file) { return held && held->saveAgain(file); };
        connect(store, &Store::saveFinished, this,
                [this, again](const QString &file, const QString &failure) { report(file, failure, again); });
        if constexpr (requires { store->setKeeper(this); })
            store->setKeeper(this);
    }

    // A store lets go of `file` while its last save failed (the account it belongs to goes): from
    // now on it is written from `bytes`, what the store last held for it. Nothing is kept for a
    // file that does not fail.
    void keep(const QString &file, const QByteArray &bytes);
    // A store about to read `file`: the bytes still waiting for it, newer than the file, handed
    // back; from then on the store writes the file again itself. None when nothing waits.
    std::optional<QByteArray> takeBack(const QString &file);

    // Writes every failing file again now. A file whose store no longer holds its data is given
    // up, with a line in the log.
    void retry();
    bool isFailing() const { return !m_failing.isEmpty(); }
    // The last words of a process that ends with files unwritten: one log line for each.
    void logFailures() const;

    bool isShown() const { return m_shown; }
    // The sentence shown: the disk is named when it is full. Once the notice goes it keeps its
    // last sentence, which it shows while it fades out; empty before it was ever shown.
    QString text() const;
    // The student closed the notice; it stays closed while the same stores keep failing.
    Q_INVOKABLE void dismiss();

    static QString sentence(bool diskFull);

    // --- The question before a quit or a sign-out the student asked for, while a file cannot be
    // written.
    bool isAsking() const { return m_asking; }
    // What the question stands for (the last asked, once answered).
    Leaving leaving() const { return m_leaving; }
    QString question() const { return sentence(false); }
    // What leaving now means, the full disk named when it is the cause.
    QString detail() const;
    // "Quit Anyway", "Sign Out Anyway".
    QString leaveTitle() const;
    // "Keep Sarvel Open", "Stay Signed In" (also Escape).
    QString stayTitle() const;
    // Asks about `what`; a question that stood for something else is answered as staying.
    void ask(Leaving what);
    // The question no longer stands (the quit went on without it); a sign-out it held is dropped.
    void stopAsking();
    // The student's answer: leave anyway (true) or stay (false).
    Q_INVOKABLE void answer(bool leave);

    // A sign-out the student asked for: every failing file is written again first; while one
    // still fails the student is asked, and `signOut` runs when they sign out anyway or once
    // everything was written while the question stood. Staying drops it.
    void signOutWhenSaved(std::function<void()> signOut);
    // The account has gone another way (the backend ended its session): a sign-out the question
    // held has nothing left to do, and the question closes.
    void dropSignOut();

signals:
    void changed();
    // The student is told (the notice appears).
    void told();
    // Some file fails, or none does any more.
    void failingChanged();
    void askingChanged();
    // The question about `what` is over: leave (the answer, or everything was written while it
    // stood) or stay.
    void answered(SaveNotice::Leaving what, bool leave);

private:
    struct Failure
    {
        QString reason;
        WriteAgain again;
        // What the file is to hold, left by a store that let it go; written instead of `again`.
        std::optional<QByteArray> bytes;
    };
    bool diskFull() const;
    void forget(const QString &file);
    void scheduleRetry();
    // Writes the failing files again as soon as the store that just saved is done.
    void retrySoon();
    // Writes the bytes a store left for `file`.
    void writeKept(const QString &file, const QByteArray &bytes);
    void setReason(const QString &file, const QString &reason);
    // Ends the question about `what` with `leave`, running a held sign-out when it leaves.
    void settle(bool leave);

    WebScheduler *m_scheduler;
    WebScheduler::Handle m_retry = 0;
    WebScheduler::Handle m_retrySoon = 0;
    // A pass of retry() is under way: the saves it makes report back into it.
    bool m_retrying = false;
    // The files whose last save failed, with the reason it gave.
    QHash<QString, Failure> m_failing;
    bool m_shown = false;
    QString m_lastText;
    bool m_asking = false;
    Leaving m_leaving = Leaving::Quit;
    // The sign-out the question holds.
    std::function<void()> m_heldSignOut;
};
