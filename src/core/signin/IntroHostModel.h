#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class AccountService;
class Clock;
class IntroCover;

// The overlays over the main window: the launch reveal (name, then tagline, then a fade) and
// the receipt intro after a fresh sign-in; keeps IntroCover in step with what covers the window.
// The reveal's one timer runs only while the reveal plays.
class IntroHostModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Overlay overlay READ overlay NOTIFY overlayChanged)
    Q_PROPERTY(bool taglineShown READ taglineShown NOTIFY revealChanged)
    Q_PROPERTY(bool isLeaving READ isLeaving NOTIFY revealChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY revealChanged)
    Q_PROPERTY(int fadeOutMs READ fadeOutMs NOTIFY revealChanged)
    Q_PROPERTY(int taglineFadeMs READ taglineFadeMs CONSTANT)
    Q_PROPERTY(QString tagline READ tagline CONSTANT)

public:
    // What covers the window: nothing, the launch reveal or the receipt intro.
    enum class Overlay { Empty, Reveal, Receipt };
    Q_ENUM(Overlay)

    struct Services
    {
        AccountService *auth = nullptr;
        Clock *clock = nullptr;
        IntroCover *cover = nullptr;
        std::function<bool()> reduceMotion;
    };

    explicit IntroHostModel(Services services, QObject *parent = nullptr);
    ~IntroHostModel() override;

    Overlay overlay() const { return m_overlay; }
    bool showsLaunchReveal() const { return m_showsLaunchReveal; }
    bool taglineShown() const { return m_taglineShown; }
    bool isLeaving() const { return m_isLeaving; }
    bool isPlaying() const { return m_startedAt.isValid(); }
    int fadeOutMs() const { return reduceMotion() ? 200 : 450; }
    int taglineFadeMs() const { return 500; }
    QString tagline() const { return QStringLiteral("Focus for Linux"); }

    // The milliseconds after the start at which the tagline shows and the fade-out begins. The
    // fade waits for the name to be written whole on screen, however late that is, for at most
    // writingWaitMs more: a reveal whose writing never reports still leaves.
    int taglineAtMs() const { return reduceMotion() ? 300 : 1400; }
    int leaveAtMs() const { return taglineAtMs() + (reduceMotion() ? 500 : 1000); }
    static constexpr int writingWaitMs = 10000;
    bool isWritten() const { return m_written; }

    // The window was first shown: the reveal starts playing.
    Q_INVOKABLE void start();
    // A click or a key: the reveal fades out (once).
    Q_INVOKABLE void finish();
    // The name has been put on screen whole.
    Q_INVOKABLE void writingFinished();
    // The receipt intro ended on its own.
    Q_INVOKABLE void receiptFinished();
    // Moves the reveal on to the clock's time; its timer calls this.
    void tick();
    bool isTimerRunning() const { return m_timer.isActive(); }

signals:
    void overlayChanged();
    void revealChanged();
    // The launch reveal has faded out and is gone.
    void revealFinished();

private:
    bool reduceMotion() const { return m_services.reduceMotion && m_services.reduceMotion(); }
    bool signInWelcome() const;
    void refresh();
    void schedule();
    qint64 elapsedMs() const;

    Services m_services;
    QTimer m_timer;
    bool m_showsLaunchReveal = true;
    bool m_taglineShown = false;
    bool m_isLeaving = false;
    bool m_written = false;
    QDateTime m_startedAt;
    QDateTime m_finishAt;
    Overlay m_overlay = Overlay::Empty;
};
