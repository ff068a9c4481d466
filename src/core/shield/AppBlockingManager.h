#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

// The Shield: closes blocked applications and distracting tabs while a session enforces it.
class AppBlockingManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isEnforcing READ isEnforcing NOTIFY isEnforcingChanged)
    Q_PROPERTY(QStringList allowedVideoIDs READ allowedVideoIDs WRITE setAllowedVideoIDs NOTIFY allowedVideoIDsChanged)

public:
    explicit AppBlockingManager(QObject *parent = nullptr);

    static AppBlockingManager *shared();
    static void setShared(AppBlockingManager *instance);

    bool isEnforcing() const { return m_isEnforcing; }
    QStringList allowedVideoIDs() const { return m_allowedVideoIDs; }
    void setAllowedVideoIDs(const QStringList &ids);

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();

    // Called on the main thread with the number of distractions just blocked.
    std::function<void(int)> onBlock;
    // Called on the main thread with the address of a video tab just closed.
    std::function<void(const QString &)> onYouTubeBlocked;

signals:
    void isEnforcingChanged();
    void allowedVideoIDsChanged();

private:
    bool m_isEnforcing = false;
    QStringList m_allowedVideoIDs;
};
