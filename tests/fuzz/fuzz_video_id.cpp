// Video ids found in pasted text and in the addresses of open tabs.
#include "FuzzCommon.h"

#include "shield/AppBlockingManager.h"
#include "web/VideoLinks.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    const QStringList ids = VideoLinks::videoIDs(text);
    for (const QString &id : ids)
        Fuzz::require(!id.isEmpty(), "an empty video id");
    AppBlockingManager::videoIdOf(text);
    AppBlockingManager::hostOf(text);
    AppBlockingManager::isBlockedAddress(text, ids);
    return 0;
}
