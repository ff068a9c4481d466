/*
 * Keeps player states in a hash and their names in a separate list, because a hash has no stable
 * order. Both change together under one mutex, which the reading and commanding calls also take,
 * so they may come from another thread than the test's edits. Calls are recorded or counted before
 * the player is looked up, so requests for unknown players show up too. Edits through `put()` and
 * `remove()` end by calling the watcher.
 */
#pragma once

#include "platform/MediaPlayers.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

// Test stand-in: players the test edits, with a record of every command and volume set.
class FakeMediaPlayers : public MediaPlayers
{
public:
    bool isAvailable() const override { return available; }
    bool watchPlayers(std::function<void()> changed) override
    {
        // The callback is kept even when the answer is false, and it replaces an earlier one.
        watcher = std::move(changed);
        return available;
    }
    QStringList playerNames() const override
    {
        QMutexLocker lock(&mutex);
        return order;
    }
    std::optional<MediaPlayerState> read(const QString &name) override
    {
        QMutexLocker lock(&mutex);
        ++reads;
        if (!players.contains(name))
            return std::nullopt;
        return players.value(name);
    }
    bool command(const QString &name, const QString &method) override
    {
        QMutexLocker lock(&mutex);
        commands << name + QLatin1Char(' ') + method;
        return players.contains(name);
    }
    bool setVolume(const QString &name, double volume) override
    {
        QMutexLocker lock(&mutex);
        // Recorded as a rounded whole percentage, so 0.256 for player "x" becomes "x 26"; the
        // state below keeps the exact value.
        volumes << name + QLatin1Char(' ') + QString::number(qRound(volume * 100));
        if (!players.contains(name))
            return false;
        players[name].volume = volume;
        return true;
    }
    std::optional<QByteArray> coverPng(const QString &artUrl) override
    {
        QMutexLocker lock(&mutex);
        ++coverReads;
        // An unknown address gives nullopt, which stays distinct from a cover stored as empty
        // bytes.
        return covers.contains(artUrl) ? std::optional<QByteArray>(covers.value(artUrl)) : std::nullopt;
    }

    // Adds or replaces a player and tells the watcher.
    void put(const MediaPlayerState &state)
    {
        {
            // The inner block frees the mutex before the watcher runs. It is not recursive, so a
            // watcher that calls `playerNames()` or `read()` on this thread would otherwise
            // deadlock.
            QMutexLocker lock(&mutex);
            // A player that is put again keeps its place in the order; only its state is replaced.
            if (!order.contains(state.name))
                order << state.name;
            players.insert(state.name, state);
        }
        if (watcher)
            watcher();
    }
    void remove(const QString &name)
    {
        {
            QMutexLocker lock(&mutex);
            order.removeAll(name);
            players.remove(name);
        }
        if (watcher)
            watcher();
    }
    static MediaPlayerState player(const QString &desktopEntry, const QString &status, const QString &title,
                                   const QString &artist = {}, std::optional<double> volume = 1.0)
    {
        MediaPlayerState s;
        s.name = QStringLiteral("org.mpris.MediaPlayer2.") + desktopEntry;
        s.desktopEntry = desktopEntry;
        s.status = status;
        s.title = title;
        s.artist = artist;
        s.volume = volume;
        return s;
    }

    bool available = true;
    std::function<void()> watcher;
    // Mutable so that the const `playerNames()` can lock it.
    mutable QMutex mutex;
    QStringList order;
    QHash<QString, MediaPlayerState> players;
    QHash<QString, QByteArray> covers;
    QStringList commands;
    QStringList volumes;
    int reads = 0;
    int coverReads = 0;
};
