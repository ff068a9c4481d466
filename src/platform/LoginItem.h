#pragma once

#include <QString>

// Starting the application when the user logs in.
class LoginItem
{
public:
    enum class Status { NotRegistered, Enabled, RequiresApproval, NotFound };

    virtual ~LoginItem() = default;

    // False where nothing starts programs at login: the status reads not found and registering or
    // removing fails with "starting at login is not available here".
    virtual bool isAvailable() const { return false; }

    // What the system holds now.
    virtual Status status() const { return Status::NotFound; }
    // Registers the application to start at login; false with the reason in `error`.
    virtual bool registerItem(QString *error)
    {
        if (error)
            *error = QStringLiteral("starting at login is not available here");
        return false;
    }
    // Removes the registration; false with the reason in `error`.
    virtual bool unregisterItem(QString *error)
    {
        if (error)
            *error = QStringLiteral("starting at login is not available here");
        return false;
    }
};
