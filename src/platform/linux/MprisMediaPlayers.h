#pragma once

#include "platform/MediaPlayers.h"

#include <QDBusConnection>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// Media players through MPRIS on the session bus: the "org.mpris.MediaPlayer2.*" names,
// followed by the bus's NameOwnerChanged and the players' own PropertiesChanged, so nothing is
// asked while no player is there or while none plays.
class MprisMediaPlayers : public QObject, public MediaPlayers
{
    Q_OBJECT
public:
    explicit MprisMediaPlayers(QObject *parent = nullptr);
    // Watches the given bus (tests use a private one).
    explicit MprisMediaPlayers(const QDBusConnection &bus, QObject *parent = nullptr);

    bool isAvailable() const override { return m_bus.isConnected(); }
    bool watchPlayers(std::function<void()> changed) override;
    QStringList playerNames() const override;
    std::optional<MediaPlayerState> read(const QString &name) override;
    bool command(const QString &name, const QString &method) override;
    bool setVolume(const QString &name, double volume) override;
    std::optional<QByteArray> coverPng(const QString &artUrl) override;

    static bool isPlayerName(const QString &name);

private slots:
    void onNameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    QString desktopEntryOfOwner(const QString &name);

    QDBusConnection m_bus;
    mutable QMutex m_mutex;
    QStringList m_names;
    std::function<void()> m_changed;
    bool m_watching = false;
};
