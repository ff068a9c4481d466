#pragma once

#include <QString>
#include <QVariantList>
#include <optional>

// What a script gave back.
struct ScriptResult
{
    bool failed = false;
    // Set when the script failed.
    std::optional<int> errorNumber;
    std::optional<QString> errorMessage;
    // The reply's text, when it has one.
    std::optional<QString> stringValue;
    // The reply as a list (of texts, dates, numbers and lists), when it is one.
    std::optional<QVariantList> listValue;
};

// Scripts sent to other applications (browsers, music players, notes). Where no application
// accepts them, every script fails as a refused script does.
class ScriptRunner
{
public:
    // The error number of a script the target application refused to take.
    static constexpr int NotPermitted = -1743;

    virtual ~ScriptRunner() = default;

    // False where no application takes scripts: every script fails as a refused one
    // (`NotPermitted`), so callers show their refusal.
    virtual bool isAvailable() const { return false; }

    // Runs one script and waits for its reply; blocking, so call it off the main thread.
    // Must be safe to call from any thread.
    virtual ScriptResult run(const QString &source);

    // Whether scripts to an application would be taken, found without ever asking the person:
    // 0 taken, NotPermitted refused, -600 not running. Music players are reached through the
    // desktop's media controls and need no permission; browsers take no scripts here. Safe to
    // call from any thread.
    virtual int automationPermission(bool isBrowser, bool isRunning) const
    {
        if (!isRunning)
            return -600;
        return isBrowser ? NotPermitted : 0;
    }

    // The instance the process uses; until one is installed, an unavailable one.
    static ScriptRunner *shared();
    static void setShared(ScriptRunner *instance);
};
