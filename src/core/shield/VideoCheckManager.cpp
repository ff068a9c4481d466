#include "VideoCheckManager.h"
#include "platform/Installed.h"

#include "AppBlockingManager.h"

#include <QTimer>

namespace {
VideoCheckManager *g_shared = nullptr;
constexpr int kOpenDelayMs = 1200;
} // namespace

VideoCheckManager::VideoCheckManager(const Services &services, QObject *parent) : QObject(parent), m_blocker(services.blocker)
{
    runLater = [this](int ms, std::function<void()> work) { QTimer::singleShot(ms, this, std::move(work)); };
    judge = [ai = services.ai](const QString &link, const QString &goal, QObject *context,
                               std::function<void(const VideoEducationCheck::Verdict &)> done) {
        VideoEducationCheck::check(link, goal, ai, context, std::move(done));
    };
}

VideoCheckManager *VideoCheckManager::shared()
{
    return installedInstance(g_shared, "VideoCheckManager");
}

void VideoCheckManager::setShared(VideoCheckManager *instance)
{
    g_shared = instance;
}

void VideoCheckManager::setLink(const QString &link)
{
    if (m_link == link)
        return;
    const bool could = canCheck();
    m_link = link;
    emit linkChanged();
    if (could != canCheck())
        emit canCheckChanged();
}

QString VideoCheckManager::phaseName() const
{
    switch (m_phase) {
    case Phase::Allowed:
        return QStringLiteral("allowed");
    case Phase::Refused:
        return QStringLiteral("refused");
    case Phase::Asking:
        return QStringLiteral("asking");
    case Phase::Checking:
        return QStringLiteral("checking");
    }
    return {};
}

QString VideoCheckManager::resultHeadline() const
{
    if (m_listFull && m_phase == Phase::Refused)
        return AppBlockingManager::listFullText();
    if (m_phase == Phase::Allowed)
        return QStringLiteral("Allowed. Opening it now.");
    if (m_phase == Phase::Refused)
        return QStringLiteral("Not this one.");
    return {};
}

QString VideoCheckManager::resultTitle() const
{
    if (!showsResult() || !m_verdict || !m_verdict->title)
        return {};
    return QStringLiteral("\u201C") + *m_verdict->title + QStringLiteral("\u201D");
}

QString VideoCheckManager::resultReason() const
{
    return showsResult() && m_verdict ? m_verdict->reason : QString();
}

QString VideoCheckManager::resultSymbol() const
{
    if (m_phase == Phase::Allowed)
        return QStringLiteral("checkmark.circle.fill");
    if (m_phase == Phase::Refused)
        return QStringLiteral("xmark.circle.fill");
    return {};
}

QString VideoCheckManager::checkButtonText() const
{
    return m_phase == Phase::Checking ? QStringLiteral("Checking") : QStringLiteral("Check video");
}

bool VideoCheckManager::canCheck() const
{
    if (m_phase == Phase::Checking)
        return false;
    for (const QChar c : m_link) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return true;
    }
    return false;
}

QString VideoCheckManager::explanation()
{
    return QStringLiteral("Need a video for class? Paste its link and Sarvel checks whether it's schoolwork. "
                          "If it is, it opens; the rest of YouTube stays blocked.");
}

QRect VideoCheckManager::panelFrame(const QList<QRect> &screens)
{
    return screens.isEmpty() ? QRect(0, 0, 1440, 900) : screens.first();
}

QUrl VideoCheckManager::watchAddress(const QString &id)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("www.youtube.com"));
    url.setPath(QStringLiteral("/watch"));
    url.setQuery(QStringLiteral("v=") + id);
    return url;
}

void VideoCheckManager::present(const QString &url)
{
    emit presented(url);
    if (m_panelMade && m_host.isPanelVisible && m_host.isPanelVisible())
        return;
    setLink(url);
    m_listFull = false;
    setPhase(Phase::Asking);
    const QRect frame = panelFrame(m_host.screenFrames ? m_host.screenFrames() : QList<QRect>());
    m_panelMade = true;
    if (m_host.showPanel)
        m_host.showPanel(frame);
}

void VideoCheckManager::check()
{
    const QString trimmed = m_link.trimmed();
    if (trimmed.isEmpty() || m_phase == Phase::Checking)
        return;
    m_listFull = false;
    setPhase(Phase::Checking);
    judge(trimmed, m_goal, this, [this, trimmed](const VideoEducationCheck::Verdict &verdict) { finish(trimmed, verdict); });
}

void VideoCheckManager::finish(const QString &trimmed, const VideoEducationCheck::Verdict &verdict)
{
    if (!verdict.isEducational) {
        setPhase(Phase::Refused, verdict);
        return;
    }
    m_blocker->allowVideos(trimmed);
    const QStringList ids = AppBlockingManager::youTubeVideoIDs(trimmed);
    // With the allowed list full the video would be closed again at once: say so instead of
    // opening it, and keep the panel up.
    if (!ids.isEmpty() && !m_blocker->allowedVideoIDs().contains(ids.first())) {
        m_listFull = true;
        setPhase(Phase::Refused, verdict);
        return;
    }
    setPhase(Phase::Allowed, verdict);
    const QUrl address = ids.isEmpty() ? QUrl() : watchAddress(ids.first());
    if (!address.isValid()) {
        dismiss();
        return;
    }
    runLater(kOpenDelayMs, [this, address] {
        if (m_host.openUrl)
            m_host.openUrl(address);
        dismiss();
    });
}

void VideoCheckManager::dismiss()
{
    if (!m_panelMade)
        return;
    if (m_host.hidePanel)
        m_host.hidePanel();
}

void VideoCheckManager::setPhase(Phase phase, const std::optional<VideoEducationCheck::Verdict> &verdict)
{
    const bool could = canCheck();
    if (m_phase == phase && m_verdict == verdict)
        return;
    m_phase = phase;
    m_verdict = verdict;
    emit phaseChanged();
    if (could != canCheck())
        emit canCheckChanged();
}
