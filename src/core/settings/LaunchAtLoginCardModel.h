#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

class LaunchAtLogin;

// The open-at-login card: the switch over the login item, and the hint while the desktop still
// waits for the user's approval.
class LaunchAtLoginCardModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isOn READ isOn NOTIFY statusChanged)
    Q_PROPERTY(bool showsApprovalHint READ showsApprovalHint NOTIFY statusChanged)
    // The folder of the desktop's startup entries, where the entry can also be removed.
    Q_PROPERTY(QUrl startupFolder READ startupFolder CONSTANT)
public:
    explicit LaunchAtLoginCardModel(LaunchAtLogin *login, QObject *parent = nullptr);

    bool isOn() const;
    bool showsApprovalHint() const;
    QUrl startupFolder() const;

    // The card came on screen: a change made outside the application shows now.
    Q_INVOKABLE void appeared();
    // The switch's new value; the switch then shows what the desktop really holds.
    Q_INVOKABLE void setOn(bool on);

signals:
    void statusChanged();

private:
    QPointer<LaunchAtLogin> m_login;
};
