#include "BrowserConnection.h"

#include "platform/ScriptRunner.h"

bool BrowserConnection::isConnected(const ScriptRunner *runner)
{
    return runner && runner->isAvailable() && runner->automationPermission(true, true) == 0;
}
