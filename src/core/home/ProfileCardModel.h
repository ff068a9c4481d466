#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class MeboAppStateManager;
class NowPlayingService;

// The profile card at the foot of the expanded sidebar: the properties of its "profile" page
// and what its messages do.
class ProfileCardModel : public QObject
{
    Q_OBJECT
    // Pictures as data addresses, made by the view layer; empty when there is none.
    Q_PROPERTY(QString avatarUrl READ avatarUrl WRITE setAvatarUrl NOTIFY propsChanged)
    Q_PROPERTY(QString settingsIcon READ settingsIcon WRITE setSettingsIcon NOTIFY propsChanged)
    Q_PROPERTY(QVariantMap props READ props NOTIFY propsChanged)
    Q_PROPERTY(QString accessibilityLabel READ accessibilityLabel NOTIFY propsChanged)
    Q_PROPERTY(QString playActionName READ playActionName NOTIFY propsChanged)
public:
    static QString statusText(bool localOnly);
    // The login name of the user running the application.
    static QString loginName();
    // A cover address a page may load: https or an embedded picture; anything else is dropped.
    static QString safeCoverAddress(const QString &address);
    static QVariantMap musicProps(const NowPlayingService &nowPlaying);

    ProfileCardModel(MeboAppStateManager *state, NowPlayingService *nowPlaying, QObject *parent = nullptr);

    QString avatarUrl() const { return m_avatarUrl; }
    void setAvatarUrl(const QString &url);
    QString settingsIcon() const { return m_settingsIcon; }
    void setSettingsIcon(const QString &url);

    QVariantMap props() const;
    QString accessibilityLabel() const;
    QString playActionName() const;

    Q_INVOKABLE void handle(const QString &message);
    Q_INVOKABLE void openSettings();
    void playPause();

signals:
    void propsChanged();

private:
    QPointer<MeboAppStateManager> m_state;
    QPointer<NowPlayingService> m_nowPlaying;
    QString m_avatarUrl;
    QString m_settingsIcon;
};
