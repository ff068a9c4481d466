#pragma once

#include "VideoEducationCheck.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class AppBlockingManager;

// The "is this video schoolwork?" panel for a video tab the Shield closed: the dialogue's state
// and every text the panel shows. The window itself belongs to the application, which plugs in
// through `Host`.
class VideoCheckManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString link READ link WRITE setLink NOTIFY linkChanged)
    Q_PROPERTY(QString phase READ phaseName NOTIFY phaseChanged)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY phaseChanged)
    Q_PROPERTY(bool showsResult READ showsResult NOTIFY phaseChanged)
    Q_PROPERTY(bool isAllowed READ isAllowed NOTIFY phaseChanged)
    Q_PROPERTY(QString resultHeadline READ resultHeadline NOTIFY phaseChanged)
    Q_PROPERTY(QString resultTitle READ resultTitle NOTIFY phaseChanged)
    Q_PROPERTY(QString resultReason READ resultReason NOTIFY phaseChanged)
    Q_PROPERTY(QString resultSymbol READ resultSymbol NOTIFY phaseChanged)
    Q_PROPERTY(QString checkButtonText READ checkButtonText NOTIFY phaseChanged)
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
    Q_PROPERTY(QString headline READ headline CONSTANT)
    Q_PROPERTY(QString explanation READ explanation CONSTANT)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(QString fieldAccessibleName READ fieldAccessibleName CONSTANT)
    Q_PROPERTY(QString backToWorkText READ backToWorkText CONSTANT)
public:
    enum class Phase { Allowed, Refused, Asking, Checking };

    // What the panel's window does for the manager.
    struct Host
    {
        std::function<bool()> isPanelVisible;
        // The frames of the screens: the main one first when there is one.
        std::function<QList<QRect>()> screenFrames;
        // Shows the panel over `frame`, fading in over 0.2 s.
        std::function<void(const QRect &frame)> showPanel;
        // Fades the panel out over 0.18 s, then orders it out.
        std::function<void()> hidePanel;
        std::function<void(const QUrl &)> openUrl;
    };

    struct Services
    {
        AppBlockingManager *blocker = nullptr;
        // The student's AI, asked before the keyword rules.
        VideoEducationCheck::AIJudge ai = {};
    };

    explicit VideoCheckManager(const Services &services, QObject *parent = nullptr);

    static VideoCheckManager *shared();
    static void setShared(VideoCheckManager *instance);

    void setHost(const Host &host) { m_host = host; }

    QString link() const { return m_link; }
    void setLink(const QString &link);
    Phase phase() const { return m_phase; }
    QString phaseName() const;
    std::optional<VideoEducationCheck::Verdict> verdict() const { return m_verdict; }
    bool isChecking() const { return m_phase == Phase::Checking; }
    bool showsResult() const { return m_phase == Phase::Allowed || m_phase == Phase::Refused; }
    bool isAllowed() const { return m_phase == Phase::Allowed; }
    QString resultHeadline() const;
    QString resultTitle() const;
    QString resultReason() const;
    QString resultSymbol() const;
    QString checkButtonText() const;
    bool canCheck() const;
    bool panelMade() const { return m_panelMade; }

    static QString headline() { return QStringLiteral("YouTube is blocked during focus"); }
    static QString explanation();
    static QString placeholder() { return QStringLiteral("youtube.com/watch?v=\u2026"); }
    static QString fieldAccessibleName() { return QStringLiteral("YouTube video link"); }
    static QString backToWorkText() { return QStringLiteral("Back to work"); }

    // The panel's frame: the main screen, else the first, else 1440 by 900 at the origin.
    static QRect panelFrame(const QList<QRect> &screens);
    static QUrl watchAddress(const QString &id);

    void present(const QString &url);
    Q_INVOKABLE void check();
    Q_INVOKABLE void dismiss();

    // The session goal the judgement weighs the video against; the application keeps it in step
    // with the session's goal.
    QString goal() const { return m_goal; }
    void setGoal(const QString &goal) { m_goal = goal; }
    // Runs `work` on the main thread after `ms`; tests replace it to step time.
    std::function<void(int ms, std::function<void()> work)> runLater;
    // The judgement; tests replace it.
    std::function<void(const QString &link, const QString &goal, QObject *context,
                       std::function<void(const VideoEducationCheck::Verdict &)>)>
        judge;

signals:
    void presented(const QString &url);
    void linkChanged();
    void phaseChanged();
    void canCheckChanged();

private:
    void setPhase(Phase phase, const std::optional<VideoEducationCheck::Verdict> &verdict = std::nullopt);
    void finish(const QString &trimmed, const VideoEducationCheck::Verdict &verdict);
    AppBlockingManager *m_blocker = nullptr;
    Host m_host;
    QString m_link;
    QString m_goal;
    Phase m_phase = Phase::Asking;
    std::optional<VideoEducationCheck::Verdict> m_verdict;
    bool m_panelMade = false;
    bool m_listFull = false; // the judgement allowed the video but the allowed list had no room
};
