/*
 * Reports a connection only when a runner exists, is available and returns permission 0.
 */
#include "BrowserConnection.h"

#include "platform/ScriptRunner.h"

bool BrowserConnection::isConnected(const ScriptRunner *runner)
{
    const ScriptRunner *r = runner ? runner : ScriptRunner::shared();
    return r && r->isAvailable() && r->automationPermission(true, true) == 0;
}
