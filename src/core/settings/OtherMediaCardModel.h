#pragma once

#include "screentime/NowPlayingService.h"

#include <QAbstractListModel>
#include <QPointer>

// The other-media card's browser section: one line per running browser on where it stands, and
// the button that asks every running browser for access.
class OtherMediaCardModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool hasBrowsers READ hasBrowsers NOTIFY browsersChanged)
    Q_PROPERTY(QString browserNote READ browserNote CONSTANT)
public:
    using Player = NowPlayingService::Player;
    using Access = NowPlayingService::Access;

    enum Role { NameRole = Qt::UserRole + 1, StatusRole };

    explicit OtherMediaCardModel(NowPlayingService *nowPlaying, QObject *parent = nullptr);

    // "Spotify", "Music player", "Safari", ...; any other browser by its own name from `entries`.
    static QString displayName(Player player, const QStringList &otherBrowserEntries = {});
    // What the card says under the browser lines: what the extension does and reads.
    static QString browserNote();
    // The player's name and where it stands.
    static QString status(Player player, const QMap<Player, Access> &access, const QSet<Player> &javaScriptOff,
                          const QStringList &otherBrowserEntries = {});
    QString status(Player player) const;

    bool hasBrowsers() const { return !m_browsers.isEmpty(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "Allow browsers".
    Q_INVOKABLE void allowBrowsers();

signals:
    void browsersChanged();

private:
    void reload();

    QPointer<NowPlayingService> m_nowPlaying;
    QList<Player> m_browsers;
};
