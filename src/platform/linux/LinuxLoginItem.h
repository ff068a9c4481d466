#pragma once

#include "platform/LoginItem.h"

// Start at login through an XDG autostart entry ("autostart/sarvel.desktop" in the user's config
// folder). The entry marks the start in the environment so the window stays hidden.
class LinuxLoginItem : public LoginItem
{
public:
    // `executable`: the program the entry starts; `launchMark`: the environment variable the
    // entry sets to 1 for it; `configHome`: empty for $XDG_CONFIG_HOME (or ~/.config).
    LinuxLoginItem(QString executable, QString launchMark, QString configHome = QString());

    bool isAvailable() const override { return true; }
    Status status() const override;
    bool registerItem(QString *error) override;
    bool unregisterItem(QString *error) override;

    QString entryPath() const;
    static QString entryText(const QString &executable, const QString &launchMark);

private:
    bool hasExecutable() const;

    QString m_executable;
    QString m_launchMark;
    QString m_configHome;
};
