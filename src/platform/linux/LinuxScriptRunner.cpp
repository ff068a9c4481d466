#include "LinuxScriptRunner.h"

#include "BrowserBridge.h"

namespace {

ScriptResult failure(int code, const QString &message)
{
    ScriptResult r;
    r.failed = true;
    r.errorNumber = code;
    r.errorMessage = message;
    return r;
}

} // namespace

bool LinuxScriptRunner::isAvailable() const
{
    return m_bridge && m_bridge->isListening();
}

ScriptResult LinuxScriptRunner::run(const ScriptRequest &request)
{
    switch (request.op) {
    case ScriptRequest::Op::NotesListing:
        return m_notes.listing(request.newestNamed, request.cancelled);
    case ScriptRequest::Op::NotesTexts:
        return m_notes.texts(request.noteIds, request.cancelled);
    case ScriptRequest::Op::NotesShow:
        return m_notes.show(request.noteIds.value(0));
    default:
        break;
    }
    const QString op = request.bridgeOp();
    if (!m_bridge || op.isEmpty())
        return ScriptRunner::run(request.source);
    const auto args = request.bridgeArgs();
    if (!args)
        return failure(ScriptError, QStringLiteral("The request's values are out of bounds."));
    const BrowserBridge::Outcome outcome = m_bridge->call(request.appId, op, *args, request.timeoutMs);
    switch (outcome.kind) {
    case BrowserBridge::Outcome::Kind::Reply: {
        ScriptResult r;
        r.stringValue = outcome.text;
        return r;
    }
    case BrowserBridge::Outcome::Kind::Error:
        return failure(ScriptError, outcome.text);
    case BrowserBridge::Outcome::Kind::TimedOut:
        return failure(TimedOut, QStringLiteral("The browser didn't answer in time."));
    case BrowserBridge::Outcome::Kind::Lost:
        return failure(ConnectionInvalid, QStringLiteral("The browser's connection was lost."));
    case BrowserBridge::Outcome::Kind::NotConnected:
        break;
    }
    // A browser that is set up but has not connected yet (still starting) is no refusal.
    if (m_bridge->isSetUp(request.appId))
        return failure(ConnectionInvalid, QStringLiteral("The Sarvel extension isn't connected."));
    return failure(NotPermitted, QStringLiteral("The Sarvel extension isn't set up in this browser."));
}

int LinuxScriptRunner::automationPermission(bool isBrowser, bool isRunning) const
{
    if (!isRunning)
        return NotRunning;
    if (!isBrowser)
        return 0;
    // Any browser at all: connected if one is.
    return m_bridge && m_bridge->anyConnected() ? 0 : NotPermitted;
}

int LinuxScriptRunner::automationPermission(const QString &appId, bool isBrowser, bool isRunning) const
{
    if (!isRunning)
        return NotRunning;
    if (!isBrowser)
        return 0;
    if (m_bridge && m_bridge->isConnected(appId))
        return 0;
    if (m_bridge && m_bridge->isSetUp(appId))
        return NotPermitted;
    return WouldRequireConsent;
}

BrowserConnectionNotices *LinuxScriptRunner::connectionNotices() const
{
    return m_bridge ? m_bridge->notices() : nullptr;
}
