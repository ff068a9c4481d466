#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "foundation/WebScheduler.h"

// Keeps every file whose last save failed until it is written, and tells the student once. Every
// store reports each save of each of its files, and hands in how to write that file again from
// what it holds now. While any file fails they are all written again every 30 seconds (nothing
// runs while none fails), and at once when asked: before a quit, a sign-out, an account switch or
// a rest. The notice shows when a first file fails, stays (until dismissed) while any keeps
// failing, and goes when each has been written; a failure after it went tells again.
//
// It also holds the question a quit asks while a file still cannot be written.
class SaveNotice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isShown READ isShown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool isAskingBeforeQuit READ isAskingBeforeQuit NOTIFY askingChanged)
    Q_PROPERTY(QString quitQuestion READ quitQuestion CONSTANT)
    Q_PROPERTY(QString quitDetail READ quitDetail NOTIFY changed)

public:
    static constexpr double kRetrySeconds = 30;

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
    // failed is written again through the store's `saveAgain(path)`.
    template <class Store> void watch(Store *store)
    {
        QPointer<Store> held(store);
        WriteAgain again = [held](const QString &file) { return held && held->saveAgain(file); };
        connect(store, &Store::saveFinished, this,
                [this, again](const QString &file, const QString &failure) { report(file, failure, again); });
    }

    // Writes every failing file again now. A file whose store no longer holds its data is given
    // up, with a line in the log.
    void retry();
    bool isFailing() const { return !m_failing.isEmpty(); }
    // The last words of a process that ends with files unwritten: one log line for each.
    void logFailures() const;

    bool isShown() const { return m_shown; }
    // The sentence shown: the disk is named when it is full.
    QString text() const;
    // The student closed the notice; it stays closed while the same stores keep failing.
    Q_INVOKABLE void dismiss();

    static QString sentence(bool diskFull);

    // --- The question before a quit the student asked for, while a file cannot be written.
    bool isAskingBeforeQuit() const { return m_asking; }
    QString quitQuestion() const { return sentence(false); }
    // What quitting now means, the full disk named when it is the cause.
    QString quitDetail() const;
    void askBeforeQuit();
    // The question no longer stands (answered, or the quit went on without it).
    void stopAsking();
    // The student's answer: "Quit Anyway" (true) or "Keep Sarvel Open" (false).
    Q_INVOKABLE void answerQuit(bool quit);

signals:
    void changed();
    // The student is told (the notice appears).
    void told();
    // Some file fails, or none does any more.
    void failingChanged();
    void askingChanged();
    void quitAnswered(bool quit);

private:
    struct Failure
    {
        QString reason;
        WriteAgain again;
    };
    bool diskFull() const;
    void forget(const QString &file);
    void scheduleRetry();

    WebScheduler *m_scheduler;
    WebScheduler::Handle m_retry = 0;
    // The files whose last save failed, with the reason it gave.
    QHash<QString, Failure> m_failing;
    bool m_shown = false;
    bool m_asking = false;
};
