// The reply of a browser's tab-closing script: a count, then one address per line.
#include "FuzzCommon.h"

#include "shield/AppBlockingManager.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = QString::fromUtf8(Fuzz::bytes(data, size));
    const AppBlockingManager::Sweep sweep = AppBlockingManager::parseReply(reply);
    for (const QString &url : sweep.youTubeURLs)
        Fuzz::require(url.startsWith(QLatin1String("http")), "a sweep reports something that is no address");

    ScriptResult result;
    result.stringValue = reply;
    AppBlockingManager::interpret(result, AppBlockingManager::browsers().first());
    return 0;
}
