#pragma once

#include "screentime/NowPlayingService.h"

#include <QAbstractListModel>
#include <QPointer>

class ScriptRunner;
class Workspace;

// The other-media card's browser section: one line per running browser on where it stands, and
// the button that asks every running browser for access. A browser is running when the desktop
// runs it, whether or not it plays anything.
class OtherMediaCardModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool hasBrowsers READ hasBrowsers NOTIFY browsersChanged)
    Q_PROPERTY(QString browserNote READ browserNote CONSTANT)
public:
    using Player = NowPlayingService::Player;
    using Access = NowPlayingService::Access;

    enum Role { NameRole = Qt::UserRole + 1, StatusRole };

    // `workspace` tells which browsers run; `scripts` whether their extension is connected.
    explicit OtherMediaCardModel(NowPlayingService *nowPlaying, Workspace *workspace = nullptr,
                                 const ScriptRunner *scripts = nullptr, QObject *parent = nullptr);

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
    // Looks at the running browsers again (the card does when it comes on screen).
    Q_INVOKABLE void refresh() { reload(); }

signals:
    void browsersChanged();

private:
    void reload();
    QMap<Player, Access> access() const;
    QStringList otherBrowserEntries() const;

    QPointer<NowPlayingService> m_nowPlaying;
    Workspace *m_workspace;
    const ScriptRunner *m_scripts;
    QList<Player> m_browsers;
    QStringList m_runningEntries; // the desktop entries of the browsers running as `Browser`
};
