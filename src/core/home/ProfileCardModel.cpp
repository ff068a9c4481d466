#include "ProfileCardModel.h"

#include "design/SquircleTokens.h"
#include "screentime/NowPlayingService.h"
#include "session/MeboAppStateManager.h"

#include <pwd.h>
#include <unistd.h>

QString ProfileCardModel::statusText(bool localOnly)
{
    return localOnly ? QStringLiteral("Saved on this computer") : QStringLiteral("Synced to your account");
}

QString ProfileCardModel::loginName()
{
    if (const passwd *pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString ProfileCardModel::safeCoverAddress(const QString &address)
{
    if (address.startsWith(QLatin1String("https:"), Qt::CaseInsensitive) ||
        address.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive))
        return address;
    return QString();
}

QVariantMap ProfileCardModel::musicProps(const NowPlayingService &np)
{
    if (const auto track = np.track()) {
        return {
            {QStringLiteral("musicState"), QStringLiteral("track")},
            {QStringLiteral("musicTitle"), track->title},
            {QStringLiteral("musicCover"), safeCoverAddress(track->artworkURL.value_or(QString()))},
            {QStringLiteral("musicPlaying"), track->isPlaying ? QStringLiteral("1") : QStringLiteral("0")},
        };
    }
    if (np.needsConsent())
        return {{QStringLiteral("musicState"), QStringLiteral("consent")}};
    if (!np.deniedPlayers().isEmpty())
        return {{QStringLiteral("musicState"), QStringLiteral("denied")}};
    return {
        {QStringLiteral("musicState"), QStringLiteral("idle")},
        {QStringLiteral("musicIdleText"),
         np.runningPlayers().isEmpty() ? QStringLiteral("Open Spotify or a music player") : QStringLiteral("Nothing playing")},
    };
}

ProfileCardModel::ProfileCardModel(MeboAppStateManager *state, NowPlayingService *nowPlaying, QObject *parent)
    : QObject(parent), m_state(state), m_nowPlaying(nowPlaying)
{
    if (m_state) {
        connect(m_state, &MeboAppStateManager::displayNameChanged, this, &ProfileCardModel::propsChanged);
        connect(m_state, &MeboAppStateManager::selectedTabChanged, this, &ProfileCardModel::propsChanged);
    }
    if (m_nowPlaying) {
        connect(m_nowPlaying, &NowPlayingService::trackChanged, this, &ProfileCardModel::propsChanged);
        connect(m_nowPlaying, &NowPlayingService::accessChanged, this, &ProfileCardModel::propsChanged);
        connect(m_nowPlaying, &NowPlayingService::runningPlayersChanged, this, &ProfileCardModel::propsChanged);
    }
}

void ProfileCardModel::setAvatarUrl(const QString &url)
{
    if (m_avatarUrl == url)
        return;
    m_avatarUrl = url;
    emit propsChanged();
}

void ProfileCardModel::setSettingsIcon(const QString &url)
{
    if (m_settingsIcon == url)
        return;
    m_settingsIcon = url;
    emit propsChanged();
}

QVariantMap ProfileCardModel::props() const
{
    const QString name = m_state ? m_state->displayName() : QString();
    const QString tab = m_state ? m_state->selectedTab() : QString();
    const QList<Color> glow = SquircleTokens::glowGradientColors(tab);
    QVariantMap p = {
        {QStringLiteral("name"), name.isEmpty() ? QStringLiteral("Sarvel") : name},
        {QStringLiteral("handle"), loginName()},
        {QStringLiteral("status"), statusText(!m_state || m_state->isLocalOnlyMode())},
        {QStringLiteral("avatarUrl"), m_avatarUrl},
        {QStringLiteral("settingsIcon"), m_settingsIcon},
        {QStringLiteral("innerGradient"),
         QStringLiteral("linear-gradient(145deg,") + glow.value(0).hexRGB() + QStringLiteral("33 0%,") + glow.value(2).hexRGB() +
             QStringLiteral("1a 100%)")},
        {QStringLiteral("behindGlowColor"), SquircleTokens::accentColor(tab).hexRGB() + QStringLiteral("40")},
    };
    if (m_nowPlaying)
        p.insert(musicProps(*m_nowPlaying));
    return p;
}

QString ProfileCardModel::accessibilityLabel() const
{
    const QString display = m_state ? m_state->displayName() : QString();
    const QString name = display.isEmpty() ? QStringLiteral("Profile") : display;
    const QString status = statusText(!m_state || m_state->isLocalOnlyMode());
    if (m_nowPlaying) {
        if (const auto track = m_nowPlaying->track())
            return QStringLiteral("Now playing ") + track->title + QStringLiteral(" by ") + track->artist + QStringLiteral(". ") +
                name + QStringLiteral(", ") + status;
    }
    return name + QStringLiteral(", ") + status;
}

QString ProfileCardModel::playActionName() const
{
    const auto track = m_nowPlaying ? m_nowPlaying->track() : std::nullopt;
    return track && track->isPlaying ? QStringLiteral("Pause") : QStringLiteral("Play");
}

void ProfileCardModel::handle(const QString &message)
{
    if (message == QLatin1String("openSettings"))
        openSettings();
    else if (message == QLatin1String("playPause"))
        playPause();
    else if (message == QLatin1String("connectMusic") && m_nowPlaying)
        m_nowPlaying->connect();
    // "openAutomation": media players on the session bus ask no consent, so there is no
    // settings pane to open.
}

void ProfileCardModel::openSettings()
{
    if (m_state)
        m_state->setSelectedTab(QStringLiteral("customize"));
}

void ProfileCardModel::playPause()
{
    if (m_nowPlaying)
        m_nowPlaying->send(QStringLiteral("playpause"));
}
