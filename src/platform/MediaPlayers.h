#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What one media player reports of itself.
struct MediaPlayerState
{
    QString name; // its bus name
    QString desktopEntry; // desktop file id of the program (without ".desktop"); empty when unknown
    QString status; // "Playing", "Paused" or "Stopped"
    QString title;
    QString artist; // artists joined by ", "
    QString url; // the address of what plays
    QString artUrl; // the cover's address
    std::optional<double> volume; // 0 to 1; none when the player has none
};

// Players of music and other media: their state and controls.
class MediaPlayers
{
public:
    virtual ~MediaPlayers() = default;

    // False where no media players can be reached: none are listed or watched, reads give
    // nothing and every command fails.
    virtual bool isAvailable() const { return false; }

    // Calls `changed` on the main thread whenever a player appears or goes, or starts, pauses,
    // stops or changes track; false when players cannot be watched here.
    virtual bool watchPlayers(std::function<void()> changed)
    {
        (void)changed;
        return false;
    }
    // The players present now, as last told (no waiting).
    virtual QStringList playerNames() const { return {}; }

    // The calls below wait for the player: call them off the main thread. Safe from any thread.
    virtual std::optional<MediaPlayerState> read(const QString &name)
    {
        (void)name;
        return std::nullopt;
    }
    // "PlayPause", "Next", "Previous" or "Pause"; false when it could not be sent.
    virtual bool command(const QString &name, const QString &method)
    {
        (void)name;
        (void)method;
        return false;
    }
    virtual bool setVolume(const QString &name, double volume)
    {
        (void)name;
        (void)volume;
        return false;
    }
    // The cover at a local address as a 160 x 160 PNG; none when there is no such image.
    virtual std::optional<QByteArray> coverPng(const QString &artUrl)
    {
        (void)artUrl;
        return std::nullopt;
    }
};
