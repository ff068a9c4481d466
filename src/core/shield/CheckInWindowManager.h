#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUuid>
#include <QVariantList>

#include <functional>

class Clock;

// The floating check-in panels of a running session: when they show, the open/closed flag their
// content animates by, and the answers given since the session last started running.
class CheckInWindowManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isSessionActive READ isSessionActive WRITE setIsSessionActive NOTIFY isSessionActiveChanged)
    Q_PROPERTY(QVariantList history READ historyForViews NOTIFY historyChanged)
    Q_PROPERTY(int lastProgress READ lastProgress NOTIFY historyChanged)
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY isPresentedChanged)
    // The prompt model's flag: the prompt and the glow animate open and closed from it.
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
    // The panels are on screen: from a presentation until the close animation has run.
    Q_PROPERTY(bool panelsShown READ panelsShown NOTIFY panelsShownChanged)

public:
    struct CheckIn
    {
        QUuid id = QUuid::createUuid();
        QDateTime date;
        int progress = 0;
        bool operator==(const CheckIn &) const = default;
    };

    static constexpr int closeDelayMs = 450;

    // `clock` dates the answers.
    explicit CheckInWindowManager(Clock *clock, QObject *parent = nullptr);

    static CheckInWindowManager *shared();
    static void setShared(CheckInWindowManager *instance);

    bool isSessionActive() const { return m_isSessionActive; }
    void setIsSessionActive(bool on);

    QList<CheckIn> history() const { return m_history; }
    void setHistory(const QList<CheckIn> &history);
    QVariantList historyForViews() const;
    int lastProgress() const { return m_history.isEmpty() ? 0 : m_history.last().progress; }

    bool isPresented() const { return m_isPresented; }
    bool isOpen() const { return m_isOpen; }
    bool panelsShown() const { return m_panelsShown; }

    // The session timer runs (again): check-ins may show, and the answers start afresh.
    void beginSession();
    // The session timer stopped: any open prompt closes.
    void endSession();

    // Whether there is a screen to show the prompt on; the application sets it.
    void setScreenAvailable(std::function<bool()> check) { m_screenAvailable = std::move(check); }

    void present();
    Q_INVOKABLE void dismiss(bool animated = true);
    Q_INVOKABLE void submit(int progress);

    // The close delay's end: the panels leave the screen unless a new presentation began.
    void orderOutAfterClose();
    bool isClosePending() const { return m_closeTimer.isActive(); }

signals:
    void isSessionActiveChanged();
    void historyChanged();
    void isPresentedChanged();
    void isOpenChanged();
    void panelsShownChanged();
    // Every request to show the prompt, also while one is already shown.
    void presented();
    // A presentation began: the panels get fresh content starting at lastProgress.
    void promptShown();
    // An answer was recorded (0 to 100); the session adapts its time to it before the prompt closes.
    void submitted(int progress);

private:
    void setIsOpen(bool open);
    void setPanelsShown(bool shown);

    bool m_isSessionActive = false;
    bool m_isPresented = false;
    bool m_isOpen = false;
    bool m_panelsShown = false;
    QList<CheckIn> m_history;
    QTimer m_closeTimer;
    std::function<bool()> m_screenAvailable;
    Clock *m_clock;
};
