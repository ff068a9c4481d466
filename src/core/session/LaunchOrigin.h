#pragma once

#include <QProcessEnvironment>
#include <QString>

// How the process was started. The autostart entry marks a start at login in the environment
// (the application takes no arguments).
namespace LaunchOrigin {

inline QString loginItemVariable()
{
    return QStringLiteral("SARVEL_LAUNCHED_AS_LOGIN_ITEM");
}

inline bool isLoginItemLaunch(const QProcessEnvironment &env)
{
    return env.value(loginItemVariable()) == QLatin1String("1");
}

// Reads the mark and removes it, so programs this process starts do not inherit it.
inline bool takeLoginItemLaunch()
{
    const bool login = isLoginItemLaunch(QProcessEnvironment::systemEnvironment());
    qunsetenv(qPrintable(loginItemVariable()));
    return login;
}

} // namespace LaunchOrigin
